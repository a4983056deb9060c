/*
 * Builds the live progress window of a deep crawl from its dialog model: a heading, a progress
 * line and a stand-by note stacked above one right-aligned button, each bound to a model control
 * so the model's text changes show at once.
 */
#include "DeepRetrievalView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "QtUi.h"
#include "deep/DeepRetrievalDlg.h"

namespace qv::gui {

namespace {
const bool registered =
    QtUi::RegisterView("CDeepRetrievalDlg", [](DialogModel& m, QWidget* parent) -> QDialog* {
        // The cast is not checked, so this factory must only be given a model of that class.
        return new DeepRetrievalView(static_cast<CDeepRetrievalDlg&>(m), parent);
    });
}  // namespace

DeepRetrievalView::DeepRetrievalView(CDeepRetrievalDlg& model, QWidget* parent) : ModelDialog(model, parent) {
    setObjectName(QStringLiteral("DeepRetrievalWindow"));
    // Custom hints with only the title hint give a title bar without the default title-bar
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel;
    Binder().BindLabel(heading, deep_retrieval_ctl::Heading);
    layout->addWidget(heading);
    auto* progress = new QLineEdit;
    // Being read-only, the field never emits textEdited, so the binder's edit connection stays
    // idle and the field only shows model text.
    progress->setReadOnly(true);
    progress->setMinimumWidth(460);
    Binder().BindEdit(progress, deep_retrieval_ctl::Progress);
    layout->addWidget(progress);
    auto* standBy = new QLabel;
    Binder().BindLabel(standBy, deep_retrieval_ctl::StandBy);
    layout->addWidget(standBy);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddButton(buttons, deep_retrieval_ctl::Button);
    layout->addLayout(buttons);
}

}  // namespace qv::gui
