#pragma once
// The help window: the user guide in a scrolling browser, and "Close". It
// does not block the main window and goes away with it.
#include "ModelDialog.h"

class QTextBrowser;

namespace qv {
class CHelpDlg;
}

namespace qv::gui {

class HelpWindow : public ModelDialog {
    Q_OBJECT
public:
    HelpWindow(CHelpDlg& model, QWidget* parent);
    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

}  // namespace qv::gui
