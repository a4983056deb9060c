#pragma once
// "Batch Processing": the profile list, its buttons and the show-errors toggle.
#include "ModelDialog.h"

namespace qv {
class CBatchDlg;
}

namespace qv::gui {

class BatchView : public ModelDialog {
    Q_OBJECT
public:
    BatchView(CBatchDlg& model, QWidget* parent);
};

}  // namespace qv::gui
