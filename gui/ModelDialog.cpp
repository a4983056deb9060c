#include "ModelDialog.h"

namespace qv::gui {

ModelDialog::ModelDialog(DialogModel& model, QWidget* parent)
    : QDialog(parent), model_(model), binder_(new FormBinder(model, this)) {
    setWindowTitle(ToQt(model.GetForm().Caption()));
    connect(binder_, &FormBinder::CaptionChanged, this, &QWidget::setWindowTitle);
    connect(binder_, &FormBinder::CommandHandled, this, [this] { CloseIfEnded(); });
}

void ModelDialog::reject() {
    if (!model_.Ended()) model_.OnCommand(IDCANCEL);
    CloseIfEnded();
}

void ModelDialog::CloseIfEnded() {
    if (!model_.Ended()) return;
    if (model_.ExitCode() == IDOK) QDialog::accept();
    else QDialog::done(model_.ExitCode());
}

}  // namespace qv::gui
