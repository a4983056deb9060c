#pragma once
// The "Submission Thread Window": counters on top, the overall progress, the
// 30 slot lines in 15 rows of two, and the "ABORT" and "Pause" toggles. It
// only shows the model's Form; the run driver does everything else.
#include <array>

#include "ModelDialog.h"
#include "state/TransactionRecord.h"

class QLabel;
class QProgressBar;

namespace qv {
class CThreadWindowDlg;
}

namespace qv::gui {

class ThreadWindowView : public ModelDialog {
    Q_OBJECT
public:
    ThreadWindowView(CThreadWindowDlg& model, QWidget* parent);
    ~ThreadWindowView() override;

    QProgressBar* ProgressBar() const { return progress_; }
    QLabel* Lamp(int slot) const { return lamps_[static_cast<std::size_t>(slot)]; }

private:
    QWidget* BuildCounters();
    QWidget* BuildSlots();
    void ShowProgress();
    void ShowLamp(int slot);

    CThreadWindowDlg& model_;
    QProgressBar* progress_ = nullptr;
    std::array<QLabel*, kSlotCount> lamps_{};
    int formToken_ = 0;
};

}  // namespace qv::gui
