/*
 * Checks the end-of-run window that ShowRunEnd opens: it is modeless, so the main window stays
 * usable, and it shows the run counts, the report path and four buttons. Its Open Report button
 * starts the fake browser on the submit log. The fixture points the program's paths at a temp
 * directory and sets the default-browser variable to the fake browser for the test's lifetime. It
 * then fills a RunSummary of 12 sites, 9 good and 3 failed, with log paths under those
 * directories. TearDown closes the window so later tests find none still shown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <cstdlib>

#include "../kwcheck/FakeBrowser.h"
#include "QtUi.h"
#include "RunEndView.h"
#include "TempDir.h"
#include "app/Application.h"
#include "app/RunEndDlg.h"
#include "kwcheck/BrowserLookup.h"
#include "platform/Paths.h"

namespace qv {
namespace {

namespace rec = run_end_ctl;

template <typename W>
W* Find(QWidget* parent, int id) {
    return parent->findChild<W*>(QStringLiteral("ctl_%1").arg(id));
}

// Returns the first visible RunEndView among the top-level widgets, skipping hidden ones, or null.
gui::RunEndView* ShownWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* view = qobject_cast<gui::RunEndView*>(w); view && view->isVisible()) return view;
    return nullptr;
}

class RunEndViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fills LogsDir and ErrorsDir, which the log paths below are built on.
        SetProgramPaths(program.state, dir.path());
        run.ran = true;
        run.total = 12;
        run.done = 12;
        run.good = 9;
        run.failed = 3;
        run.submitLog = JoinPath(program.state.LogsDir, "www.example-shop.com-03140905.HTM");
        run.errorLog = JoinPath(program.state.ErrorsDir, "www.example-shop.com-03140905.HTM");
        run.failureProfile = JoinPath(program.state.ErrorsDir, "www.example-shop.com-03140905.qv2");
    }
    void TearDown() override { ui.CloseModeless(program.runEnd); }

    test::TempDir dir;
    test::FakeBrowser browser{dir.path()};
    // Declared after `browser`, so the fake browser's path exists when the variable is set. The
    // variable is restored when the test ends.
    test::ScopedEnv ie{kDefaultBrowserVariable, browser.Path()};
    gui::QtUi ui;
    FakeClock clock;
    Application program{ui, clock};
    RunSummary run;
};

TEST_F(RunEndViewTest, ShowsTheCountsBesideTheMainWindowAndOpensTheReport) {
    ShowRunEnd(program, run);
    gui::RunEndView* window = ShownWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(nullptr, QApplication::activeModalWidget());
    EXPECT_EQ(QStringLiteral("Submission Finished"), window->windowTitle());
    // Built from done, total, good and failed: 12 of 12, 9 successful, 3 failed.
    EXPECT_EQ(QStringLiteral("12 of 12 sites submitted: 9 successful, 3 failed."),
              Find<QLabel>(window, rec::Counts)->text());
    EXPECT_EQ(QStringLiteral("Report: ") + QString::fromStdString(run.submitLog),
              Find<QLabel>(window, rec::Report)->text());
    for (auto [id, caption] :
         {std::pair{rec::OpenReport, "Open Report"}, std::pair{rec::OpenLogsFolder, "Open Logs Folder"},
          std::pair{rec::LoadFailureProfile, "Load failure profile"},
          std::pair{static_cast<int>(rec::Close), "Close"}}) {
        auto* button = Find<QPushButton>(window, id);
        ASSERT_NE(nullptr, button) << caption;
        EXPECT_EQ(QString::fromUtf8(caption), button->text());
        // Visibility is checked relative to the window, so the result does not depend on the
        // window itself being shown on a screen.
        EXPECT_TRUE(button->isVisibleTo(window)) << caption;
    }
    if (const char* shots = std::getenv("QV_SCREENSHOT_DIR")) {
        // Unlike the other screenshots, this one creates the directory first.
        QDir().mkpath(QString::fromUtf8(shots));
        window->grab().save(QString::fromUtf8(shots) + QStringLiteral("/run-end.png"));
    }

    // The browser gets the submit log as its one argument, and the window stays open. Close hides
    // it and ends the model.
    Find<QPushButton>(window, rec::OpenReport)->click();
    EXPECT_EQ((std::vector<std::string>{run.submitLog}), browser.NextStart());
    EXPECT_TRUE(window->isVisible());
    Find<QPushButton>(window, rec::Close)->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(program.runEnd.Ended());
}

TEST_F(RunEndViewTest, ARunWithoutFailuresOffersNoFailureProfile) {
    run.good = 12;
    run.failed = 0;
    run.failureProfile.clear();
    ShowRunEnd(program, run);
    gui::RunEndView* window = ShownWindow();
    ASSERT_NE(nullptr, window);
    // With no failures and no profile path, the failure-profile button is hidden.
    EXPECT_FALSE(Find<QPushButton>(window, rec::LoadFailureProfile)->isVisibleTo(window));
    // A later run's window replaces this one.
    run.failed = 1;
    run.failureProfile = JoinPath(program.state.ErrorsDir, "x.qv2");
    // The second call runs against the same program. Afterwards exactly one RunEndView is visible,
    // and its failure-profile button shows.
    ShowRunEnd(program, run);
    window = ShownWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(Find<QPushButton>(window, rec::LoadFailureProfile)->isVisibleTo(window));
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<gui::RunEndView*>(w) && w->isVisible()) ++shown;
    EXPECT_EQ(1, shown);
}

}  // namespace
}  // namespace qv
