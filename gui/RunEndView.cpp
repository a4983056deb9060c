/*
 * Shows the end-of-run model in its own top-level window. It holds bold counts, then the report
 * path and logs folder as selectable plain text, then a button row. Open report is the default
 * button, and Close sits alone at the right. Escape reaches the model as IDCANCEL through
 * ModelDialog::reject.
 */
#include "RunEndView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "QtUi.h"
#include "app/RunEndDlg.h"

namespace qv::gui {

namespace rec = run_end_ctl;

namespace {
const bool registered = QtUi::RegisterView("CRunEndDlg", [](DialogModel& m, QWidget* parent) -> QDialog* {
    return new RunEndView(static_cast<CRunEndDlg&>(m), parent);
});
}  // namespace

RunEndView::RunEndView(CRunEndDlg& model, QWidget* parent) : ModelDialog(model, parent) {
    setObjectName(QStringLiteral("RunEndWindow"));
    // A window of its own beside the main window, closable like any other.
    setWindowFlags(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    auto* counts = new QLabel;
    counts->setTextFormat(Qt::PlainText);
    counts->setWordWrap(true);
    QFont bold = counts->font();
    bold.setBold(true);
    counts->setFont(bold);
    Binder().BindLabel(counts, rec::Counts);
    layout->addWidget(counts);
    layout->addSpacing(8);
    for (int id : {rec::Report, rec::LogsFolder}) {
        auto* path = new QLabel;
        path->setTextFormat(Qt::PlainText);  // a path is never markup
        path->setWordWrap(true);
        // Mouse selection lets the user copy a path, while the label still takes no keyboard
        // focus.
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        Binder().BindLabel(path, id);
        layout->addWidget(path);
    }
    layout->addSpacing(12);
    auto* buttons = new QHBoxLayout;
    AddButton(buttons, rec::OpenReport, true);
    AddButton(buttons, rec::OpenLogsFolder);
    AddButton(buttons, rec::LoadFailureProfile);
    // The stretch before Close pushes it to the far right, apart from the three action buttons.
    buttons->addStretch(1);
    AddButton(buttons, rec::Close);
    layout->addLayout(buttons);
    setMinimumWidth(520);
}

}  // namespace qv::gui
