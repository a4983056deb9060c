/*
 * Shows a CCategoryMatchDlg's categories in a list with its buttons. An unmodified Enter becomes
 * the model's IDOK command, and the dialog closes only if the model then reports that it has
 * ended. The model decides what OK means; the view only reads Ended and ExitCode afterwards.
 */
#include "CategoryMatchView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "QtUi.h"
#include "submit/CategoryMatchDlg.h"

namespace qv::gui {

namespace {
const bool registered =
    QtUi::RegisterView("CCategoryMatchDlg", [](DialogModel& m, QWidget* parent) -> QDialog* {
        return new CategoryMatchView(static_cast<CCategoryMatchDlg&>(m), parent);
    });
}  // namespace

CategoryMatchView::CategoryMatchView(CCategoryMatchDlg& model, QWidget* parent) : ModelDialog(model, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* list = new QListWidget;
    list->setUniformItemSizes(true);
    Binder().BindList(list, cmc::CategoryList);
    layout->addWidget(list, 1);

    auto* buttons = new QHBoxLayout;
    // Enter belongs to the list's choice, never to a button.
    AddButton(buttons, cmc::CancelSubmission);
    AddButton(buttons, cmc::RemoveSite);
    buttons->addStretch(1);
    AddButton(buttons, cmc::Help);
    layout->addLayout(buttons);
    resize(420, 360);
}

void CategoryMatchView::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Any other key, or Enter with any modifier except the keypad flag, goes to the usual
    // handling, so Shift+Enter does not make a choice.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier)) {
        ModelDialog::keyPressEvent(event);
        return;
    }
    Model().OnCommand(IDOK);
    if (Model().Ended()) {
        // IDOK closes the dialog through accept; any other exit code becomes the dialog's result
        // through done.
        if (Model().ExitCode() == IDOK)
            QDialog::accept();
        else
            QDialog::done(Model().ExitCode());
    }
}

}  // namespace qv::gui
