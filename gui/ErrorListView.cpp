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
    layout->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (int id : {elc::ViewSelected, elc::Finished}) {
        auto* button = new QPushButton;
        if (id == elc::ViewSelected)
            button->setDefault(true);
        else
            button->setAutoDefault(false);
        Binder().BindButton(button, id);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    resize(560, 320);
}

}  // namespace qv::gui
