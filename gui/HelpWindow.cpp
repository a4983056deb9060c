#include "HelpWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "QtUi.h"
#include "app/HelpText.h"

namespace qv::gui {

namespace {
const bool registered = QtUi::RegisterView("CHelpDlg", [](DialogModel& m, QWidget* parent) -> QDialog* {
    return new HelpWindow(static_cast<CHelpDlg&>(m), parent);
});
}  // namespace

HelpWindow::HelpWindow(CHelpDlg& model, QWidget* parent) : ModelDialog(model, parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    // A window of its own beside the main window, with the usual buttons.
    setWindowFlags(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    browser_ = new QTextBrowser;
    browser_->setObjectName(QStringLiteral("ctl_%1").arg(help_ctl::Guide));
    browser_->setOpenExternalLinks(false);
    browser_->setMarkdown(ToQt(model.GetForm().Text(help_ctl::Guide)));
    layout->addWidget(browser_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton;
    close->setAutoDefault(false);
    Binder().BindButton(close, help_ctl::Close);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(660, 720);
}

}  // namespace qv::gui
