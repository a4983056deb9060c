/*
 * Provides the views of the optimizer's warning and done models, each registered under its model's
 * kind. The warning shows a wrapping label with Yes as the default button beside No. The done note
 * shows its text in a read-only scrolling box with a default OK button.
 */
#include "OptimizeViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "QtUi.h"
#include "optimize/OptimizeDlgs.h"

namespace qv::gui {

namespace oc = optimize_ctl;

namespace {
const bool warningRegistered =
    QtUi::RegisterView("COptimizeWarningDlg", [](DialogModel& m, QWidget* parent) -> QDialog* {
        return new OptimizeWarningView(static_cast<COptimizeWarningDlg&>(m), parent);
    });
const bool doneRegistered =
    QtUi::RegisterView("COptimizeDoneDlg", [](DialogModel& m, QWidget* parent) -> QDialog* {
        return new OptimizeDoneView(static_cast<COptimizeDoneDlg&>(m), parent);
    });
}  // namespace

OptimizeWarningView::OptimizeWarningView(COptimizeWarningDlg& model, QWidget* parent)
    : ModelDialog(model, parent) {
    setObjectName(QStringLiteral("OptimizeWarningDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel;
    text->setWordWrap(true);
    Binder().BindLabel(text, oc::WarningText);
    // Stretch 1 gives the label all extra height, keeping the buttons at the bottom.
    layout->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddButton(buttons, oc::Yes, true);
    // Escape does not press No. It goes through ModelDialog::reject as the model's IDCANCEL.
    AddButton(buttons, oc::No);
    layout->addLayout(buttons);
    setMinimumWidth(440);
}

OptimizeDoneView::OptimizeDoneView(COptimizeDoneDlg& model, QWidget* parent) : ModelDialog(model, parent) {
    setObjectName(QStringLiteral("OptimizeDoneDialog"));
    auto* layout = new QVBoxLayout(this);
    // The read-only text wraps at the widget width with no horizontal scroll bar, so long lines
    // wrap and long text scrolls vertically.
    auto* text = new QPlainTextEdit;
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Binder().BindMultiLine(text, oc::DoneText);
    layout->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddButton(buttons, oc::Ok, true);
    layout->addLayout(buttons);
    resize(400, 150);
}

}  // namespace qv::gui
