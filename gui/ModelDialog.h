#pragma once
// Base of every dialog view: binds a model's Form and closes when the model
// has ended. Escape and the close box are the model's Cancel.
#include <QDialog>

class QBoxLayout;
class QPushButton;

#include "FormBinder.h"

namespace qv::gui {

class ModelDialog : public QDialog {
    Q_OBJECT
public:
    ModelDialog(DialogModel& model, QWidget* parent);
    FormBinder& Binder() { return *binder_; }
    DialogModel& Model() { return model_; }

protected:
    void reject() override;
    // A push button bound to `id`, added to `row`. Only the default button
    // answers Enter; the others never take it over when focused.
    QPushButton* AddButton(QBoxLayout* row, int id, bool isDefault = false);

private:
    void CloseIfEnded();

    DialogModel& model_;
    FormBinder* binder_;
};

}  // namespace qv::gui
