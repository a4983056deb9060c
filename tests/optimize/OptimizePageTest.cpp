// The page optimizer: where the mirrors go, what they hold, that none is
// ever replaced, and the toggle's states through the two dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ScriptedUi.h"
#include "TempDir.h"
#include "optimize/OptimizeDlgs.h"
#include "optimize/OptimizePage.h"
#include "platform/Paths.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"

namespace qv {
namespace {

using test::ReadFileOrEmpty;

// Each mirror number is two zero-padded digits placed before the last dot of the file name only. A
// name without a dot gets the number at its end, and a leading dot gets it in front.
TEST(MirrorPath, NumberGoesBeforeTheFileNamesLastDot) {
    struct Case {
        const char* source;
        int n;
        const char* mirror;
    } cases[] = {
        {"/site/index.htm", 1, "/site/index01.htm"},         {"/site/index.htm", 5, "/site/index05.htm"},
        {"/site/page.old.html", 2, "/site/page.old02.html"}, {"/site/index", 1, "/site/index01"},
        {"/my.site/index", 3, "/my.site/index03"},  // a folder's dot is left alone
        {"/my.site/.htaccess", 1, "/my.site/01.htaccess"},   {"index.htm", 4, "index04.htm"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.mirror, MirrorPath(c.source, c.n)) << c.source;
}

// The page mixes CRLF and bare LF and has no final line end. Every mirror is expected to have CRLF
// after each line, including a new one at the end.
TEST(WriteMirrors, EveryLineEndsWithCrLfAndNoMirrorIsReplaced) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.File("my.site"));
    const std::string page = dir.File("my.site/index");
    std::ofstream(page, std::ios::binary) << "<HTML>\r\n<BODY>Hi</BODY>\n</HTML>";
    std::ofstream(dir.File("my.site/index03"), std::ios::binary) << "mine";

    // Of mirrors 1 to 5, the existing index03 is skipped and not counted, which leaves four
    // written.
    EXPECT_EQ(4, WriteMirrors(page));
    for (int n : {1, 2, 4, 5})
        EXPECT_EQ("<HTML>\r\n<BODY>Hi</BODY>\r\n</HTML>\r\n", ReadFileOrEmpty(MirrorPath(page, n))) << n;
    EXPECT_EQ("mine", ReadFileOrEmpty(dir.File("my.site/index03")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("my01.site"))) << "nothing beside the folder";

    std::ofstream(page, std::ios::binary) << "changed\r\n";
    EXPECT_EQ(0, WriteMirrors(page)) << "a second run writes nothing";
    EXPECT_EQ("<HTML>\r\n<BODY>Hi</BODY>\r\n</HTML>\r\n", ReadFileOrEmpty(MirrorPath(page, 1)));
    // A source that does not exist gives zero mirrors.
    EXPECT_EQ(0, WriteMirrors(dir.File("absent.htm")));
}

class OptimizePageTest : public ::testing::Test {
protected:
    OptimizePageTest() : program(ui, clock) {}
    // The toggle state is set before OptimizePage runs, so the page sees the new state.
    void Click(bool down) {
        program.MainForm().SetChecked(ctl::Optimize, down);
        OptimizePage(program);
    }
    test::TempDir dir;
    test::ScriptedUi ui;
    FakeClock clock;
    Program program;
};

TEST_F(OptimizePageTest, TheToggleThroughTheDialogs) {
    const std::string page = dir.File("index.htm");
    std::ofstream(page, std::ios::binary) << "<HTML></HTML>\n";
    Form& form = program.MainForm();

    // Released: nothing at all.
    Click(false);
    EXPECT_TRUE(ui.modalKinds.empty());

    // "No": the toggle comes up again and no page is asked for.
    ui.QueueDialog([](DialogModel& d) {
        EXPECT_EQ("Optimization Warning", d.GetForm().Caption());
        EXPECT_EQ(kOptimizeWarning, d.GetForm().Text(optimize_ctl::WarningText));
        // IDCANCEL stands for the "No" answer to the warning.
        return IDCANCEL;
    });
    Click(true);
    EXPECT_FALSE(form.Checked(ctl::Optimize));
    EXPECT_TRUE(ui.fileRequests.empty());

    // "Yes", then the file dialog cancelled: the toggle stays down.
    ui.QueueDialog([](DialogModel&) { return IDOK; });
    // nullopt stands for a cancelled file dialog.
    ui.QueueFile(std::nullopt);
    Click(true);
    EXPECT_TRUE(form.Checked(ctl::Optimize));
    ASSERT_EQ(1u, ui.fileRequests.size());
    EXPECT_EQ(kHtmlPageFilter, ui.fileRequests[0].filter);
    EXPECT_EQ("", ui.fileRequests[0].defaultExtension);

    // A file that is not there.
    ui.QueueDialog([](DialogModel&) { return IDOK; });
    ui.QueueFile(dir.File("gone.htm"));
    Click(true);
    ASSERT_EQ(1u, ui.messages.size());
    // A file that does not exist is reported through a message, with the path in the text.
    EXPECT_EQ("Couldn't Find " + dir.File("gone.htm") + ". Aborting", ui.messages[0].text);

    // The page: five mirrors and the done dialog, twice; the toggle stays down.
    for (int round = 0; round < 2; ++round) {
        ui.modalKinds.clear();
        ui.QueueDialog([](DialogModel&) { return IDOK; });
        ui.QueueFile(page);
        Click(true);
        EXPECT_EQ((std::vector<std::string>{"COptimizeWarningDlg", "COptimizeDoneDlg"}), ui.modalKinds);
        EXPECT_TRUE(form.Checked(ctl::Optimize));
    }
    // The content comes from the page's bare-LF line, converted to CRLF. No sixth mirror exists,
    // so each run stops at five.
    for (int n = 1; n <= 5; ++n) EXPECT_EQ("<HTML></HTML>\r\n", ReadFileOrEmpty(MirrorPath(page, n)));
    EXPECT_FALSE(FileExists(MirrorPath(page, 6)));
    // The done dialog is built directly to check its caption and text, which the scripted run does
    // not inspect.
    COptimizeDoneDlg done;
    EXPECT_EQ("Optimization Done", done.GetForm().Caption());
    EXPECT_EQ(kOptimizeDone, done.GetForm().Text(optimize_ctl::DoneText));
}

}  // namespace
}  // namespace qv
