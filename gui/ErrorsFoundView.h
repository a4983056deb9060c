#pragma once
// "Errors Found....": the question and its three answers.
#include "ModelDialog.h"

namespace qv {
class CErrorsFoundDlg;
}

namespace qv::gui {

class ErrorsFoundView : public ModelDialog {
    Q_OBJECT
public:
    ErrorsFoundView(CErrorsFoundDlg& model, QWidget* parent);
};

}  // namespace qv::gui
