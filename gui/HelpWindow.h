#pragma once
// The help window: the user guide in a scrolling browser, and "Close". It
// does not block the main window and goes away with it.
#include <QString>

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
    // Scrolls the guide so that the heading of that text is at the top.
    bool ShowSection(const QString& heading);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTextBrowser* browser_;
    QString section_;
};

}  // namespace qv::gui
