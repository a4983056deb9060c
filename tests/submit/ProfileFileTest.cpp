/*
 * Round-trips the profile file that SaveProfile writes and LoadProfile reads, with file dialogs
 * and messages going through a scripted Ui. A profile holds, in order: a header line that may
 * carry the SMTP server after ":SMTP:", 31 field lines ending in the sixteen keywords, and three
 * flag lines (adult, smart, deep). Then come the chosen site names, a category line after each
 * site with categories, and DATAEND. Saving clears each site's Selected flag. Loading fills the
 * form, moves named sites between the available and chosen lists, and restores picked categories.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ScriptedUi.h"
#include "TempDir.h"
#include "platform/Paths.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"
#include "submit/ProfileFile.h"
#include "submit/SmartMatch.h"

namespace qv {
namespace {

using test::ReadFileOrEmpty;

// Each test starts with three listed sites: one without categories, one with two choices and one
// with a single choice. The SMTP server equals Branding[5], which gives the plain header.
class ProfileFileTest : public ::testing::Test {
protected:
    ProfileFileTest() {
        program.state.Branding[5] = "mail.vendor.example";
        program.state.Global.SmtpServer = "mail.vendor.example";
        AddSite("SE Plain", false);
        AddSite("DR Picky", true, {"cat", "Business", "Arts", "NULL"});
        AddSite("WN One Choice", true, {"cat", "Only", "NULL"});
    }

    // Adds the record and puts its name on the available list. A record added to program.sites
    // without this stays off both lists, as Atlas does later.
    void AddSite(const std::string& name, bool complex, std::vector<std::string> categories = {}) {
        auto site = std::make_unique<SiteRecord>();
        site->Fields.fill(" ");
        site->Fields[0] = name;
        site->Complex = complex ? 1 : 0;
        site->Categories = categories;
        program.sites.Add(std::move(site));
        form.List(ctl::AvailableSites).Add(name);
    }

    void FillProfile() {
        form.SetText(ctl::Url, "http://www.shop.example/");
        form.SetText(ctl::Title, "The Shop");
        form.SetText(ctl::Description, "First line.\r\nSecond \\ line.");
        form.SetText(ctl::LastName, "Smith");
        form.SetText(ctl::FirstName, "Ann");
        form.SetText(ctl::Street2, "Suite 4");
        for (int i = 0; i < 16; ++i)
            form.SetText(ctl::Keywords[static_cast<size_t>(i)], "kw" + std::to_string(i + 1));
        form.SetChecked(ctl::Adult, true);
    }

    // Queues the file for the save dialog and passes "NULL" as the path, which makes SaveProfile
    // ask for a file and report success. A named path does neither, as the failure-profile test
    // shows.
    std::string Save() {
        std::string path = dir.File("p.qv2");
        ui.QueueFile(path);
        SaveProfile(program, "NULL");
        return path;
    }

    // Answers the open dialog with the path. LoadProfile returns 1 when the file is read and 0
    // otherwise.
    int Load(const std::string& path) {
        ui.QueueFile(path);
        return LoadProfile(program);
    }

    test::TempDir dir;
    test::ScriptedUi ui;
    FakeClock clock;
    Program program{ui, clock};
    Form& form = program.MainForm();
};

TEST_F(ProfileFileTest, SavesTheLinesInOrder) {
    FillProfile();
    program.sites[0].Selected = 1;
    program.sites[1].Selected = 1;
    program.sites[1].PickedCategory = "";
    std::string path = Save();
    std::string text = ReadFileOrEmpty(path);
    std::string expected =
        "[Quorvantix Release Profile Storage]\r\nhttp://www.shop.example/\r\nThe Shop\r\n"
        "First line. Second \\ line.\r\nSmith\r\nAnn\r\n\r\n\r\n\r\nSuite 4\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
    // The sixteen keywords close the 31 field lines. ADULT comes from the checked box, SAFE and
    // SHALLOW from the unchecked smart and deep boxes. Only the two selected sites follow, and the
    // unselected third is absent.
    for (int i = 1; i <= 16; ++i) expected += "kw" + std::to_string(i) + "\r\n";
    expected += "ADULT\r\nSAFE\r\nSHALLOW\r\nSE Plain\r\nDR Picky\r\nNULL\r\nDATAEND\r\n";
    EXPECT_EQ(expected, text);
    // Saving leaves the site unselected.
    EXPECT_EQ(0, program.sites[0].Selected);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ("File " + path + " opened and written successfully!", ui.messages.back().text);
    // The save dialog asks before overwriting and defaults to the qv2 extension.
    EXPECT_TRUE(ui.fileRequests.back().overwritePrompt);
    EXPECT_EQ("qv2", ui.fileRequests.back().defaultExtension);
}

// A changed SMTP server, deep submission with page types, and a picked category all survive a
// save, a clear and a load.
TEST_F(ProfileFileTest, RoundTripRestoresFieldsSitesAndCategories) {
    FillProfile();
    program.state.Global.SmtpServer = "127.0.0.1:2525";
    form.SetChecked(ctl::DeepSubmission, true);
    program.state.Global.PageTypes = "HTM* PHP3";
    program.sites[1].Selected = 1;
    program.sites[1].PickedCategory = "Arts";
    program.sites[2].Selected = 1;
    std::string path = Save();
    EXPECT_NE(std::string::npos, ReadFileOrEmpty(path).find("Storage]:SMTP:127.0.0.1:2525\r\n"));

    // Clears the fields and overwrites the server, page types and pick, so the asserts below can
    // pass only if the load restores them.
    ClearProfileFields(program);
    program.state.Global.SmtpServer = "other";
    program.state.Global.PageTypes = kDefaultPageTypes;
    program.sites[1].PickedCategory = "NULL";
    ASSERT_EQ(1, Load(path));
    EXPECT_EQ("127.0.0.1:2525", program.state.Global.SmtpServer);
    EXPECT_EQ("First line. Second \\ line.", form.Text(ctl::Description));
    EXPECT_EQ("Suite 4", form.Text(ctl::Street2));
    EXPECT_EQ("kw16", form.Text(ctl::Keywords[15]));
    EXPECT_TRUE(form.Checked(ctl::Adult));
    // Unchecked, as the SAFE flag line was saved.
    EXPECT_FALSE(form.Checked(ctl::SmartMatch));
    EXPECT_TRUE(form.Checked(ctl::DeepSubmission));
    EXPECT_EQ("HTM* PHP3", program.state.Global.PageTypes);
    EXPECT_EQ((std::vector<std::string>{"DR Picky", "WN One Choice"}), form.List(ctl::ChosenSites).Items());
    EXPECT_EQ((std::vector<std::string>{"SE Plain"}), form.List(ctl::AvailableSites).Items());
    // Only the site with a real choice of categories goes to the category list.
    EXPECT_EQ((std::vector<std::string>{"DR Picky"}), form.List(ctl::CategorySites).Items());
    EXPECT_EQ("Arts", program.sites[1].PickedCategory);
    EXPECT_EQ(1, program.sites[1].Selected);
    EXPECT_EQ(0, program.sites[0].Selected);
    EXPECT_EQ("File " + path + " opened and read successfully!", ui.messages.back().text);

    // Saving again gives the same page-type line: nothing piles up in front.
    program.sites[1].Selected = 1;
    program.sites[2].Selected = 1;
    std::string again = Save();
    EXPECT_NE(std::string::npos, ReadFileOrEmpty(again).find("\r\nDEEP::HTM* PHP3\r\n"));
}

// Three header and deep-line forms. A plain header leaves the server at the fixture's value.
// SHALLOW leaves the page types alone ("KEEP"), while DEEP alone sets kDefaultPageTypes. "DEEP::"
// sets the page types to the text after it.
TEST_F(ProfileFileTest, HeaderAndDeepLineForms) {
    struct Case {
        std::string header, deepLine, smtp, pageTypes;
        bool deep;
    } cases[] = {
        {"[Quorvantix Release Profile Storage]", "SHALLOW", "mail.vendor.example", "KEEP", false},
        {"[Quorvantix Release Profile Storage]:SMTP:smtp.isp.example", "DEEP", "smtp.isp.example",
         kDefaultPageTypes, true},
        {"[Quorvantix Release Profile Storage]:SMTP:h:25", "DEEP::ASP CFM", "h:25", "ASP CFM", true},
    };
    for (const auto& c : cases) {
        std::string path = dir.File("h.qv2");
        std::string text = c.header + "\r\n";
        // There are 31 empty field lines, then the flags. The first two flag lines end in a bare
        // LF, which the loader accepts. SMART checks SmartMatch in every case.
        for (int i = 0; i < 31; ++i) text += "\r\n";
        text += "SAFE\nSMART\n" + c.deepLine + "\r\nDATAEND\r\n";
        std::ofstream(path, std::ios::binary) << text;
        program.state.Global.PageTypes = "KEEP";
        ASSERT_EQ(1, Load(path));
        EXPECT_EQ(c.smtp, program.state.Global.SmtpServer) << c.header;
        EXPECT_EQ(c.pageTypes, program.state.Global.PageTypes) << c.deepLine;
        EXPECT_EQ(c.deep, form.Checked(ctl::DeepSubmission));
        EXPECT_TRUE(form.Checked(ctl::SmartMatch));
    }
}

// "Gone Site" matches no record and is skipped without a message. The "   " line after DR Picky is
// its category line and leaves the pick at "NULL". The chosen list comes out in name order, not
// file order.
TEST_F(ProfileFileTest, MissingAndDuplicateSitesAreSkippedQuietly) {
    std::string path = dir.File("m.qv2");
    std::string text = "[Quorvantix Release Profile Storage]\r\n";
    for (int i = 0; i < 31; ++i) text += "x\r\n";
    text += "SAFE\r\nSAFE\r\nSHALLOW\r\nGone Site\r\nSE Plain\r\nDR Picky\r\n   \r\nDATAEND\r\n";
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(1, Load(path));
    EXPECT_EQ((std::vector<std::string>{"DR Picky", "SE Plain"}), form.List(ctl::ChosenSites).Items());
    EXPECT_EQ("NULL", program.sites[1].PickedCategory);
    EXPECT_EQ(1u, ui.messages.size());  // only the success message
}

// The site lines of a profile, after the fields and the three flags.
std::string ProfileWithSites(const std::vector<std::string>& siteLines) {
    // The profile has 31 "x" field lines and the flags SAFE, SAFE, SHALLOW, then the given site
    // lines and DATAEND.
    std::string text = "[Quorvantix Release Profile Storage]\r\n";
    for (int i = 0; i < 31; ++i) text += "x\r\n";
    text += "SAFE\r\nSAFE\r\nSHALLOW\r\n";
    for (const std::string& line : siteLines) text += line + "\r\n";
    return text + "DATAEND\r\n";
}

// Names must match exactly: "Net" does not take "Net Finder", and "Atlas Search" does not stand
// for "Atlas". Repeated lines add a site once. "XX Unended" has categories with no "NULL" end
// marker.
TEST_F(ProfileFileTest, SiteLinesMatchExactNamesOnly) {
    // "Atlas" is left out of the lists by the type filter; "Net" and "Net
    // Finder", "Atlas Search" are listed.
    auto atlas = std::make_unique<SiteRecord>();
    atlas->Fields.fill(" ");
    atlas->Fields[0] = "Atlas";
    atlas->Complex = 1;
    atlas->Categories = {"cat", "Business", "Arts", "NULL"};
    program.sites.Add(std::move(atlas));
    AddSite("Atlas Search", false);
    AddSite("Net", false);
    AddSite("Net Finder", false);
    AddSite("XX Unended", true, {"cat", "Only"});

    const std::string path = dir.File("exact.qv2");
    // Each "Only" line follows a site with categories and is read as its pick. "Business" follows
    // Atlas, which is not on the lists.
    WriteWholeFile(path, ProfileWithSites({"Atlas", "Business", "Atlas Search", "Net", "Net", "WN One Choice",
                                           "Only", "WN One Choice", "Only", "XX Unended", "Only"}));
    ASSERT_EQ(1, Load(path));
    EXPECT_EQ((std::vector<std::string>{"Atlas Search", "Net", "WN One Choice", "XX Unended"}),
              form.List(ctl::ChosenSites).Items());
    EXPECT_EQ((std::vector<std::string>{"DR Picky", "Net Finder", "SE Plain"}),
              form.List(ctl::AvailableSites).Items());
    // As after "Add Selected": only a site with two categories or more.
    EXPECT_TRUE(form.List(ctl::CategorySites).Items().empty());
    EXPECT_EQ("Only", program.sites.Find("WN One Choice")->PickedCategory);
}

// A category saved with the site is restored on load. It puts DR Picky on the category list, and
// ChooseCategory with SmartDefault 1 keeps that pick.
TEST_F(ProfileFileTest, ACategoryStoredInTheProfileStandsInTheRun) {
    program.sites[1].Selected = 1;
    program.sites[1].PickedCategory = "Arts";
    const std::string path = Save();
    program.sites[1].PickedCategory = "NULL";
    ASSERT_EQ(1, Load(path));
    EXPECT_EQ((std::vector<std::string>{"DR Picky"}), form.List(ctl::CategorySites).Items());

    // An unattended run decides with the default on: the stored pick stands.
    program.state.SmartDefault = 1;
    EXPECT_EQ(CategoryOutcome::Picked, ChooseCategory(program, program.sites[1]));
    EXPECT_EQ("Arts", program.sites[1].PickedCategory);

    // A profile without a pick for the site leaves the decision to the default.
    program.sites[1].Selected = 1;
    program.sites[1].PickedCategory = "NULL";
    const std::string none = Save();
    ASSERT_EQ(1, Load(none));
    // With the pick saved as "NULL", the default takes the first category, "Business".
    EXPECT_EQ(CategoryOutcome::Picked, ChooseCategory(program, program.sites[1]));
    EXPECT_EQ("Business", program.sites[1].PickedCategory);
}

// A missing file returns 0 with an error message and leaves the form unchanged. A cancelled dialog
// returns 0 silently. A RunProfile path loads with no dialog and no success message, but a missing
// RunProfile file still shows its error.
TEST_F(ProfileFileTest, UnreadableFilesAndUnattendedLoads) {
    FillProfile();
    std::string missing = dir.File("none.qv2");
    EXPECT_EQ(0, Load(missing));
    EXPECT_EQ("The File " + missing + " could not be opened.  The File may be busy or locked.",
              ui.messages.back().text);
    EXPECT_EQ("Check File, try again", ui.messages.back().caption);
    EXPECT_EQ("The Shop", form.Text(ctl::Title));  // nothing changed

    ui.messages.clear();
    // No file is queued, so the open dialog returns nothing.
    EXPECT_EQ(0, LoadProfile(program));  // the dialog is cancelled
    EXPECT_TRUE(ui.messages.empty());

    // Unattended: the named file, no dialog, no success message.
    program.sites[0].Selected = 1;
    std::string path = Save();
    ui.messages.clear();
    size_t dialogs = ui.fileRequests.size();
    program.state.RunProfile = path;
    EXPECT_EQ(1, LoadProfile(program));
    EXPECT_EQ(dialogs, ui.fileRequests.size());
    EXPECT_TRUE(ui.messages.empty());
    program.state.RunProfile = missing;
    EXPECT_EQ(0, LoadProfile(program));
    EXPECT_EQ(1u, ui.messages.size());
}

// Saving to a named path writes only sites flagged Failed, with no dialog and no message, and
// clears every site's Selected flag.
TEST_F(ProfileFileTest, FailureProfileHoldsTheFailedSitesOnly) {
    FillProfile();
    for (int i = 0; i < 3; ++i) program.sites[i].Selected = 1;
    program.sites[1].Failed = 1;
    program.sites[1].PickedCategory = "";
    std::string path = dir.File("ERR.qv2");
    SaveProfile(program, path);
    std::string text = ReadFileOrEmpty(path);
    // DR Picky's empty pick is written as an empty category line.
    EXPECT_NE(std::string::npos, text.find("SHALLOW\r\nDR Picky\r\n\r\nDATAEND\r\n"));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.fileRequests.empty());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(0, program.sites[i].Selected);
}

// A value longer than kProfileLineLimit is cut to it. The 4094-character description fits and
// keeps its trailing backslash.
TEST_F(ProfileFileTest, LongValuesAreCutToTheLineLimit) {
    form.SetText(ctl::Title, std::string(5000, 'a'));
    form.SetText(ctl::Description, std::string(4093, 'b') + "\\");
    std::string path = Save();
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::getline(in, line);
    // The third line of the file is the title.
    EXPECT_EQ(kProfileLineLimit + 1, line.size());  // with its CR
    std::getline(in, line);
    EXPECT_EQ(std::string(4093, 'b') + "\\\r", line);  // the backslash is kept as typed
}

// Files in the profile format hold each value as typed: a backslash is a
// backslash, also in front of an "n".
TEST_F(ProfileFileTest, DescriptionsLoadAndSaveExactlyAsTyped) {
    // Each case is saved and then loaded back. Line breaks become spaces, but backslashes, quotes,
    // angle brackets and multi-byte text are stored and restored unchanged.
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"C:\\new folder\\table", "C:\\new folder\\table"},
        {"two\\\\backslashes\\n", "two\\\\backslashes\\n"},
        {"First line.\r\nSecond\nThird\rFourth", "First line. Second Third Fourth"},
        {"caf\xC3\xA9 \"quoted\" <b>", "caf\xC3\xA9 \"quoted\" <b>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        form.SetText(ctl::Description, c.typed);
        const std::string path = Save();
        std::ifstream in(path, std::ios::binary);
        std::string line;
        // Skips the header, URL and title lines to reach the description, which still ends in its
        // CR.
        for (int i = 0; i < 4; ++i) std::getline(in, line);
        EXPECT_EQ(std::string(c.stored) + "\r", line);
        form.SetText(ctl::Description, "");
        ASSERT_EQ(1, Load(path));
        EXPECT_EQ(c.stored, form.Text(ctl::Description));
    }
}

}  // namespace
}  // namespace qv
