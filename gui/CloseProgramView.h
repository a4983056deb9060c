#pragma once
// "Close Program": the caller's question with OK and Cancel.
#include "ModelDialog.h"

namespace qv {
class CCloseProgramDlg;
}

namespace qv::gui {

class CloseProgramView : public ModelDialog {
    Q_OBJECT
public:
    CloseProgramView(CCloseProgramDlg& model, QWidget* parent);
};

}  // namespace qv::gui
