/*
 * Tests the loader that turns a stored site database file into program.sites and the main window's
 * available and keyword-check lists. The fixture writes plain lines in stored form to a temporary
 * file and calls LoadSiteDatabase with an optional progress dialog and a SiteLoadStats. It then
 * checks the kept records, the two list boxes, the debug and site logs and the counters. State
 * flags such as the site type filter, adult-only, DebugLog and SiteLog are set before Load,
 * because they change what is kept, listed and logged. The last tests call LogSiteRecord and
 * IsNameListed on their own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "ScriptedUi.h"
#include "SiteDbFixtures.h"
#include "TempDir.h"
#include "sitedb/ProgressDialog.h"
#include "sitedb/SiteDatabase.h"
#include "sitedb/SiteParser.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"

namespace qv {
namespace {

using test::PlainLine;
using test::ReadFileOrEmpty;

class SiteDatabaseTest : public ::testing::Test {
protected:
    // Points every program path into the temporary directory and creates the logs directory, so
    // tests that turn on logging have somewhere to write.
    void SetUp() override {
        SetProgramPaths(program.state, dir.path());
        EnsureDirectory(program.state.LogsDir);
    }
    // Writes the lines in stored form, then loads them with the shared stats. Successful loads
    // here return 1; the missing and unreadable file cases further down return 0.
    int Load(const std::vector<std::string>& lines, CProgressDlg* progress = nullptr) {
        test::WriteStoredDatabase(dir.File("sites.enc"), lines);
        return LoadSiteDatabase(program, dir.File("sites.enc"), progress, &stats);
    }
    // Lists the records that were kept, in program.sites order. This can differ from what
    // Available shows, because the type and adult filters act on the two separately.
    std::vector<std::string> SiteNames() {
        std::vector<std::string> names;
        for (auto& r : program.sites) names.push_back(r->Name());
        return names;
    }
    ListBox& Available() { return program.MainForm().List(ctl::AvailableSites); }
    ListBox& KeywordCheck() { return program.MainForm().List(ctl::KeywordCheckSites); }

    test::TempDir dir;
    test::ScriptedUi ui;
    FakeClock clock;
    // Declared after ui and clock because members are built in declaration order, so both exist
    // when Program is constructed from them.
    Program program{ui, clock};
    SiteLoadStats stats;
};

// Boundary case: fifty is 50 characters and fiftyOne is 51. Only the 51-character line becomes a
// record; fifty and the 1-character "x" are both ignored, which gives ignoredLines 2.
TEST_F(SiteDatabaseTest, FiftyCharacterLinesAreIgnoredFiftyOneAreRecords) {
    std::string fifty = "SE:" + std::string(47, 'a');
    // fiftyOne has no bars at all, so every field from 1 on is missing and field 1 gets the single
    // blank.
    std::string fiftyOne = "SE:" + std::string(48, 'b');
    ASSERT_EQ(50u, fifty.size());
    ASSERT_EQ(1, Load({fifty, fiftyOne, "x"}));
    EXPECT_EQ(std::vector<std::string>{std::string(48, 'b')}, SiteNames());
    EXPECT_EQ(2, stats.ignoredLines);
    // Field 1 is the first missing one.
    EXPECT_EQ(" ", program.sites[0].Fields[1]);
}

// The empty line stops reading, so the third line never reaches the site list or the available
// list, and stats records why loading ended.
TEST_F(SiteDatabaseTest, AnEmptyLineEndsTheDatabase) {
    ASSERT_EQ(1, Load({PlainLine("SE:First"), "", PlainLine("SE:Never Read")}));
    EXPECT_EQ(std::vector<std::string>{"First"}, SiteNames());
    EXPECT_EQ(std::vector<std::string>{"First"}, Available().Items());
    EXPECT_TRUE(stats.endedAtEmptyLine);
}

// Same stop rule with CR LF line ends. This call also shows that the stats argument can be left
// out.
TEST_F(SiteDatabaseTest, CarriageReturnLineEndsAreRead) {
    // With CR LF ends the empty line still ends the database.
    test::WriteStoredDatabase(dir.File("sites.enc"),
                              {PlainLine("SE:One"), PlainLine("WN:Two"), "", PlainLine("SE:Three")}, "\r\n");
    ASSERT_EQ(1, LoadSiteDatabase(program, dir.File("sites.enc"), nullptr));
    EXPECT_EQ((std::vector<std::string>{"One", "Two"}), SiteNames());
}

// Trace: Engine is listed. Both DR lines are kept but not listed, since DR is outside the filter,
// so notEntered is 2. The second SE Engine and WN engine match the listed Engine without regard to
// case, so they are dropped and logged, giving duplicates 2. Untyped Site parses to type DF and is
// listed although the filter names only SE and WN.
TEST_F(SiteDatabaseTest, TypeFilterAndDuplicates) {
    program.state.Global.SiteTypes = "SE WN";
    program.state.DebugLog = 1;
    ASSERT_EQ(1, Load({
                     PlainLine("SE:Engine"), PlainLine("DR:Hidden Directory"),
                     PlainLine("DR:Hidden Directory"),  // not listed, so it enters as well
                     PlainLine("SE:Engine"),            // listed: dropped and logged
                     PlainLine("Untyped Site"),
                     PlainLine("WN:engine"),  // listed without regard to case
                 }));
    EXPECT_EQ((std::vector<std::string>{"Engine", "Hidden Directory", "Hidden Directory", "Untyped Site"}),
              SiteNames());
    EXPECT_EQ((std::vector<std::string>{"Engine", "Untyped Site"}), Available().Items());
    // Each dropped duplicate writes one "DUP:" line with its type code and name, in load order.
    EXPECT_EQ("DUP: SE Engine\nDUP: WN engine\n", ReadFileOrEmpty(program.state.DebugLogPath));
    EXPECT_EQ(2, stats.duplicates);
    EXPECT_EQ(2, stats.notEntered);
}

// Even with the default state the second Engine is dropped; only the log line depends on DebugLog.
TEST_F(SiteDatabaseTest, NoDuplicateLinesWithoutDebugLog) {
    ASSERT_EQ(1, Load({PlainLine("SE:Engine"), PlainLine("SE:Engine")}));
    EXPECT_EQ(1, program.sites.Count());
    EXPECT_FALSE(FileExists(program.state.DebugLogPath));
}

// A name counts as listed when a listed entry begins with it, ignoring case. DR:Atlas is dropped
// because "atlas search" begins with "Atlas". "Atlas Search Plus" is kept because no listed entry
// begins with that longer name.
TEST_F(SiteDatabaseTest, ANameCountsAsListedWhenAnEntryBeginsWithIt) {
    ASSERT_EQ(1,
              Load({PlainLine("SE:atlas search"), PlainLine("DR:Atlas"), PlainLine("SE:Atlas Search Plus")}));
    EXPECT_EQ((std::vector<std::string>{"atlas search", "Atlas Search Plus"}), SiteNames());
    EXPECT_EQ((std::vector<std::string>{"atlas search", "Atlas Search Plus"}), Available().Items());
}

// AdultSitesOnly limits which records stay in program.sites, but Available still shows every line
// the type filter lets through.
TEST_F(SiteDatabaseTest, AdultOnlyKeepsNamesWithAdultButListsWhatTheFilterShows) {
    program.state.AdultSitesOnly = 1;
    ASSERT_EQ(1, Load({PlainLine("SE:Adult Links"), PlainLine("SE:adult pics"), PlainLine("General Site")}));
    EXPECT_EQ(std::vector<std::string>{"Adult Links"}, SiteNames());
    EXPECT_EQ((std::vector<std::string>{"Adult Links", "adult pics", "General Site"}), Available().Items());
}

// The "Adult" test is case-sensitive: "adult links" is not kept, yet it is still listed.
TEST_F(SiteDatabaseTest, AdultOnlyCaseCountsInTheName) {
    program.state.AdultSitesOnly = 1;
    ASSERT_EQ(1, Load({PlainLine("SE:adult links")}));
    EXPECT_EQ(0, program.sites.Count());
    EXPECT_EQ(std::vector<std::string>{"adult links"}, Available().Items());
}

// Every record with field 32 set enters the keyword-check list. This includes the DR record
// outside the "SE" filter and the second Zed, which was dropped from program.sites as a duplicate.
// The list comes out in name order rather than load order.
TEST_F(SiteDatabaseTest, KeywordCheckListTakesEverySiteWithASearchUrl) {
    const std::string search = "http://127.0.0.1:8642/search?q=";
    program.state.Global.SiteTypes = "SE";
    ASSERT_EQ(1, Load({PlainLine("SE:Zed", {{32, search}}), PlainLine("SE:No Check"),
                       PlainLine("DR:Hidden Check", {{32, search}}), PlainLine("SE:Zed", {{32, search}})}));
    // No duplicate test, and the type filter does not apply.
    EXPECT_EQ((std::vector<std::string>{"Hidden Check", "Zed", "Zed"}), KeywordCheck().Items());
}

// PlainLine writes fields 1 to 33. Removing the last two bars drops fields 32 and 33, so field 32
// is the first missing one and gets " ", which counts as a search URL. Removing three bars makes
// field 31 the first missing one, which leaves field 32 empty and gives no entry.
TEST_F(SiteDatabaseTest, ALineEndingAfterField31GivesAKeywordCheckEntry) {
    // Cut after field 31: field 32 is the first missing one and holds " ".
    std::string endsAfter31 = PlainLine("SE:Short Line");
    for (int i = 0; i < 2; ++i) endsAfter31.erase(endsAfter31.rfind('|'));
    std::string endsAfter30 = PlainLine("SE:Shorter Line");
    for (int i = 0; i < 3; ++i) endsAfter30.erase(endsAfter30.rfind('|'));
    ASSERT_EQ(1, Load({endsAfter31, endsAfter30}));
    EXPECT_EQ(" ", program.sites[0].Fields[field::CheckUrl]);
    EXPECT_EQ("", program.sites[1].Fields[field::CheckUrl]);
    EXPECT_EQ((std::vector<std::string>{"Short Line"}), KeywordCheck().Items());
}

// Three lines more than kMaxSites: loading stops at the cap, the last record kept is number 4999
// counting from 0, and the progress counter shows the capped total.
TEST_F(SiteDatabaseTest, StopsAtFiveThousandRecords) {
    std::vector<std::string> lines;
    for (int i = 0; i < kMaxSites + 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "SE:Site %05d", i);
        lines.push_back(PlainLine(name));
    }
    CProgressDlg progress;
    ASSERT_EQ(1, Load(lines, &progress));
    EXPECT_EQ(kMaxSites, program.sites.Count());
    EXPECT_EQ(kMaxSites, Available().Count());
    EXPECT_EQ("Site 04999", program.sites[kMaxSites - 1].Name());
    EXPECT_EQ("5000 Sites", progress.GetForm().Text(progress_ctl::Count));
    EXPECT_TRUE(stats.reachedCap);
}

// Before loading, the counter and its label are hidden. Loading shows both.
TEST_F(SiteDatabaseTest, ProgressWindowShowsTheCounter) {
    CProgressDlg progress;
    EXPECT_FALSE(progress.GetForm().Visible(progress_ctl::Count));
    EXPECT_FALSE(progress.GetForm().Visible(progress_ctl::LoadedLabel));
    std::vector<std::string> seen;
    // Each pump snapshots the counter text. "short" is an ignored line: it still pumps but leaves
    // the count at 1, so the second snapshot repeats "1 Sites".
    ui.onPump = [&] { seen.push_back(progress.GetForm().Text(progress_ctl::Count)); };
    ASSERT_EQ(1, Load({PlainLine("SE:A"), "short", PlainLine("SE:B")}, &progress));
    EXPECT_TRUE(progress.GetForm().Visible(progress_ctl::Count));
    EXPECT_TRUE(progress.GetForm().Visible(progress_ctl::LoadedLabel));
    EXPECT_EQ("Loaded", progress.GetForm().Text(progress_ctl::LoadedLabel));
    // Every line lets the windows breathe; the counter moves with the records.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ("1 Sites", seen[0]);
    EXPECT_EQ("1 Sites", seen[1]);
    EXPECT_EQ("2 Sites", seen[2]);
}

// A missing file returns 0 with no message. A directory at the same path cannot be read as a file,
// so the loader shows a message box with this text and caption, returns 0 and keeps no records.
TEST_F(SiteDatabaseTest, MissingFileIsSilentAndUnreadableFileIsReported) {
    EXPECT_EQ(0, LoadSiteDatabase(program, dir.File("sites.enc"), nullptr));
    EXPECT_TRUE(ui.messages.empty());

    // From here the path exists but is a directory.
    std::filesystem::create_directory(dir.File("sites.enc"));
    EXPECT_EQ(0, LoadSiteDatabase(program, dir.File("sites.enc"), nullptr));
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ("Could not open Sites Database.  The File may be busy or locked.", ui.messages[0].text);
    EXPECT_EQ("Check File, try again", ui.messages[0].caption);
    EXPECT_EQ(0, program.sites.Count());
}

TEST_F(SiteDatabaseTest, OverlongStoredLineIsCutAndItsRestIsNotANewLine) {
    // The 60000-character field makes the stored line overlong. The test shows that the rest of
    // the line does not start a new record: "Next" is the second record, and field 5 keeps 512
    // characters.
    std::string plain = PlainLine("SE:Long", {{5, std::string(60000, 'z')}});
    ASSERT_EQ(1, Load({plain, PlainLine("SE:Next")}));
    EXPECT_EQ((std::vector<std::string>{"Long", "Next"}), SiteNames());
    EXPECT_EQ(std::string(512, 'z'), program.sites[0].Fields[5]);
}

// With SiteLog on, each parsed record goes to SPDRLOG.WRI in LogsDir. find returning 0 means the
// log starts with this record; the blank fields show as empty brackets because parsing empties
// them.
TEST_F(SiteDatabaseTest, SiteLogWritesEveryParsedRecord) {
    program.state.SiteLog = 1;
    ASSERT_EQ(1, Load({PlainLine("SE:Logged", {{2, "http://a/"}, {3, "GET"}})}));
    std::string log = ReadFileOrEmpty(JoinPath(program.state.LogsDir, "SPDRLOG.WRI"));
    EXPECT_EQ(0u, log.find("<SE> Logged:\n  1 = []\n  2 = [http://a/]\n  3 = [GET]\n  4 = []\n"));
}

// Called directly with fields left as a single blank: those fields are not written, while field 7,
// which is empty, is written. With the flag and Complex set, the categories follow numbered from 0
// and stop before "NULL". Both calls append to the same file.
TEST(LogSiteRecord, FormatOfAComplexRecord) {
    test::TempDir dir;
    SiteRecord r;
    r.TypeCode = "DR";
    r.Fields[0] = "Directory";
    for (int i = 1; i < kSiteFieldCount; ++i) r.Fields[static_cast<size_t>(i)] = " ";
    r.Fields[2] = "http://d/add";
    r.Fields[7] = "";
    r.Categories = {"cat", "Arts", "Business", "NULL"};
    r.Complex = 1;
    LogSiteRecord(dir.path(), r, 1);
    LogSiteRecord(dir.path(), r, 0);  // without the flag: no category lines
    const std::string one = "<DR> Directory:\n  2 = [http://d/add]\n  7 = []\n";
    EXPECT_EQ(one + "  0 = [cat]\n  1 = [Arts]\n  2 = [Business]\n" + one,
              ReadFileOrEmpty(dir.File("SPDRLOG.WRI")));
}

// When the target directory does not exist, nothing is written and no file appears.
TEST(LogSiteRecord, MissingDirectoryLogsNothing) {
    test::TempDir dir;
    SiteRecord r;
    LogSiteRecord(dir.File("no-such-dir"), r, 0);
    EXPECT_FALSE(FileExists(dir.File("no-such-dir/SPDRLOG.WRI")));
}

// The listed test searches a sorted list by halving; it must agree with
// the list's own prefix search on any content.
TEST(IsNameListed, AgreesWithThePrefixSearch) {
    // Fixed seed, so any failing name repeats on the next run.
    std::mt19937 rng(7);
    // Mixed case and a space make prefixes and case-insensitive order differ, and words can be
    // empty.
    const std::string alphabet = "aAbB c";
    auto word = [&](int maxLen) {
        std::string w;
        int len = static_cast<int>(rng() % static_cast<unsigned>(maxLen + 1));
        for (int i = 0; i < len; ++i) w += alphabet[rng() % alphabet.size()];
        return w;
    };
    for (int round = 0; round < 200; ++round) {
        ListBox list(true, ListBox::Selection::Multiple);
        // Lists of 0 to 11 entries, so the empty list is covered too.
        int n = static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) list.Add(word(5));
        for (int probe = 0; probe < 20; ++probe) {
            std::string name = word(4);
            // Both checks must agree either way, whether or not the name is found; the message
            // prints the probe.
            EXPECT_EQ(list.FindPrefix(name) >= 0, IsNameListed(list, name)) << "'" << name << "'";
        }
    }
}

}  // namespace
}  // namespace qv
