/*
 * Shows the page-type model as a grid of bound check boxes, one per entry of
 * page_types_ctl::kBoxes, with a default OK button below.
 */
#include "PageTypesView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "QtUi.h"
#include "deep/PageTypesDlg.h"

namespace qv::gui {

namespace {
const bool registered = QtUi::RegisterView("CPageTypesDlg", [](DialogModel& m, QWidget* parent) -> QDialog* {
    return new PageTypesView(static_cast<CPageTypesDlg&>(m), parent);
});
}  // namespace

PageTypesView::PageTypesView(CPageTypesDlg& model, QWidget* parent) : ModelDialog(model, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int index = 0;
    for (const auto& box : page_types_ctl::kBoxes) {
        auto* check = new QCheckBox;
        Binder().BindCheck(check, box.id);
        // Boxes fill columns of four, top to bottom. Index 5 goes to row 1, column 1, and index 8
        // starts column 2.
        grid->addWidget(check, index % 4, index / 4);
        ++index;
    }
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddButton(buttons, IDOK, true);
    layout->addLayout(buttons);
}

}  // namespace qv::gui
