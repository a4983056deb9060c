/*
 * Tests moving sites between the main window's available and chosen lists, and the category-sites
 * list that follows the chosen list. The fixture adds parsed records straight to program.sites and
 * calls RefreshSiteList to fill the lists. Helpers select entries by name through FindEntry. Most
 * tests call AddSelectedSites, AddAllSites, RemoveSelectedSites, RemoveAllSites and
 * RefreshSiteList directly, and the last one goes through the window's double-click and command
 * handlers. ui.messages records message boxes, and ui.onPump lets a test change lists while a call
 * is pumping.
 */
#include <gtest/gtest.h>

#include "ScriptedUi.h"
#include "SiteDbFixtures.h"
#include "TempDir.h"
#include "app/Application.h"
#include "sitedb/SiteParser.h"
#include "sitedb/SiteSelection.h"

namespace qv {
namespace {

using test::PlainLine;

class SiteSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramPaths(program.state, dir.path());
        EnsureDirectory(program.state.LogsDir);
        // The caption that refresh writes begins with Branding[0], as the caption checks further
        // down show.
        program.state.Branding[0] = "Quorvantix";
    }
    // Records straight into SiteList, then the lists as the start-up fills them.
    void Sites(const std::vector<std::string>& lines) {
        for (const auto& line : lines) program.sites.Add(ParseSiteLine(line));
        RefreshSiteList(program);
    }
    void Select(ListBox& list, std::initializer_list<const char*> names) {
        for (const char* n : names) list.SetSelected(FindEntry(list, n), true);
    }
    ListBox& Available() { return form.List(ctl::AvailableSites); }
    ListBox& Chosen() { return form.List(ctl::ChosenSites); }
    ListBox& CategorySites() { return form.List(ctl::CategorySites); }

    test::TempDir dir;
    test::ScriptedUi ui;
    FakeClock clock;
    Application program{ui, clock};
    // Bound after program in declaration order, so MainForm is called on a constructed
    // Application.
    Form& form = program.MainForm();
};

// Inclusive on both ends: ("SE:S", 10, 30) gives 21 names.
std::vector<std::string> Names(const char* prefix, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(std::string(prefix) + std::to_string(i));
    return out;
}

TEST_F(SiteSelectionTest, AddSelectedMovesExactlyThePickedEntries) {
    std::vector<std::string> lines;
    for (const auto& n : Names("SE:Site ", 0, 9)) lines.push_back(PlainLine(n));
    Sites(lines);
    ASSERT_EQ(10, Available().Count());
    // Positions are 0-based, so "Site 1", "Site 4" and "Site 5" move, in list order. After the
    // move no entry is left selected and no message is shown.
    for (int pos : {1, 4, 5}) Available().SetSelected(pos, true);
    AddSelectedSites(program);
    EXPECT_EQ((std::vector<std::string>{"Site 1", "Site 4", "Site 5"}), Chosen().Items());
    EXPECT_EQ(
        (std::vector<std::string>{"Site 0", "Site 2", "Site 3", "Site 6", "Site 7", "Site 8", "Site 9"}),
        Available().Items());
    EXPECT_EQ(0, Available().SelectedCount());
    EXPECT_TRUE(ui.messages.empty());
}

// With nothing selected, each call shows its own message and leaves both lists alone: an
// Exclamation icon for add and a Stop icon for remove.
TEST_F(SiteSelectionTest, NothingSelectedGivesTheMessagesAndChangesNothing) {
    Sites({PlainLine("SE:Only One")});
    AddSelectedSites(program);
    RemoveSelectedSites(program);
    ASSERT_EQ(2u, ui.messages.size());
    EXPECT_EQ("No Sites Selected to add.", ui.messages[0].text);
    EXPECT_EQ(MessageIcon::Exclamation, ui.messages[0].icon);
    EXPECT_EQ("No Sites Selected to remove.", ui.messages[1].text);
    EXPECT_EQ(MessageIcon::Stop, ui.messages[1].icon);
    EXPECT_EQ(1, Available().Count());
    EXPECT_EQ(0, Chosen().Count());
}

TEST_F(SiteSelectionTest, AddAllLeavesTheOnlySitesAndThenSaysSo) {
    // Add-all skips any name containing "ONLY" in capitals, but "Only Lower" still moves. Once
    // only such sites remain, a second call shows the Specific Submission message instead.
    Sites({PlainLine("SE:Engine"), PlainLine("WN:News ONLY"), PlainLine("Guestbook"),
           PlainLine("DR:Only Lower")});
    AddAllSites(program);
    EXPECT_EQ(std::vector<std::string>{"News ONLY"}, Available().Items());
    EXPECT_EQ((std::vector<std::string>{"Engine", "Guestbook", "Only Lower"}), Chosen().Items());
    EXPECT_TRUE(ui.messages.empty());

    AddAllSites(program);
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ(
        "No more sites can be MASS selected.\r\nThe sites that remain have all asked to be flagged as "
        "'specific' "
        "information sites (by using the ONLY flag).\r\nThese sites must be individually selected and added "
        "if "
        "you wish to use them.",
        ui.messages[0].text);
    EXPECT_EQ("Specific Submission Dialog", ui.messages[0].caption);
    EXPECT_EQ(std::vector<std::string>{"News ONLY"}, Available().Items());
}

// An ONLY site that is selected moves with add-all.
TEST_F(SiteSelectionTest, AddAllKeepsAnOnlySiteThePersonSelected) {
    Sites({PlainLine("SE:Engine"), PlainLine("WN:News ONLY")});
    Select(Available(), {"News ONLY"});
    AddAllSites(program);
    EXPECT_EQ(0, Available().Count());
    EXPECT_EQ((std::vector<std::string>{"Engine", "News ONLY"}), Chosen().Items());
}

TEST_F(SiteSelectionTest, CategorySitesFollowTheChosenList) {
    // After add-all, only Many enters the category list; it is the record with two categories
    // before NULL. Single, with one, and None Listed, with none, do not.
    Sites({
        PlainLine("DR:Many", {}, {"cat", "Arts", "Business", "NULL"}),
        PlainLine("DR:Single", {}, {"cat", "Arts", "NULL"}),
        PlainLine("DR:None Listed", {}, {"cat", "NULL"}),
        PlainLine("SE:Plain"),
    });
    AddAllSites(program);
    EXPECT_EQ(std::vector<std::string>{"Many"}, CategorySites().Items());

    form.List(ctl::Categories).Add("Arts");
    form.List(ctl::Categories).Add("Business");
    // Every record is marked Selected first, so the checks below show that removing Many clears
    // the mark on Many alone.
    for (auto& r : program.sites) r->Selected = 1;
    Select(Chosen(), {"Many"});
    // Removing Many also empties the category-sites list and the Categories list, and returns Many
    // to Available while the other three stay chosen.
    RemoveSelectedSites(program);
    EXPECT_EQ(0, CategorySites().Count());
    EXPECT_EQ(0, form.List(ctl::Categories).Count());
    EXPECT_EQ(0, program.sites.Find("Many")->Selected);
    EXPECT_EQ(1, program.sites.Find("Plain")->Selected);
    EXPECT_EQ(std::vector<std::string>{"Many"}, Available().Items());
}

TEST_F(SiteSelectionTest, AddingTwiceDoesNotRepeatACategorySite) {
    Sites({PlainLine("DR:Many", {}, {"cat", "Arts", "Business", "NULL"})});
    Select(Available(), {"Many"});
    AddSelectedSites(program);
    // Back to the available list without the category list noticing.
    Chosen().Clear();
    Available().Add("Many");
    Select(Available(), {"Many"});
    AddSelectedSites(program);
    EXPECT_EQ(std::vector<std::string>{"Many"}, CategorySites().Items());
}

// "Atlas Search" goes back first. Then "Atlas" must still return, although "Atlas Search" in
// Available begins with it, so a prefix match would wrongly take Atlas as already there.
TEST_F(SiteSelectionTest, RemovedNameReturnsEvenWhenALongerNameBeginsWithIt) {
    Sites({PlainLine("SE:Atlas", {}, {"c", "A", "B", "NULL"}),
           PlainLine("SE:Atlas Search", {}, {"c", "A", "B", "NULL"})});
    Select(Available(), {"Atlas", "Atlas Search"});
    AddSelectedSites(program);
    ASSERT_EQ((std::vector<std::string>{"Atlas", "Atlas Search"}), CategorySites().Items());
    Select(Chosen(), {"Atlas Search"});
    RemoveSelectedSites(program);
    Select(Chosen(), {"Atlas"});
    RemoveSelectedSites(program);
    EXPECT_EQ((std::vector<std::string>{"Atlas", "Atlas Search"}), Available().Items());
    EXPECT_EQ(0, CategorySites().Count());
}

// All 21 sites, S10 to S30, have no ONLY flag, so add-all moves every one and remove-all brings
// every one back.
TEST_F(SiteSelectionTest, RemoveAllEmptiesTheChosenList) {
    std::vector<std::string> lines;
    for (const auto& n : Names("SE:S", 10, 30)) lines.push_back(PlainLine(n));
    Sites(lines);
    AddAllSites(program);
    ASSERT_EQ(21, Chosen().Count());
    RemoveAllSites(program);
    EXPECT_EQ(0, Chosen().Count());
    EXPECT_EQ(21, Available().Count());
}

TEST_F(SiteSelectionTest, AnEntryMovedWhileMessagesArePumpedIsNotMovedTwice) {
    std::vector<std::string> lines;
    for (const auto& n : Names("SE:Site ", 0, 5)) lines.push_back(PlainLine(n));
    Sites(lines);
    for (int pos : {0, 2, 4}) Available().SetSelected(pos, true);
    // While the first move pumps, something else takes "Site 2" away.
    bool once = false;
    // Only the first pump acts: it moves "Site 2" by hand while the move of "Site 0" is under way.
    // The call must then skip "Site 2" rather than add it twice.
    ui.onPump = [&] {
        if (once) return;
        once = true;
        Available().Delete(FindEntry(Available(), "Site 2"));
        Chosen().Add("Site 2");
    };
    AddSelectedSites(program);
    EXPECT_EQ((std::vector<std::string>{"Site 0", "Site 2", "Site 4"}), Chosen().Items());
    EXPECT_EQ((std::vector<std::string>{"Site 1", "Site 3", "Site 5"}), Available().Items());
}

// Refreshing with the filter set to SE empties the chosen list, including News, lists Engine and
// the untyped DF record, and puts the count of 2 in the caption.
TEST_F(SiteSelectionTest, RefreshFollowsTheTypeFilterAndEmptiesTheChosenList) {
    Sites({PlainLine("SE:Engine"), PlainLine("DR:Directory"), PlainLine("WN:News"), PlainLine("Untyped")});
    Select(Available(), {"News"});
    AddSelectedSites(program);
    program.state.Global.SiteTypes = "SE";
    RefreshSiteList(program);
    EXPECT_EQ((std::vector<std::string>{"Engine", "Untyped"}), Available().Items());
    EXPECT_EQ(0, Chosen().Count());
    EXPECT_EQ("Quorvantix 2 Sites Processed and Available", form.Caption());
}

// Exactly one pump happens during this refresh, while the temporary caption is showing; the final
// caption replaces it.
TEST_F(SiteSelectionTest, RefreshShowsItsProgressInTheCaption) {
    Sites({PlainLine("SE:Engine")});
    std::vector<std::string> captions;
    ui.onPump = [&] { captions.push_back(form.Caption()); };
    RefreshSiteList(program);
    ASSERT_EQ(1u, captions.size());
    EXPECT_EQ("Refreshing Site List", captions[0]);
    EXPECT_EQ("Quorvantix 1 Sites Processed and Available", form.Caption());
}

// Each refresh appends one CR LF-ended line with the filter when FullLog is on.
TEST_F(SiteSelectionTest, FullLogWritesOneSiteTypesLinePerRefresh) {
    program.state.FullLog = 1;
    program.state.Global.SiteTypes = "SE WN";
    RefreshSiteList(program);
    RefreshSiteList(program);
    EXPECT_EQ("Global.SiteTypes = SE WN\r\nGlobal.SiteTypes = SE WN\r\n",
              test::ReadFileOrEmpty(program.state.DebugLogPath));
}

TEST_F(SiteSelectionTest, DoubleClicksAndButtonsOfTheSitesPage) {
    Sites({PlainLine("SE:One"), PlainLine("SE:Two"), PlainLine("SE:Three ONLY")});
    CMainWindowDlg& window = program.mainWindow;
    Select(Available(), {"Two"});
    // A double-click on the available list adds the selected site. The AddAll command then skips
    // "Three ONLY", a double-click on the chosen list removes "One", and AddSelected can still add
    // an ONLY site by hand. None of these ends the window.
    window.OnDoubleClick(ctl::AvailableSites);
    EXPECT_EQ(std::vector<std::string>{"Two"}, Chosen().Items());
    window.OnCommand(ctl::AddAll);
    EXPECT_EQ((std::vector<std::string>{"One", "Two"}), Chosen().Items());
    Select(Chosen(), {"One"});
    window.OnDoubleClick(ctl::ChosenSites);
    EXPECT_EQ(std::vector<std::string>{"Two"}, Chosen().Items());
    Select(Available(), {"Three ONLY"});
    window.OnCommand(ctl::AddSelected);
    EXPECT_EQ((std::vector<std::string>{"Three ONLY", "Two"}), Chosen().Items());
    Select(Chosen(), {"Two"});
    window.OnCommand(ctl::RemoveSelected);
    EXPECT_EQ(std::vector<std::string>{"Three ONLY"}, Chosen().Items());
    window.OnCommand(ctl::RemoveAll);
    EXPECT_EQ(0, Chosen().Count());
    EXPECT_EQ(3, Available().Count());
    EXPECT_FALSE(window.Ended());
}

}  // namespace
}  // namespace qv
