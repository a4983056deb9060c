/*
 * Connects a dialog model to a Qt dialog. The binder follows the model's Form, and the title
 * tracks the Form's caption. After each handled command or cancel, the dialog closes, but only
 * once the model reports it has ended.
 */
#include "ModelDialog.h"

#include <QBoxLayout>
#include <QPushButton>

namespace qv::gui {

ModelDialog::ModelDialog(DialogModel& model, QWidget* parent)
    : QDialog(parent), model_(model), binder_(new FormBinder(model, this)) {
    setWindowTitle(ToQt(model.GetForm().Caption()));
    connect(binder_, &FormBinder::CaptionChanged, this, &QWidget::setWindowTitle);
    connect(binder_, &FormBinder::CommandHandled, this, [this] { CloseIfEnded(); });
}

QPushButton* ModelDialog::AddButton(QBoxLayout* row, int id, bool isDefault) {
    auto* button = new QPushButton;
    button->setAutoDefault(isDefault);
    button->setDefault(isDefault);
    binder_->BindButton(button, id);
    row->addWidget(button);
    return button;
}

void ModelDialog::reject() {
    // Escape and the close box reach the model as IDCANCEL. If the model does not end, the dialog
    // stays open.
    if (!model_.Ended()) model_.OnCommand(IDCANCEL);
    CloseIfEnded();
}

void ModelDialog::CloseIfEnded() {
    if (!model_.Ended()) return;
    if (model_.ExitCode() == IDOK) QDialog::accept();
    else QDialog::done(model_.ExitCode());
}

}  // namespace qv::gui
