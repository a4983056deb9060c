#include "HelpWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include "QtUi.h"
#include "app/HelpText.h"

namespace qv::gui {

namespace {
const bool registered = QtUi::RegisterView("CHelpDlg", [](DialogModel& m, QWidget* parent) -> QDialog* {
    // Opened from a modal dialog (the category chooser's HELP!), the guide
    // belongs to that dialog, or the dialog would block it.
    if (QWidget* modal = QApplication::activeModalWidget()) parent = modal;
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
    section_ = ToQt(model.GetForm().Text(help_ctl::Section));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton;
    close->setAutoDefault(false);
    Binder().BindButton(close, help_ctl::Close);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(660, 720);
}

void HelpWindow::showEvent(QShowEvent* event) {
    ModelDialog::showEvent(event);
    // Once the window has its size the guide is laid out at its width.
    if (!section_.isEmpty()) QTimer::singleShot(0, this, [this] { ShowSection(section_); });
}

bool HelpWindow::ShowSection(const QString& heading) {
    // The heading's block, not a mention of the word in a paragraph.
    for (QTextBlock block = browser_->document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0 || block.text() != heading) continue;
        const QRectF where = browser_->document()->documentLayout()->blockBoundingRect(block);
        browser_->verticalScrollBar()->setValue(static_cast<int>(where.top()));
        QTextCursor cursor(block);
        browser_->setTextCursor(cursor);
        return true;
    }
    return false;
}

}  // namespace qv::gui
