#pragma once
// The window at the end of an interactive run: its counts, the report and the
// logs folder, and "Load failure profile" when sites failed. It does not
// block the main window.
#include "ModelDialog.h"

namespace qv {
class CRunEndDlg;
}

namespace qv::gui {

class RunEndView : public ModelDialog {
    Q_OBJECT
public:
    RunEndView(CRunEndDlg& model, QWidget* parent);
};

}  // namespace qv::gui
