// Start-up steps that load the site database under the progress window and
// fill the available list.
#include <gtest/gtest.h>

#include "ScriptedUi.h"
#include "TempDir.h"
#include "app/Application.h"
#include "app/Startup.h"
#include "platform/Paths.h"
#include "sitedb/ProgressDialog.h"
#include "sitedb/Scramble.h"

namespace qv {
namespace {

// Records what the progress window showed while the start-up ran.
class WatchingUi : public test::ScriptedUi {
public:
    // Once the base class has opened the window, it remembers that window and observes its form.
    // Every text change of the Stage control appends that control's current text, so stages lists
    // each stage in the order shown. When opening fails, nothing is observed and window stays
    // null.
    bool OpenModeless(DialogModel& dialog) override {
        bool opened = ScriptedUi::OpenModeless(dialog);
        if (opened) {
            window = &dialog;
            token = dialog.GetForm().AddObserver([this](int id, Form::Change change) {
                if (id == progress_ctl::Stage && change == Form::Change::Text)
                    stages.push_back(window->GetForm().Text(progress_ctl::Stage));
            });
        }
        return opened;
    }
    // Acts only on the watched window: it reads the Count text the window showed last, then
    // removes the observer with the saved token and clears window, so no later form is watched.
    void CloseModeless(DialogModel& dialog) override {
        ScriptedUi::CloseModeless(dialog);
        if (&dialog == window) {
            finalCount = dialog.GetForm().Text(progress_ctl::Count);
            dialog.GetForm().RemoveObserver(token);
            window = nullptr;
        }
    }
    DialogModel* window = nullptr;
    int token = 0;
    std::vector<std::string> stages;
    std::string finalCount;
};

// Turns a plain record into its stored form with ScrambleLine and ends it with a newline, one
// record per line of the database file.
std::string Stored(const std::string& plain) {
    std::string stored;
    ScrambleLine(plain, stored);
    return stored + "\n";
}

// The name followed by 33 copies of "| ", e.g. "Plain Site| | ...| ".
std::string Record(const std::string& name) {
    std::string line = name;
    for (int i = 1; i <= 33; ++i) line += "| ";
    return line;
}

class SiteLoadStartupTest : public ::testing::Test {
protected:
    void WriteDatabase() {
        WriteWholeFile(dir.File("sites.enc"), Stored(Record("SE:Engine")) + Stored(Record("DR:Directory")) +
                                                  Stored(Record("Plain Site")));
        WriteWholeFile(dir.File("sysconfig.qvs"), "Quorvantix\n");
    }
    test::TempDir dir;
    WatchingUi ui;
    FakeClock clock;
    Application program{ui, clock};
};

TEST_F(SiteLoadStartupTest, LoadsUnderTheProgressWindowAndListsTheSites) {
    WriteDatabase();
    InitializeMainWindow(program, {dir.path(), {}});
    // The first line of sysconfig.qvs starts the caption and the count follows it; without that
    // file the caption starts with "NULL", as the last test shows.
    EXPECT_EQ(std::vector<std::string>{"CProgressDlg"}, ui.openedWindows);
    EXPECT_EQ(std::vector<std::string>{"CProgressDlg"}, ui.closedWindows);
    EXPECT_EQ((std::vector<std::string>{"Loading Available Search Engines...", "Updating DB Listing...."}),
              ui.stages);
    EXPECT_EQ("3 Sites", ui.finalCount);
    EXPECT_EQ(3, program.sites.Count());
    // The list shows the names sorted, with the "SE:" and "DR:" prefixes of the stored names gone.
    EXPECT_EQ((std::vector<std::string>{"Directory", "Engine", "Plain Site"}),
              program.MainForm().List(ctl::AvailableSites).Items());
    EXPECT_EQ("Quorvantix 3 Sites Processed and Available", program.MainForm().Caption());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SiteLoadStartupTest, GoesOnWithoutTheWindowWhenItCannotBeCreated) {
    WriteDatabase();
    // The window cannot be created: one Stop message, nothing closed, and loading still fills all
    // three sites.
    ui.failModeless = true;
    InitializeMainWindow(program, {dir.path(), {}});
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ("Could not create Initialization Dialog", ui.messages[0].text);
    EXPECT_EQ(MessageIcon::Stop, ui.messages[0].icon);
    EXPECT_TRUE(ui.closedWindows.empty());
    EXPECT_EQ(3, program.sites.Count());
    EXPECT_EQ(3, program.MainForm().List(ctl::AvailableSites).Count());
}

TEST_F(SiteLoadStartupTest, WithoutADatabaseTheProgramStartsEmptyAndSilent) {
    InitializeMainWindow(program, {dir.path(), {}});
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(0, program.sites.Count());
    EXPECT_EQ(0, program.MainForm().List(ctl::AvailableSites).Count());
    EXPECT_EQ("NULL 0 Sites Processed and Available", program.MainForm().Caption());
    EXPECT_EQ("READY", program.state.RunState);
}

}  // namespace
}  // namespace qv
