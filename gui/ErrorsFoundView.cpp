/*
 * Builds the errors-found question dialog: a wrapping text label bound to the model above a row of
 * three bound buttons, each click going to the model's command handler.
 */
#include "ErrorsFoundView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "QtUi.h"
#include "logs/ErrorsFoundDlg.h"

namespace qv::gui {

namespace efc = errors_found_ctl;

namespace {
const bool registered =
    QtUi::RegisterView("CErrorsFoundDlg", [](DialogModel& m, QWidget* parent) -> QDialog* {
        return new ErrorsFoundView(static_cast<CErrorsFoundDlg&>(m), parent);
    });
}  // namespace

ErrorsFoundView::ErrorsFoundView(CErrorsFoundDlg& model, QWidget* parent) : ModelDialog(model, parent) {
    setObjectName(QStringLiteral("ErrorsFoundDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    auto* text = new QLabel;
    // Word wrap together with the 440-pixel minimum width keeps a long question on several lines
    // instead of widening the dialog.
    text->setWordWrap(true);
    Binder().BindLabel(text, efc::Text);
    layout->addWidget(text);
    layout->addSpacing(10);
    auto* buttons = new QHBoxLayout;
    AddButton(buttons, efc::Yes, true);
    AddButton(buttons, efc::NotNow);
    AddButton(buttons, efc::MailLog);
    layout->addLayout(buttons);
    setMinimumWidth(440);
}

}  // namespace qv::gui
