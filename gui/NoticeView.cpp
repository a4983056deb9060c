/*
 * Shows a notice model as one centred label bound to its text, in a dialog with a title bar but no
 * close box.
 */
#include "NoticeView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "QtUi.h"
#include "app/NoticeDlg.h"

namespace qv::gui {

namespace {
// Registered under the kind CNoticeDlg. MakeView matches this string against the model's Kind(),
// and that match is what makes the static_cast valid.
const bool registered = QtUi::RegisterView("CNoticeDlg", [](DialogModel& m, QWidget* parent) -> QDialog* {
    return new NoticeView(static_cast<CNoticeDlg&>(m), parent);
});
}  // namespace

NoticeView::NoticeView(CNoticeDlg& model, QWidget* parent) : ModelDialog(model, parent) {
    setObjectName(QStringLiteral("NoticeWindow"));
    // No close box: the caller closes it when its work is done.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    auto* text = new QLabel;
    text->setAlignment(Qt::AlignCenter);
    Binder().BindLabel(text, notice_ctl::Text);
    layout->addWidget(text);
    setMinimumWidth(360);
}

}  // namespace qv::gui
