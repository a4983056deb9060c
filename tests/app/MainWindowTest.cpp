/*
 * Tests the main window built by Application: its fixed texts, the message catalogue that relabels
 * controls and names the page tabs, page switching, the branding file, start-up initialisation and
 * the help button of the category chooser. WriteLines makes catalogue files of numbered lines, so
 * a control's text shows which catalogue line reached it. VisiblePageControls gathers the visible
 * controls tied to a page, so a test can compare a whole page as a set of ids.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "ScriptedUi.h"
#include "TempDir.h"
#include "app/Application.h"
#include "app/Branding.h"
#include "app/HelpText.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "platform/Paths.h"
#include "submit/CategoryMatchDlg.h"
#include "submit/SmartMatch.h"

namespace qv {
namespace {

void WriteLines(const std::string& path, int count) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= count; ++i) out << "line " << i << "\r\n";
}

// Controls whose page is negative are skipped, so only page-specific ids are compared.
std::set<int> VisiblePageControls(const Form& form) {
    std::set<int> ids;
    for (const ControlInfo& c : MainWindowControls())
        if (c.page >= 0 && form.Visible(c.id)) ids.insert(c.id);
    return ids;
}

class MainWindowTest : public ::testing::Test {
protected:
    test::ScriptedUi ui;
    FakeClock clock;
    Application program{ui, clock};
    // Binds into program, so program must be declared first.
    Form& form = program.MainForm();
    test::TempDir dir;
};

TEST_F(MainWindowTest, StartsWithTemplateTextsCaptionAndOnlyTheWelcomePage) {
    EXPECT_EQ("Quorvantix for Windows", form.Caption());
    EXPECT_EQ("Build + GO!", form.Text(ctl::BuildAndGo));
    EXPECT_EQ("   Add Selected", form.Text(ctl::AddSelected));
    EXPECT_EQ(0, form.List(ctl::Tabs).Count());
    // Before any catalogue is loaded, only the welcome page's ids show and no tabs exist.
    EXPECT_EQ((std::set<int>{1028, 1030, 1031, 1033, 1034, 1036}), VisiblePageControls(form));
    EXPECT_TRUE(form.List(ctl::AvailableSites).MultiSelect());
    EXPECT_TRUE(form.List(ctl::ChosenSites).MultiSelect());
}

TEST_F(MainWindowTest, FullCatalogueSetsLabelsAndSevenPages) {
    WriteLines(dir.File("messages.cat"), 52);
    ASSERT_TRUE(LoadMessageCatalogue(form, dir.File("messages.cat")));
    EXPECT_EQ("line 1", form.Text(1005));
    EXPECT_EQ("line 38", form.Text(ctl::BuildAndGo));
    EXPECT_EQ("line 45", form.Text(ctl::BatchSubmission));
    ListBox& tabs = form.List(ctl::Tabs);
    ASSERT_EQ(7, tabs.Count());
    EXPECT_EQ("line 46", tabs.Text(0));
    EXPECT_EQ("line 52", tabs.Text(6));
}

TEST_F(MainWindowTest, ShortCatalogueGivesPagesWithEmptyCaptions) {
    WriteLines(dir.File("messages.cat"), 45);
    ASSERT_TRUE(LoadMessageCatalogue(form, dir.File("messages.cat")));
    EXPECT_EQ("line 44", form.Text(ctl::DeepSubmission));
    ListBox& tabs = form.List(ctl::Tabs);
    ASSERT_EQ(7, tabs.Count());
    for (int i = 0; i < 7; ++i) EXPECT_EQ("", tabs.Text(i));
}

TEST_F(MainWindowTest, IgnoredCatalogueLinesChangeNothing) {
    WriteLines(dir.File("messages.cat"), 52);
    LoadMessageCatalogue(form, dir.File("messages.cat"));
    for (const ControlInfo& c : MainWindowControls()) {
        // None of these catalogue lines may reach any control.
        for (int ignored : {5, 6, 7, 25, 28, 39, 42})
            EXPECT_NE("line " + std::to_string(ignored), form.Text(c.id)) << c.id;
    }
}

TEST_F(MainWindowTest, NoCatalogueCreatesNoPage) {
    // With no file the load returns false, no tabs are made and the built-in texts stay.
    EXPECT_FALSE(LoadMessageCatalogue(form, dir.File("missing.cat")));
    EXPECT_EQ(0, form.List(ctl::Tabs).Count());
    EXPECT_EQ("Add All", form.Text(ctl::AddAll));
}

TEST_F(MainWindowTest, PageChangeShowsExactlyThatPage) {
    WriteLines(dir.File("messages.cat"), 52);
    LoadMessageCatalogue(form, dir.File("messages.cat"));
    // Page 4 shows only its own controls, keeps controls that belong to no page, such as Exit, and
    // selects tab 4.
    program.mainWindow.OnPageChange(4);
    EXPECT_EQ((std::set<int>{1100, 1112, 1180, 1108, 1105, 1110}), VisiblePageControls(form));
    EXPECT_FALSE(form.Visible(ctl::Url));
    EXPECT_TRUE(form.Visible(ctl::Exit));
    EXPECT_EQ(4, form.List(ctl::Tabs).CurrentSelection());
    program.mainWindow.OnPageChange(6);
    EXPECT_EQ((std::set<int>{1174, 1175, 1164, 1166}), VisiblePageControls(form));
}

TEST_F(MainWindowTest, BrandingFileAndAdultFlag) {
    ProgramState& s = program.state;
    // A missing branding file reads as 0 and leaves the entries as "NULL".
    EXPECT_EQ(0, ReadBranding(s, dir.File("sysconfig.qvs")));
    EXPECT_EQ("NULL", s.Branding[0]);
    struct Case {
        const char* line3;
        int adult;
    } cases[] = {{"Darnop Media Group", 1}, {"darnop media", 0}, {"Darno", 0}};
    for (const auto& c : cases) {
        std::ofstream(dir.File("sysconfig.qvs"), std::ios::binary)
            << "Vendor\r\nText\r\n"
            << c.line3 << "\r\nsales\r\ninfo\r\nmail.example.net\r\n";
        EXPECT_EQ(1, ReadBranding(s, dir.File("sysconfig.qvs")));
        EXPECT_EQ(c.adult, s.AdultSitesOnly) << c.line3;
        EXPECT_EQ("Vendor", s.Branding[0]);
        EXPECT_EQ("mail.example.net", s.Global.SmtpServer);
        // The file has six lines, so the seventh entry keeps "NULL".
        EXPECT_EQ("NULL", s.Branding[6]);
    }
}

TEST_F(MainWindowTest, InitializationFillsTheWelcomePageAndSetsReady) {
    WriteLines(dir.File("messages.cat"), 52);
    std::ofstream(dir.File("sysconfig.qvs"), std::ios::binary) << "Vendor\r\nLine two\r\nLine three\r\n";
    EnsureDirectory(dir.File("LOGS"));
    // A leftover debug log that initialisation is expected to delete.
    std::ofstream(dir.File("LOGS/DEBUG.WRI")) << "old";
    InitializeMainWindow(program, {dir.path(), {}});
    // The product line joins the first branding line with the program version, and it is set in
    // bold at weight 700.
    EXPECT_EQ("Vendor 1.93.B", form.Text(ctl::ProductLine));
    EXPECT_EQ("October 10, 1999", form.Text(ctl::ProgramDateText));
    EXPECT_EQ("Line two", form.Text(ctl::BrandingLine2));
    EXPECT_EQ("Line three", form.Text(ctl::BrandingLine3));
    ASSERT_NE(nullptr, form.Font(ctl::ProductLine));
    EXPECT_EQ(700, form.Font(ctl::ProductLine)->weight);
    EXPECT_EQ("http://", form.Text(ctl::Url));
    EXPECT_EQ("READY", form.Text(ctl::Status));
    EXPECT_EQ("READY", program.state.RunState);
    EXPECT_EQ(2, form.List(ctl::BrowserList).Count());
    EXPECT_EQ("Internet Explorer", form.List(ctl::BrowserList).Text(0));
    EXPECT_TRUE(DirectoryExists(dir.File("ERRORS")));
    EXPECT_FALSE(FileExists(dir.File("LOGS/DEBUG.WRI")));
    EXPECT_EQ(dir.path(), program.state.ProgramDir);
}

TEST_F(MainWindowTest, HelpInTheCategoryChooserOpensTheGuideAtItsSection) {
    auto record = std::make_unique<SiteRecord>();
    record->Fields[field::Name] = "Big Directory";
    record->Complex = 1;
    record->Categories = {"cat", "Business", "Pets", "NULL"};
    SiteRecord& site = *record;
    program.sites.Add(std::move(record));
    // Help must leave the chooser open, and Remove Site then ends it with that outcome.
    ui.QueueDialog([](DialogModel& d) {
        d.OnCommand(cmc::Help);
        EXPECT_FALSE(d.Ended());
        d.OnCommand(cmc::RemoveSite);
        return IDCANCEL;
    });
    EXPECT_EQ(CategoryOutcome::RemoveSite, ChooseCategory(program, site));
    ASSERT_EQ(std::vector<std::string>{"CHelpDlg"}, ui.openedWindows);
    ASSERT_NE(nullptr, ui.lastOpened);
    EXPECT_EQ(kCategoriesHelpSection, ui.lastOpened->GetForm().Text(help_ctl::Section));

    // The guide has that section, and it explains the chooser's buttons.
    const std::string& guide = UserGuideText();
    // Each section starts with a "## " heading line. The text runs to the next heading, or to the
    // end of the guide when find gives npos, since substr clamps the length.
    const size_t section = guide.find(std::string("\n## ") + kCategoriesHelpSection + "\n");
    ASSERT_NE(std::string::npos, section);
    const std::string text = guide.substr(section, guide.find("\n## ", section + 1) - section);
    for (const char* button : {"HELP!", "Remove Site", "Cancel Submission"})
        EXPECT_NE(std::string::npos, text.find(button)) << button;
    CloseHelpWindow(ui);
}

}  // namespace
}  // namespace qv
