#pragma once
// The category chooser: the site's categories in a list and the buttons
// "Cancel Submission", "Remove Site" and "HELP!". Enter and a double-click
// are the model's OK.
#include "ModelDialog.h"

namespace qv {
class CCategoryMatchDlg;
}

namespace qv::gui {

class CategoryMatchView : public ModelDialog {
    Q_OBJECT
public:
    CategoryMatchView(CCategoryMatchDlg& model, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace qv::gui
