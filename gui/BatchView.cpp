/*
 * Lays out the Batch Processing dialog for a CBatchDlg model. It has an instruction label, the
 * profile list with its four buttons beside it, and a bottom row holding the show-errors toggle,
 * Go and Cancel. Every widget is tied to a model control through Binder, so this view only places
 * the widgets.
 */
#include "BatchView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "QtUi.h"
#include "batch/BatchDlg.h"

namespace qv::gui {

namespace bc = batch_ctl;

namespace {
const bool registered = QtUi::RegisterView("CBatchDlg", [](DialogModel& m, QWidget* parent) -> QDialog* {
    return new BatchView(static_cast<CBatchDlg&>(m), parent);
});
}  // namespace

BatchView::BatchView(CBatchDlg& model, QWidget* parent) : ModelDialog(model, parent) {
    setObjectName(QStringLiteral("BatchDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel;
    text->setWordWrap(true);
    Binder().BindLabel(text, bc::Instruction);
    layout->addWidget(text);

    auto* middle = new QHBoxLayout;
    auto* list = new QListWidget;
    Binder().BindList(list, bc::Profiles);
    middle->addWidget(list, 1);
    auto* side = new QVBoxLayout;
    for (int id : {bc::AddProfile, bc::RemoveProfile, bc::SaveSession, bc::LoadSession}) AddButton(side, id);
    side->addStretch(1);
    middle->addLayout(side);
    layout->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    // Wide enough for either caption, so the row does not jump when it changes.
    auto* toggle = new QPushButton;
    Binder().BindCheck(toggle, bc::ShowErrors);
    // The width is measured on the hide-errors caption alone, plus 24 pixels for the button's
    // frame, so the other caption must be no wider.
    toggle->setMinimumWidth(toggle->fontMetrics().horizontalAdvance(QString::fromUtf8(kHideErrorsCaption)) +
                            24);
    buttons->addWidget(toggle);
    buttons->addStretch(1);
    AddButton(buttons, bc::Go, true);
    AddButton(buttons, bc::Cancel);
    layout->addLayout(buttons);
    // This is only the starting size; the middle row and its list take any extra space.
    resize(560, 360);
}

}  // namespace qv::gui
