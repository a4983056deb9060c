/*
 * Checks the configure dialog opened through RunConfigureDialog. It shows the program's global
 * settings, and edits reach program.state on Save. Save refuses settings that lack a needed server
 * name, with a message box. SetUp points the program's paths at a temp directory and fills in
 * speed, SMTP and proxy settings, so a saved spider.cfg can be looked for there. A message box
 * raised by Save is a nested modal, so AnswerNextMessageBox is armed just before the click that
 * raises it, and its timer fires inside the box's own loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "ConfigureView.h"
#include "QtUi.h"
#include "TempDir.h"
#include "app/ConfigureDlg.h"
#include "platform/Paths.h"
#include "state/Program.h"

namespace qv {
namespace {

namespace cc = configure_ctl;

template <typename W>
W* Find(QWidget* parent, int id) {
    return parent->findChild<W*>(QStringLiteral("ctl_%1").arg(id));
}

// Accepts the next message box once it shows and keeps its text.
void AnswerNextMessageBox(QString* text) {
    // text points at a local of the calling lambda. That local is still on the stack while the box
    // runs, because the Save click does not return until the box closes.
    QTimer::singleShot(0, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, box);
        *text = box->text();
        // Accepting closes the box and returns to the Save handler, which keeps the dialog open.
        box->accept();
    });
}

class ConfigureViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramPaths(program.state, dir.path());
        // With the SMTP server set to the same host as branding slot 5, the Custom SMTP box starts
        // unchecked and its edit disabled.
        program.state.Branding[5] = "mail.vendor.example";
        program.state.Global.SmtpServer = "mail.vendor.example";
        program.state.Global.ConnectionSpeed = 128;
        // The second test expects these proxy values unchanged after the dialog is cancelled.
        program.state.Global.ProxyServer = "NO_PROXY";
        program.state.Global.ProxyPort = "0";
    }
    // Opens the dialog through the main window's operation; `user` acts on
    // the shown view.
    void Run(std::function<void(QDialog*)> user) {
        QTimer::singleShot(0, [user] {
            auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(nullptr, shown);
            user(shown);
        });
        RunConfigureDialog(program);
    }

    test::TempDir dir;
    gui::QtUi ui;
    FakeClock clock;
    Program program{ui, clock};
};

TEST_F(ConfigureViewTest, ShowsTheSettingsAndTheSpeedBoxesAreOneChoice) {
    // Site types are space-separated two-letter codes. " SE WN" checks the Search Engines box
    // (SiteTypeBoxes[6]) but not box 0. After box 0 is clicked, the saved value is " AW SE WN ",
    // with a space at each end.
    program.state.Global.SiteTypes = " SE WN";
    Run([](QDialog* d) {
        EXPECT_EQ(QStringLiteral("Select"), d->windowTitle());
        EXPECT_EQ(QStringLiteral("Choose Connection Speed:"), Find<QLabel>(d, cc::SpeedLabel)->text());
        EXPECT_EQ(QStringLiteral("Display Only ..."), Find<QLabel>(d, cc::SiteTypesLabel)->text());
        EXPECT_EQ(QStringLiteral("Save"), Find<QPushButton>(d, cc::Save)->text());
        auto* slow = Find<QRadioButton>(d, cc::Speed28);
        auto* middle = Find<QRadioButton>(d, cc::Speed128);
        auto* fast = Find<QRadioButton>(d, cc::Speed256);
        ASSERT_TRUE(slow && middle && fast);
        EXPECT_EQ(QStringLiteral("< 28.8 kbps"), slow->text());
        EXPECT_TRUE(middle->isChecked());
        fast->click();
        EXPECT_TRUE(fast->isChecked());
        EXPECT_FALSE(middle->isChecked() || slow->isChecked());
        // Clicking a checked radio button leaves it checked, so exactly one speed stays chosen.
        fast->click();  // a second click does not leave the choice empty
        EXPECT_TRUE(fast->isChecked());

        auto* engines = Find<QCheckBox>(d, cc::SiteTypeBoxes[6]);
        auto* awards = Find<QCheckBox>(d, cc::SiteTypeBoxes[0]);
        EXPECT_EQ(QStringLiteral("Search Engines"), engines->text());
        EXPECT_TRUE(engines->isChecked());
        EXPECT_FALSE(awards->isChecked());
        awards->click();

        auto* custom = Find<QCheckBox>(d, cc::CustomSmtpBox);
        auto* server = Find<QLineEdit>(d, cc::SmtpServerEdit);
        EXPECT_EQ(QStringLiteral("Custom SMTP"), custom->text());
        EXPECT_FALSE(custom->isChecked());
        EXPECT_FALSE(server->isEnabled());
        // Checking Custom SMTP enables the server edit, which starts empty here.
        custom->click();
        EXPECT_TRUE(server->isEnabled());

        if (const char* shots = std::getenv("QV_SCREENSHOT_DIR")) {
            QDir().mkpath(QString::fromUtf8(shots));
            d->grab().save(QString::fromUtf8(shots) + QStringLiteral("/configure.png"));
        }

        // Saving with an empty server name is refused with the message.
        QString said;
        AnswerNextMessageBox(&said);
        Find<QPushButton>(d, cc::Save)->click();
        EXPECT_EQ(QString::fromUtf8(kNoSmtpServerMessage), said);
        EXPECT_TRUE(d->isVisible());

        QTest::keyClicks(server, QStringLiteral("smtp.mine.example"));
        // With a server name typed in, Save closes the dialog and writes spider.cfg to the temp
        // directory.
        Find<QPushButton>(d, cc::Save)->click();
    });
    // 256 comes from the fast button chosen above, replacing the 128 set up in SetUp.
    EXPECT_EQ(256, program.state.Global.ConnectionSpeed);
    EXPECT_EQ(" AW SE WN ", program.state.Global.SiteTypes);
    EXPECT_EQ("smtp.mine.example", program.state.Global.SmtpServer);
    EXPECT_TRUE(FileExists(dir.File("spider.cfg")));
}

TEST_F(ConfigureViewTest, ProxyMessageAndTheCloseBoxCancels) {
    Run([](QDialog* d) {
        auto* proxy = Find<QCheckBox>(d, cc::ProxyBox);
        EXPECT_EQ(QStringLiteral("Proxy Server"), proxy->text());
        EXPECT_TRUE(Find<QLineEdit>(d, cc::ProxyHostEdit)->isEnabled());
        EXPECT_EQ(QStringLiteral("Port:"), Find<QLabel>(d, cc::PortLabel)->text());
        // With SetUp's "NO_PROXY" settings, toggling this box makes Save raise the no-proxy
        // message and keep the dialog open.
        proxy->click();
        QString said;
        AnswerNextMessageBox(&said);
        Find<QPushButton>(d, cc::Save)->click();
        EXPECT_EQ(QString::fromUtf8(kNoProxyMessage), said);
        // reject closes the dialog without saving, so the proxy stays "NO_PROXY" and no spider.cfg
        // is written.
        d->reject();
    });
    EXPECT_EQ("NO_PROXY", program.state.Global.ProxyServer);
    EXPECT_FALSE(FileExists(dir.File("spider.cfg")));
}

}  // namespace
}  // namespace qv
