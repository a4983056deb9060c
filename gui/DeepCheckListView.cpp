/*
 * Lays out the page list editor for a CDeepCheckListDlg. It has a multi-select list of pages with
 * buttons to remove the selection or everything, and two label-and-edit rows for a new address and
 * title with Add beside them. The bottom row holds the sitemap button, a read-only sitemap line
 * and OK. Binder ties every widget to a model control.
 */
#include "DeepCheckListView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "QtUi.h"
#include "deep/DeepCheckListDlg.h"

namespace qv::gui {

namespace {
const bool registered =
    QtUi::RegisterView("CDeepCheckListDlg", [](DialogModel& m, QWidget* parent) -> QDialog* {
        return new DeepCheckListView(static_cast<CDeepCheckListDlg&>(m), parent);
    });
}  // namespace

DeepCheckListView::DeepCheckListView(CDeepCheckListDlg& model, QWidget* parent) : ModelDialog(model, parent) {
    namespace clc = checklist_ctl;
    auto* layout = new QVBoxLayout(this);
    auto* list = new QListWidget;
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setUniformItemSizes(true);
    Binder().BindList(list, clc::Pages);
    layout->addWidget(list, 1);

    auto* listButtons = new QHBoxLayout;
    AddButton(listButtons, clc::RemoveSelected);
    AddButton(listButtons, clc::RemoveAll);
    listButtons->addStretch(1);
    layout->addLayout(listButtons);

    auto* fields = new QGridLayout;
    // Each pair is a label control and its edit control; the loop puts them in columns 0 and 1 of
    // rows 0 and 1.
    const int rows[][2] = {{clc::NewUrlLabel, clc::NewUrl}, {clc::NewTitleLabel, clc::NewTitle}};
    int row = 0;
    for (const auto& pair : rows) {
        auto* label = new QLabel;
        Binder().BindLabel(label, pair[0]);
        auto* edit = new QLineEdit;
        Binder().BindEdit(edit, pair[1]);
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row, 1);
        ++row;
    }
    auto* add = new QPushButton;
    // Add is kept from becoming the dialog's default button when it takes focus, so Enter does not
    // press it. It spans both edit rows in column 2.
    add->setAutoDefault(false);
    Binder().BindButton(add, clc::Add);
    fields->addWidget(add, 0, 2, 2, 1);
    layout->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    AddButton(buttons, clc::SaveSitemap);
    auto* sitemapLine = new QLineEdit;
    sitemapLine->setReadOnly(true);
    sitemapLine->setObjectName(QStringLiteral("SitemapLine"));
    Binder().BindEdit(sitemapLine, clc::SitemapLine);
    buttons->addWidget(sitemapLine, 1);
    AddButton(buttons, clc::Ok, true);
    layout->addLayout(buttons);
    resize(640, 460);
}

}  // namespace qv::gui
