/*
 * Lays out the Configure dialog for a CConfigureDlg in one column. There is a bold-labelled row of
 * speed radio buttons, a bold-labelled grid of site-type check boxes, a grid for the custom mail
 * server and the proxy, and a right-aligned Save. Each widget is bound to a model control by
 * Binder, so the model holds the values and this view only places them.
 */
#include "ConfigureView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "QtUi.h"
#include "app/ConfigureDlg.h"

namespace qv::gui {

namespace cc = configure_ctl;

namespace {
const bool registered = QtUi::RegisterView("CConfigureDlg", [](DialogModel& m, QWidget* parent) -> QDialog* {
    return new ConfigureView(static_cast<CConfigureDlg&>(m), parent);
});

// Makes a label in the widget's default font set bold; it is used for the two section headings.
QLabel* BoldLabel() {
    auto* label = new QLabel;
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}
}  // namespace

ConfigureView::ConfigureView(CConfigureDlg& model, QWidget* parent) : ModelDialog(model, parent) {
    setObjectName(QStringLiteral("ConfigureDialog"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 14, 16, 14);
    root->setSpacing(10);

    // The speeds are one choice; the model keeps exactly one ticked, so the
    // buttons are not made exclusive by Qt as well.
    auto* speedLabel = BoldLabel();
    Binder().BindLabel(speedLabel, cc::SpeedLabel);
    root->addWidget(speedLabel);
    auto* speeds = new QHBoxLayout;
    for (int id : {cc::Speed28, cc::Speed128, cc::Speed256}) {
        auto* box = new QRadioButton;
        // In Qt, radio buttons that share a parent are exclusive by default; switching that off
        // leaves each box showing only what the model says.
        box->setAutoExclusive(false);
        Binder().BindCheck(box, id);
        speeds->addWidget(box);
    }
    speeds->addStretch(1);
    root->addLayout(speeds);

    auto* typesLabel = BoldLabel();
    Binder().BindLabel(typesLabel, cc::SiteTypesLabel);
    root->addWidget(typesLabel);
    auto* types = new QGridLayout;
    types->setHorizontalSpacing(18);
    // The boxes fill rows of three from left to right. For example, index 4 lands at row 1, column
    // 1, and nine boxes would make three full rows.
    for (int i = 0; i < static_cast<int>(cc::SiteTypeBoxes.size()); ++i) {
        auto* box = new QCheckBox;
        Binder().BindCheck(box, cc::SiteTypeBoxes[static_cast<std::size_t>(i)]);
        types->addWidget(box, i / 3, i % 3);
    }
    root->addLayout(types);
    root->addSpacing(6);

    auto* servers = new QGridLayout;
    servers->setHorizontalSpacing(10);
    auto* custom = new QCheckBox;
    Binder().BindCheck(custom, cc::CustomSmtpBox);
    auto* smtp = new QLineEdit;
    smtp->setPlaceholderText(QStringLiteral("mail.example.com"));
    Binder().BindEdit(smtp, cc::SmtpServerEdit);
    servers->addWidget(custom, 0, 0);
    // The mail server edit spans columns 1 to 3, so it lines up with the proxy host, port label
    // and port below it; only column 1 stretches.
    servers->addWidget(smtp, 0, 1, 1, 3);

    auto* proxy = new QCheckBox;
    Binder().BindCheck(proxy, cc::ProxyBox);
    auto* host = new QLineEdit;
    Binder().BindEdit(host, cc::ProxyHostEdit);
    auto* portLabel = new QLabel;
    Binder().BindLabel(portLabel, cc::PortLabel);
    auto* port = new QLineEdit;
    port->setMaximumWidth(80);
    Binder().BindEdit(port, cc::ProxyPortEdit);
    servers->addWidget(proxy, 1, 0);
    servers->addWidget(host, 1, 1);
    servers->addWidget(portLabel, 1, 2);
    servers->addWidget(port, 1, 3);
    servers->setColumnStretch(1, 1);
    root->addLayout(servers);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* save = new QPushButton;
    save->setDefault(true);
    save->setMinimumWidth(100);
    Binder().BindButton(save, cc::Save);
    buttons->addWidget(save);
    root->addLayout(buttons);
    setMinimumWidth(480);
}

}  // namespace qv::gui
