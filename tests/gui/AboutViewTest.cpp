/*
 * Drives the about box, the help guide window and two small dialogs through the Qt UI layer, and
 * checks what they show and what they return. A modal dialog blocks inside its start call, so
 * WithModal queues the checks on a zero-delay timer that runs inside the dialog's own event loop,
 * takes the active modal widget and acts on it. Each checking lambda must close the dialog, or the
 * start call does not return. Controls are found by object names of the form "ctl_<id>".
 * MainWindowHelpTest shows a main window with its about menu item before each test, and tears both
 * it and any open guide down afterwards.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>

#include "AboutView.h"
#include "HelpWindow.h"
#include "MainWindowView.h"
#include "QtUi.h"
#include "app/AboutDlg.h"
#include "app/Application.h"
#include "app/Branding.h"
#include "app/CloseProgramDlg.h"
#include "app/HelpText.h"
#include "app/NoticeDlg.h"
#include "platform/Paths.h"
#include "state/MainWindowLayout.h"

namespace qv {
namespace {

// Looks up a descendant of type W by object name, e.g. id 7 gives "ctl_7"; the result is null when
// no child of that type has that name.
template <typename W>
W* Find(QWidget* parent, int id) {
    return parent->findChild<W*>(QStringLiteral("ctl_%1").arg(id));
}

// Runs `start` (which shows a modal dialog) and lets `user` act on it.
void WithModal(const std::function<void()>& start, std::function<void(QDialog*)> user) {
    // The timer is armed before start() because start() does not return until the dialog closes. A
    // zero delay fires on the first pass of the dialog's nested event loop, when it is the active
    // modal widget.
    QTimer::singleShot(0, [user] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // ASSERT_NE returns only from this lambda, so when no dialog is active the failure is
        // recorded and user is not called.
        ASSERT_NE(nullptr, shown);
        user(shown);
    });
    start();
}

// Does nothing unless QV_SCREENSHOT_DIR is set. Otherwise it creates that directory and any
// parents, then saves the rendered widget under name, taking the image format from the extension.
void Screenshot(QWidget* widget, const char* name) {
    const char* dir = std::getenv("QV_SCREENSHOT_DIR");
    if (!dir) return;
    QDir().mkpath(QString::fromUtf8(dir));
    widget->grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + QLatin1String(name));
}

// Members are built in declaration order, so ui and clock exist before program binds to them.
class AboutViewTest : public ::testing::Test {
protected:
    gui::QtUi ui;
    FakeClock clock;
    Application program{ui, clock};
};

// With no branding read, the three text lines show just "NULL". The sales and information lines
// keep their prefixes before "NULL".
TEST_F(AboutViewTest, WithoutBrandingEveryLineSaysNull) {
    WithModal([&] { ShowAboutBox(program); },
              [](QDialog* d) {
                  EXPECT_EQ(QStringLiteral("NULL"), Find<QLabel>(d, about_ctl::Line1)->text());
                  EXPECT_EQ(QStringLiteral("NULL"), Find<QLabel>(d, about_ctl::Line2)->text());
                  EXPECT_EQ(QStringLiteral("NULL"), Find<QLabel>(d, about_ctl::Line3)->text());
                  EXPECT_EQ(QStringLiteral("Sales : NULL"), Find<QLabel>(d, about_ctl::Sales)->text());
                  EXPECT_EQ(QStringLiteral("Information : NULL"),
                            Find<QLabel>(d, about_ctl::Information)->text());
                  // Clicking dismiss closes the box, which is what lets ShowAboutBox return.
                  Find<QPushButton>(d, about_ctl::Dismiss)->click();
              });
}

TEST_F(AboutViewTest, ShippedBrandingAndIconInTheirPlaces) {
    // QV_SOURCE_DIR is a string literal, joined with "/data" at compile time.
    const std::string data = QV_SOURCE_DIR "/data";
    // The assert stops the test before the box is shown if the shipped config file does not read
    // as expected.
    ASSERT_EQ(1, ReadBranding(program.state, JoinPath(data, "sysconfig.qvs")));
    program.state.ProgramDir = data;
    WithModal([&] { ShowAboutBox(program); },
              [](QDialog* d) {
                  EXPECT_EQ(QStringLiteral("About: Quorvantix"), d->windowTitle());
                  // Top to bottom: line 1, line 3, line 2, sales, information.
                  const int order[] = {about_ctl::Line1, about_ctl::Line3, about_ctl::Line2, about_ctl::Sales,
                                       about_ctl::Information};
                  // Each label's top edge, in dialog coordinates, must lie strictly below the one
                  // before it. Starting at -1 lets a label at y 0 pass first.
                  int lastY = -1;
                  for (int id : order) {
                      QLabel* label = Find<QLabel>(d, id);
                      EXPECT_GT(label->mapTo(d, QPoint(0, 0)).y(), lastY) << id;
                      lastY = label->mapTo(d, QPoint(0, 0)).y();
                  }
                  EXPECT_EQ(QStringLiteral("Quorvantix Software"), Find<QLabel>(d, about_ctl::Line3)->text());
                  EXPECT_EQ(QStringLiteral("Sales : sales@quorvantix.example"),
                            Find<QLabel>(d, about_ctl::Sales)->text());
                  EXPECT_EQ(QStringLiteral("Information : info@quorvantix.example"),
                            Find<QLabel>(d, about_ctl::Information)->text());
                  // The icon is checked only when this Qt build has a reader for ICO files;
                  // without one, the pixmap would be null whatever the dialog did.
                  if (QImageReader::supportedImageFormats().contains("ico")) {
                      EXPECT_FALSE(Find<QLabel>(d, about_ctl::Icon)->pixmap().isNull());
                  }
                  Screenshot(d, "about.png");
                  // reject closes the box the same way Escape would.
                  d->reject();
              });
}

class MainWindowHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Closing the main window below must not end the test program's
        // application object.
        quitOnLast = QApplication::quitOnLastWindowClosed();
        QApplication::setQuitOnLastWindowClosed(false);
        view = std::make_unique<gui::MainWindowView>(program.mainWindow);
        ui.SetOwner(view.get());
        // Branding slot 0 feeds the about action's text; TheHelpMenuOffersTheAboutBox expects
        // "About: " followed by this value.
        program.state.Branding[0] = "Quorvantix";
        AddAboutMenuItem(program);
        view->show();
    }
    // The view is destroyed first, then any guide still open is closed through the UI, then the
    // quit flag saved in SetUp is put back.
    void TearDown() override {
        view.reset();
        CloseHelpWindow(ui);
        QApplication::setQuitOnLastWindowClosed(quitOnLast);
    }
    // Only guide windows parented to the main view are counted.
    QList<gui::HelpWindow*> HelpWindows() { return view->findChildren<gui::HelpWindow*>(); }

    gui::QtUi ui;
    FakeClock clock;
    Application program{ui, clock};
    std::unique_ptr<gui::MainWindowView> view;
    bool quitOnLast = true;
};

TEST_F(MainWindowHelpTest, HelpButtonOpensOneGuideBesideTheWindowThatGoesWithIt) {
    auto* help = Find<QPushButton>(view.get(), ctl::Help);
    ASSERT_NE(nullptr, help);
    help->click();
    // A second click must not add a second guide: the count below stays at one.
    help->click();
    QList<gui::HelpWindow*> windows = HelpWindows();
    ASSERT_EQ(1, windows.size());
    // QPointer clears itself when the window is deleted, so the later checks can tell a hidden
    // window from a destroyed one.
    QPointer<gui::HelpWindow> window = windows.first();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    const QString guide = window->Browser()->toPlainText();
    for (const char* topic : {"Filling in a profile", "Choosing target sites", "Running a submission",
                              "Reading the logs and the report", "qv-practice", "/PROFILE=", "/WILDFIRE"})
        EXPECT_TRUE(guide.contains(QString::fromUtf8(topic))) << topic;
    EXPECT_TRUE(view->isEnabled()) << "the main window stays usable";
    Screenshot(window.data(), "help.png");

    // Closed by its button, it comes back from the menu.
    Find<QPushButton>(window.data(), help_ctl::Close)->click();
    // Once closed, the window may be either deleted (null pointer) or hidden; both pass.
    EXPECT_FALSE(window && window->isVisible());
    // The menu action reopens the guide, and the count shows no second window is left behind.
    view->findChild<QAction*>(QStringLiteral("userGuideAction"))->trigger();
    ASSERT_EQ(1, HelpWindows().size());
    window = HelpWindows().first();
    EXPECT_TRUE(window->isVisible());

    // The main window ends: the guide goes with it.
    program.mainWindow.EndDialog(IDOK);
    view->close();
    EXPECT_FALSE(window && window->isVisible());
    view.reset();
    // Destroying the view nulls the pointer, so the guide is destroyed along with the main window.
    EXPECT_TRUE(window.isNull());
}

TEST_F(MainWindowHelpTest, TheHelpMenuOffersTheAboutBox) {
    auto* menu = view->findChild<QMenu*>(QStringLiteral("helpMenu"));
    ASSERT_NE(nullptr, menu);
    // Emitting aboutToShow runs whatever the menu does on opening, without popping the menu up;
    // the about action is looked up only after this.
    emit menu->aboutToShow();
    auto* about = view->findChild<QAction*>(QStringLiteral("aboutAction"));
    ASSERT_NE(nullptr, about);
    EXPECT_EQ(QStringLiteral("About: Quorvantix"), about->text());
    EXPECT_TRUE(about->isVisible());
    bool shown = false;
    WithModal([&] { about->trigger(); },
              [&](QDialog* d) {
                  shown = qobject_cast<gui::AboutView*>(d) != nullptr;
                  d->reject();
              });
    EXPECT_TRUE(shown);
    // Closing the about box must not end the main window.
    EXPECT_FALSE(program.mainWindow.Ended());
}

TEST(SmallDialogs, NoticeShowsItsLineUntilTheCallerClosesIt) {
    gui::QtUi ui;
    CNoticeDlg notice("Cleaning Up Lists and Resources.. Please stand by");
    // The notice opens modeless, so OpenModeless returns while the notice stays shown. It is then
    // found among the top-level widgets by its object name.
    ASSERT_TRUE(ui.OpenModeless(notice));
    QDialog* view = nullptr;
    // If several visible notices matched, the last one found would be used.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("NoticeWindow") && w->isVisible())
            view = qobject_cast<QDialog*>(w);
    ASSERT_NE(nullptr, view);
    QLabel* line = Find<QLabel>(view, notice_ctl::Text);
    EXPECT_EQ(QStringLiteral("Cleaning Up Lists and Resources.. Please stand by"), line->text());
    EXPECT_TRUE(line->alignment() & Qt::AlignHCenter);
    // reject is the slot Escape triggers. The notice stays visible, so only CloseModeless removes
    // it.
    view->reject();  // Escape does not close it
    EXPECT_TRUE(view->isVisible());
    ui.CloseModeless(notice);
}

TEST(SmallDialogs, CloseProgramAnswersOkOrCancel) {
    gui::QtUi ui;
    CCloseProgramDlg dialog("Are you sure you want to exit?");
    // Each pass clicks the button whose control id equals the code expected back, so IDOK and
    // IDCANCEL serve as both control ids and return codes.
    for (int button : {IDOK, IDCANCEL}) {
        // -1 is neither IDOK nor IDCANCEL, so a run that never assigns code fails the check below.
        int code = -1;
        WithModal([&] { code = ui.RunModal(dialog); },
                  [button](QDialog* d) {
                      EXPECT_EQ(QStringLiteral("Close Program"), d->windowTitle());
                      EXPECT_EQ(QStringLiteral("Are you sure you want to exit?"),
                                Find<QLabel>(d, close_program_ctl::Text)->text());
                      Find<QPushButton>(d, button)->click();
                  });
        EXPECT_EQ(button, code);
    }
}

}  // namespace
}  // namespace qv
