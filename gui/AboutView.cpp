/*
 * Builds the About box's widgets and binds each one to a control of the CAboutDlg model through
 * Binder. The registration under "CAboutDlg" gives QtUi a factory that makes this view for that
 * model. The icon sits beside a column of five labels, and Dismiss stands alone at the bottom
 * right as the default button.
 */
#include "AboutView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "QtUi.h"
#include "app/AboutDlg.h"

namespace qv::gui {

namespace {
// Runs during static initialization. The cast is unchecked, so any model registered under this
// name must be a CAboutDlg.
const bool registered = QtUi::RegisterView("CAboutDlg", [](DialogModel& m, QWidget* parent) -> QDialog* {
    return new AboutView(static_cast<CAboutDlg&>(m), parent);
});
}  // namespace

AboutView::AboutView(CAboutDlg& model, QWidget* parent) : ModelDialog(model, parent) {
    setObjectName(QStringLiteral("AboutBox"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(18, 16, 18, 14);

    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    auto* icon = new QLabel;
    icon->setFixedSize(48, 48);
    icon->setScaledContents(true);
    Binder().BindPicture(icon, about_ctl::Icon);
    body->addWidget(icon, 0, Qt::AlignTop);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    // Line3 comes before Line2 in the order shown. Line1 is set bold and 1.3 times larger, and
    // Sales gets 8 pixels of space above it.
    for (int id :
         {about_ctl::Line1, about_ctl::Line3, about_ctl::Line2, about_ctl::Sales, about_ctl::Information}) {
        auto* label = new QLabel;
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setWordWrap(true);
        Binder().BindLabel(label, id);
        if (id == about_ctl::Line1) {
            QFont font = label->font();
            font.setBold(true);
            font.setPointSizeF(font.pointSizeF() * 1.3);
            label->setFont(font);
        }
        if (id == about_ctl::Sales) lines->addSpacing(8);
        lines->addWidget(label);
    }
    body->addLayout(lines, 1);
    root->addLayout(body);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* dismiss = new QPushButton;
    dismiss->setDefault(true);
    Binder().BindButton(dismiss, about_ctl::Dismiss);
    buttons->addWidget(dismiss);
    root->addSpacing(8);
    root->addLayout(buttons);
    setMinimumWidth(400);
}

}  // namespace qv::gui
