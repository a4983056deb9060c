/*
 * Shows the progress model as a two-row grid, each row a caption label beside a value label, all
 * bound to the Form. The title-only window flags leave no close box.
 */
#include "ProgressView.h"

#include <QGridLayout>
#include <QLabel>

#include "QtUi.h"
#include "sitedb/ProgressDialog.h"

namespace qv::gui {

ProgressView::ProgressView(CProgressDlg& model, QWidget* parent) : ModelDialog(model, parent) {
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(10);
    const int rows[][2] = {{progress_ctl::StageLabel, progress_ctl::Stage},
                           {progress_ctl::LoadedLabel, progress_ctl::Count}};
    int row = 0;
    for (const auto& pair : rows) {
        auto* label = new QLabel;
        Binder().BindLabel(label, pair[0]);
        auto* value = new QLabel;
        // Reserves 220 pixels for each value, so shorter texts do not shrink the window as they
        // change.
        value->setMinimumWidth(220);
        Binder().BindLabel(value, pair[1]);
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    setMinimumWidth(320);
}

namespace {
// The kind string must match the model's Kind() for MakeView to pick this view. Its place after
// the constructor does not matter.
const bool registered = QtUi::RegisterView("CProgressDlg", [](DialogModel& m, QWidget* parent) -> QDialog* {
    return new ProgressView(static_cast<CProgressDlg&>(m), parent);
});
}  // namespace

}  // namespace qv::gui
