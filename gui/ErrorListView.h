#pragma once
// "Processing Error(s)": the error logs of a batch or deep run, "View
// Selected" and "Finished".
#include "ModelDialog.h"

namespace qv {
class CErrorListDlg;
}

namespace qv::gui {

class ErrorListView : public ModelDialog {
    Q_OBJECT
public:
    ErrorListView(CErrorListDlg& model, QWidget* parent);
};

}  // namespace qv::gui
