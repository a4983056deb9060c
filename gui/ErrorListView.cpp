/*
 * Lays out the error-log dialog from its model: a bound caption label over a bound log list that
 * takes all spare height, and a right-aligned row of two buttons; list selection and double-clicks
 * reach the model through the binder.
 */
#include "ErrorListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "QtUi.h"
#include "logs/ErrorListDlg.h"

namespace qv::gui {

namespace elc = error_list_ctl;

namespace {
const bool registered = QtUi::RegisterView("CErrorListDlg", [](DialogModel& m, QWidget* parent) -> QDialog* {
    return new ErrorListView(static_cast<CErrorListDlg&>(m), parent);
});
}  // namespace

ErrorListView::ErrorListView(CErrorListDlg& model, QWidget* parent) : ModelDialog(model, parent) {
    setObjectName(QStringLiteral("ErrorListDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel;
    Binder().BindLabel(text, elc::Text);
    layout->addWidget(text);
    auto* list = new QListWidget;
    Binder().BindList(list, elc::Logs);
    // Stretch factor 1 lets the log list, not the label, absorb any change in height.
    layout->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddButton(buttons, elc::ViewSelected, true);
    AddButton(buttons, elc::Finished);
    layout->addLayout(buttons);
    resize(560, 320);
}

}  // namespace qv::gui
