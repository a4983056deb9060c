/*
 * Builds the Close Program dialog for a CCloseProgramDlg. A centred label is bound to the model's
 * text, and below it, to the right, are OK and Cancel buttons bound to the IDOK and IDCANCEL
 * controls. OK is the default, so Enter presses it.
 */
#include "CloseProgramView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "QtUi.h"
#include "app/CloseProgramDlg.h"

namespace qv::gui {

namespace {
const bool registered =
    QtUi::RegisterView("CCloseProgramDlg", [](DialogModel& m, QWidget* parent) -> QDialog* {
        return new CloseProgramView(static_cast<CCloseProgramDlg&>(m), parent);
    });
}  // namespace

CloseProgramView::CloseProgramView(CCloseProgramDlg& model, QWidget* parent) : ModelDialog(model, parent) {
    setObjectName(QStringLiteral("CloseProgramDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    auto* text = new QLabel;
    text->setAlignment(Qt::AlignCenter);
    Binder().BindLabel(text, close_program_ctl::Text);
    layout->addWidget(text);
    layout->addSpacing(10);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (int id : {IDOK, IDCANCEL}) {
        auto* button = new QPushButton;
        if (id == IDOK) button->setDefault(true);
        Binder().BindButton(button, id);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // Only a minimum width is set; the height follows from the label's text.
    setMinimumWidth(320);
}

}  // namespace qv::gui
