/*
 * Exercises command-line parsing, the start-up sequence and its failures, the exit routine and two
 * tool buttons. Each StartupTest gets a fresh temporary program directory, scripted UI and fake
 * clock. Tests build an Application on them and call InitializeMainWindow before reading or
 * changing program state. ScriptedUi records the messages, windows and modal dialogs shown and
 * answers dialogs from what a test queued. EndsWithin runs a start in a forked child, so a start
 * that blocks is killed instead of hanging the suite.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "ScriptedUi.h"
#include "TempDir.h"
#include "app/Application.h"
#include "app/CloseProgramDlg.h"
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "platform/Paths.h"

namespace qv {
namespace {

// Each row lists arguments and the flags they must give. /LOG sets DebugLog, /HTML sets HtmlLog
// and /TEST sets VerboseLog. /WILDFIRE sets SiteLog, HtmlLog and DebugLog, and /FULL sets SiteLog,
// DebugLog and FullLog. Lowercase spellings and plain words such as "other" change nothing, and
// without /PROFILE= the result is empty.
TEST(CommandLine, OptionsAddUpAndAreCaseSensitive) {
    struct Case {
        std::vector<std::string> args;
        int verbose, site, html, debug, full;
    } cases[] = {
        {{"/LOG", "/HTML"}, 0, 0, 1, 1, 0},
        {{"/log", "/html", "/wildfire"}, 0, 0, 0, 0, 0},
        {{"/WILDFIRE"}, 0, 1, 1, 1, 0},
        {{"/FULL"}, 0, 1, 0, 1, 1},
        {{"/SITELOG"}, 0, 1, 0, 1, 0},
        {{"/VERBOSE"}, 1, 0, 0, 0, 0},
        {{"/TEST", "other", "/LOG"}, 1, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        ProgramState s;
        EXPECT_FALSE(ApplyCommandLine(s, c.args).has_value());
        EXPECT_EQ(c.verbose, s.VerboseLog);
        EXPECT_EQ(c.site, s.SiteLog);
        EXPECT_EQ(c.html, s.HtmlLog);
        EXPECT_EQ(c.debug, s.DebugLog);
        EXPECT_EQ(c.full, s.FullLog) << c.args[0];
    }
    ProgramState s;
    // The value after "/PROFILE=" is returned whole, spaces included, while the other options are
    // still applied.
    auto profile = ApplyCommandLine(s, {"/LOG", "/PROFILE=/home/me/my profile.qv2"});
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ("/home/me/my profile.qv2", *profile);
    EXPECT_EQ(1, s.DebugLog);
    // Only an uppercase /PROFILE= or /BATCH= makes a start unattended; with two /BATCH= arguments,
    // the last one is the batch file.
    EXPECT_FALSE(IsUnattendedCommandLine({"/LOG", "/batch=x.spb"}));
    EXPECT_TRUE(IsUnattendedCommandLine({"/PROFILE=a.qv2"}));
    const std::vector<std::string> batch{"/BATCH=first.spb", "/LOG", "/BATCH=/home/me/my batch.spb"};
    EXPECT_TRUE(IsUnattendedCommandLine(batch));
    EXPECT_EQ("/home/me/my batch.spb", BatchFileArgument(batch).value_or(""));
    EXPECT_FALSE(BatchFileArgument({"/batch=x.spb"}).has_value()) << "case counts";
}

class StartupTest : public ::testing::Test {
protected:
    test::TempDir dir;
    test::ScriptedUi ui;
    FakeClock clock;
};

// The first start, with /FULL, writes spider.cfg from the defaults. The test then writes both
// trace files, and the second start must delete them before it is ready.
TEST_F(StartupTest, ASecondStartLeavesNoTraceFilesOfTheFirst) {
    {
        Application program(ui, clock);
        StartupResult r = InitializeMainWindow(program, {dir.path(), {"/FULL"}});
        EXPECT_TRUE(r.showWindow);
        EXPECT_EQ("READY", program.state.RunState);
        EXPECT_EQ(1, program.state.FullLog);
        std::ofstream(dir.File("LOGS/SPDRLOG.WRI")) << "first start";
        std::ofstream(dir.File("LOGS/DEBUG.WRI")) << "first start";
    }
    EXPECT_TRUE(FileExists(dir.File("spider.cfg")));  // written from the defaults
    Application program(ui, clock);
    InitializeMainWindow(program, {dir.path(), {}});
    EXPECT_FALSE(FileExists(dir.File("LOGS/SPDRLOG.WRI")));
    EXPECT_FALSE(FileExists(dir.File("LOGS/DEBUG.WRI")));
    EXPECT_EQ(128, program.state.Global.ConnectionSpeed);  // "0" read back
}

// Runs `work` in a child process; true when it ended by itself within the
// limit (a start that hangs is killed, so the test fails instead of hanging).
bool EndsWithin(std::chrono::seconds limit, const std::function<void()>& work) {
    // The child runs the work and leaves with _exit(0), which skips the atexit handlers and stdio
    // flushing it inherited from the test process.
    pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    // fork failed: reported as not ending.
    if (child < 0) return false;
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        // Polls every 20 ms without blocking. Success needs a normal exit with status 0, so a
        // child ended by a signal, such as an abort, counts as failure.
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Past the limit the child is killed, then reaped with a blocking wait so no zombie is left.
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
}

// Each start file is replaced in turn by a named pipe. Opening a FIFO for reading blocks until a
// writer appears, so a start that opened it as a plain file would hang until the 10-second limit
// killed it. The profile is read only when named by /PROFILE=.
TEST_F(StartupTest, NamedPipesInPlaceOfTheStartFilesAreNotWaitedOn) {
    struct Case {
        const char* file;
        std::vector<std::string> arguments;
    } cases[] = {
        {"messages.cat", {}}, {"sysconfig.qvs", {}}, {"spider.cfg", {}},
        {"sites.enc", {}},    {"SImage.qvb", {}},    {"my.qv2", {"/PROFILE=" + dir.File("my.qv2")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        DeleteFileIfPresent(dir.File(c.file));  // an earlier start may have written it
        // mkfifo fails when the name already exists, hence the delete before it.
        ASSERT_EQ(0, mkfifo(dir.File(c.file).c_str(), 0600));
        EXPECT_TRUE(EndsWithin(std::chrono::seconds(10), [&] {
            Application program(ui, clock);
            InitializeMainWindow(program, {dir.path(), c.arguments});
        }));
        DeleteFileIfPresent(dir.File(c.file));
    }
}

TEST_F(StartupTest, AConfigurationThatCannotBeWrittenEndsTheStart) {
    // A directory where spider.cfg should be: neither readable nor writable as a file.
    EnsureDirectory(dir.File("spider.cfg"));
    WriteWholeFile(dir.File("spider.cfg/keep"), "x");
    Application program(ui, clock);
    StartupResult r = InitializeMainWindow(program, {dir.path(), {}});
    EXPECT_FALSE(r.showWindow);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ("Configuration Initialization Error. Program will now exit..", ui.messages.back().text);
    EXPECT_EQ(MessageIcon::Stop, ui.messages.back().icon);
}

// Three outcomes in turn on one program: refused while SubmissionActive is set, everything kept on
// Cancel, and on OK the site and look-up lists emptied. DEBUG.WRI then lists the one added site as
// "0001: Kept", and spider.cfg holds the changed FirstName on its own CRLF line.
TEST_F(StartupTest, ExitRoutineOutcomes) {
    Application program(ui, clock);
    InitializeMainWindow(program, {dir.path(), {"/LOG"}});
    auto site = std::make_unique<SiteRecord>();
    site->Fields[0] = "Kept";
    program.sites.Add(std::move(site));
    program.state.Global.FirstName = "Changed";

    // During a run: refused, nothing asked.
    program.state.SubmissionActive = 1;
    ui.messages.clear();
    EXPECT_FALSE(ExitRoutine(program));
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ("Submission Active... Please ABORT the submission, then close the program",
              ui.messages[0].text);
    // No modal dialog was opened: the confirmation is not asked while a submission runs.
    EXPECT_TRUE(ui.modalKinds.empty());
    program.state.SubmissionActive = 0;

    // Cancel: everything stays.
    std::string asked;
    // The queued callback answers the next modal dialog and captures the question text it showed.
    ui.QueueDialog([&](DialogModel& d) {
        asked = d.GetForm().Text(close_program_ctl::Text);
        return IDCANCEL;
    });
    EXPECT_FALSE(ExitRoutine(program));
    EXPECT_EQ(1, program.sites.Count());
    EXPECT_EQ("Are you sure you want to exit?", asked);

    // OK: the notice (DebugLog is on), the lists released, the configuration written.
    ui.QueueDialog([](DialogModel&) { return IDOK; });
    EXPECT_TRUE(ExitRoutine(program));
    EXPECT_EQ(0, program.sites.Count());
    EXPECT_EQ(0, program.lookUpArray.Count());
    ASSERT_FALSE(ui.openedWindows.empty());
    EXPECT_EQ("CNoticeDlg", ui.openedWindows.back());
    std::string config;
    ReadWholeFile(dir.File("spider.cfg"), config);
    EXPECT_NE(std::string::npos, config.find("\r\nChanged\r\n"));
    std::string debug;
    ReadWholeFile(dir.File("LOGS/DEBUG.WRI"), debug);
    EXPECT_NE(std::string::npos, debug.find("0001: Kept\r\n"));
}

TEST_F(StartupTest, ToolButtonsOpenTheirWindows) {
    Application program(ui, clock);
    InitializeMainWindow(program, {dir.path(), {}});
    // Optimize is a toggle: pressed down it warns first; "No" sets it up again.
    program.MainForm().SetChecked(ctl::Optimize, true);
    program.mainWindow.OnCommand(ctl::Optimize);
    // Batch Submission: the batch dialog, cancelled, leaves no run list.
    program.mainWindow.OnCommand(ctl::BatchSubmission);
    EXPECT_EQ((std::vector<std::string>{"COptimizeWarningDlg", "CBatchDlg"}), ui.modalKinds);
    EXPECT_FALSE(program.MainForm().Checked(ctl::Optimize));
    EXPECT_TRUE(ui.messages.empty());
    // The batch dialog was not confirmed, so no run list was written and no profile is set to run.
    EXPECT_FALSE(FileExists(dir.File("BATCH.TMP")));
    EXPECT_EQ("NULL", program.state.RunProfile);
}

}  // namespace
}  // namespace qv
