/*
 * Tests the window shown at the end of a run: its counts text, the buttons that open the report
 * and the logs folder, and reloading the failed sites' profile. The fixture points the browser and
 * file-manager variables at fake programs in the temporary directory, so each open is checked by
 * the arguments the fake received. RunSummary starts as a finished run of five sites with three
 * successes and two failures. Each test changes only the fields it needs before calling
 * ShowRunEnd.
 */
#include <gtest/gtest.h>

#include "../kwcheck/FakeBrowser.h"
#include "ScriptedUi.h"
#include "TempDir.h"
#include "app/Application.h"
#include "app/RunEndDlg.h"
#include "kwcheck/BrowserLookup.h"
#include "platform/Paths.h"
#include "state/MainWindowLayout.h"
#include "submit/ProfileFile.h"

namespace qv {
namespace {

namespace rec = run_end_ctl;
using Args = std::vector<std::string>;

class RunEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramPaths(program.state, dir.path());
        EnsureDirectory(program.state.LogsDir);
        EnsureDirectory(program.state.ErrorsDir);
        program.state.RunProfile = "NULL";
        run.ran = true;
        run.total = 5;
        run.done = 5;
        run.good = 3;
        run.failed = 2;
        // All three paths share one base name; the report sits in the logs directory, and the
        // error log and failure profile sit in the errors directory.
        run.submitLog = JoinPath(program.state.LogsDir, "host-03140905.HTM");
        run.errorLog = JoinPath(program.state.ErrorsDir, "host-03140905.HTM");
        run.failureProfile = JoinPath(program.state.ErrorsDir, "host-03140905.qv2");
    }
    void AddSite(const std::string& name) {
        auto site = std::make_unique<SiteRecord>();
        // Every field starts as a single space, and only the name is set.
        site->Fields.fill(" ");
        site->Fields[field::Name] = name;
        program.sites.Add(std::move(site));
        program.MainForm().List(ctl::AvailableSites).Add(name);
    }
    Form& Window() { return program.runEnd.GetForm(); }

    test::TempDir dir;
    test::FakeBrowser browser{dir.path()};
    test::FakeBrowser files{dir.path(), "fake-files"};
    // Declared before program, so the variables are already set when the Application is built.
    test::ScopedEnv ie{kDefaultBrowserVariable, browser.Path()};
    test::ScopedEnv fileManager{kFileManagerVariable, files.Path()};
    test::ScriptedUi ui;
    FakeClock clock;
    Application program{ui, clock};
    RunSummary run;
};

TEST_F(RunEndTest, ShowsTheCountsAndOpensTheReportAndTheLogsFolder) {
    ShowRunEnd(program, run);
    EXPECT_EQ(Args{"CRunEndDlg"}, ui.openedWindows);
    EXPECT_EQ("Submission Finished", Window().Caption());
    EXPECT_EQ("5 of 5 sites submitted: 3 successful, 2 failed.", Window().Text(rec::Counts));
    EXPECT_EQ("Report: " + run.submitLog, Window().Text(rec::Report));
    EXPECT_EQ("Logs folder: " + program.state.LogsDir, Window().Text(rec::LogsFolder));
    EXPECT_TRUE(Window().Visible(rec::LoadFailureProfile));

    program.runEnd.OnCommand(rec::OpenReport);
    EXPECT_EQ(Args{run.submitLog}, browser.NextStart());
    program.runEnd.OnCommand(rec::OpenLogsFolder);
    EXPECT_EQ(Args{program.state.LogsDir}, files.NextStart());
    EXPECT_FALSE(program.runEnd.Ended()) << "it stays until closed";
    EXPECT_TRUE(ui.messages.empty());
    program.runEnd.OnCommand(rec::Close);
    EXPECT_TRUE(program.runEnd.Ended());
}

TEST_F(RunEndTest, WithoutFailuresThereIsNoProfileToLoadAndAStopIsSaid) {
    run.good = 2;
    run.done = 2;
    run.failed = 0;
    // A stopped run changes the caption and adds a second sentence to the counts.
    run.aborted = true;
    run.failureProfile.clear();
    ShowRunEnd(program, run);
    EXPECT_EQ("Submission Stopped", Window().Caption());
    EXPECT_EQ(
        "2 of 5 sites submitted: 2 successful, 0 failed.\n"
        "The submission was stopped before every site was tried.",
        Window().Text(rec::Counts));
    EXPECT_FALSE(Window().Visible(rec::LoadFailureProfile));
    EXPECT_FALSE(Window().Enabled(rec::LoadFailureProfile));
    // The hidden, disabled button still receives the command here, and nothing happens.
    program.runEnd.OnCommand(rec::LoadFailureProfile);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.fileRequests.empty());
    EXPECT_FALSE(program.runEnd.Ended());
}

TEST_F(RunEndTest, LoadFailureProfileChoosesTheFailedSitesAgain) {
    for (const char* name : {"Good Engine", "Failed Engine", "Failed Directory"}) AddSite(name);
    Form& main = program.MainForm();
    main.SetText(ctl::Url, "http://host/");
    for (int i = 0; i < 3; ++i) program.sites[i].Selected = 1;
    program.sites[1].Failed = 1;
    program.sites[2].Failed = 1;
    // Saves a profile with all three sites selected and two marked failed, then clears the form
    // fields so the load has to restore them.
    SaveProfile(program, run.failureProfile);
    ClearProfileFields(program);

    ShowRunEnd(program, run);
    // Not while a run uses the lists.
    program.state.SubmissionActive = 1;
    program.runEnd.OnCommand(rec::LoadFailureProfile);
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ(0, main.List(ctl::ChosenSites).Count());
    EXPECT_FALSE(program.runEnd.Ended());

    program.state.SubmissionActive = 0;
    program.runEnd.OnCommand(rec::LoadFailureProfile);
    // Only the failed sites are chosen, in name order. The URL comes back from the profile, and
    // RunProfile stays "NULL".
    EXPECT_EQ((Args{"Failed Directory", "Failed Engine"}), main.List(ctl::ChosenSites).Items());
    EXPECT_EQ((Args{"Good Engine"}), main.List(ctl::AvailableSites).Items());
    EXPECT_EQ("http://host/", main.Text(ctl::Url));
    EXPECT_EQ("NULL", program.state.RunProfile);
    EXPECT_TRUE(ui.fileRequests.empty()) << "no file dialog: the run named the file";
    ASSERT_EQ(2u, ui.messages.size());
    EXPECT_EQ(MessageIcon::Information, ui.messages.back().icon);
    EXPECT_TRUE(program.runEnd.Ended());
}

TEST_F(RunEndTest, AMissingFileManagerIsSaid) {
    // Points the variable at a program that does not exist, for this test only.
    test::ScopedEnv none(kFileManagerVariable, dir.File("no-such-program"));
    ShowRunEnd(program, run);
    program.runEnd.OnCommand(rec::OpenLogsFolder);
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ("Could not find a file manager to open " + program.state.LogsDir, ui.messages[0].text);
    EXPECT_EQ(0, files.Starts());
}

}  // namespace
}  // namespace qv
