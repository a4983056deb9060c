/*
 * Tests reading and writing the fifteen-line configuration file, the branding file's adult flag,
 * and saving personal settings from the main form. Each test runs in its own temporary directory,
 * and a Start builds a fresh Program whose paths point there, so two Starts in one test act like
 * two launches sharing one file. Written files are checked line by line through CrLfLines, and
 * read tests seed the file with WriteFile before the Start that reads it. As the assertions show,
 * ReadConfig and WriteConfig return 1 when they succeed and 0 when they fail.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "ScriptedUi.h"
#include "TempDir.h"
#include "app/Branding.h"
#include "app/Config.h"
#include "app/PersonalSettings.h"
#include "platform/Paths.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"

namespace qv {
namespace {

using test::ReadFileOrEmpty;

// Splits text at each CR LF pair and drops the pair. A tail with no CR LF after it is kept with a
// marker appended, so an unterminated last line makes an equality check fail visibly. Empty text
// gives no lines, and text ending in CR LF gives no empty last entry; for example "a\r\nb" gives
// {"a", "b<no CR LF>"}.
std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // Skip both bytes of the separator.
        start = end + 2;
    }
    return lines;
}

// Binary mode keeps the bytes exactly as given, so LF-only and CR LF test files reach the reader
// unchanged on every platform.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// One start of the program in the same directory.
struct Start {
    // Paths are set in the constructor body, after every member is built. g binds into
    // program.state, so it must be declared after program.
    explicit Start(const std::string& dir) { SetProgramPaths(program.state, dir); }
    test::ScriptedUi ui;
    FakeClock clock;
    // Built from ui and clock, which are declared earlier so they already exist.
    Program program{ui, clock};
    GlobalRecord& g = program.state.Global;
};

class ConfigTest : public ::testing::Test {
protected:
    // Each call makes an independent Start, and the file on disk is the only state two Starts
    // share.
    std::unique_ptr<Start> NewStart() { return std::make_unique<Start>(dir.path()); }
    std::string ConfigText() { return ReadFileOrEmpty(dir.File("spider.cfg")); }
    test::TempDir dir;
};

TEST_F(ConfigTest, FirstStartWritesTheDefaultsAndTheSecondStartReadsThem) {
    auto first = NewStart();
    // No file exists yet, so the first read reports 0.
    ASSERT_EQ(0, ReadConfig(first->program));
    ASSERT_EQ(1, WriteConfig(first->program));
    const GlobalRecord defaults;
    // Layout: a section line, the four identity fields, the two reserved fields, browser, site
    // types, speed, proxy host and proxy port, then a program-information section with two lines,
    // fifteen in all.
    EXPECT_EQ((std::vector<std::string>{kConfigSectionLine, defaults.FirstName, defaults.MiddleName,
                                        defaults.LastName, defaults.EMail, defaults.Reserved2,
                                        defaults.Reserved1, "Internet Explorer", "AW CS DR LA LP MO SE WC WN",
                                        "0", "", "", "[ProgInfo]", "October 10, 1999", "1.93.B"}),
              CrLfLines(ConfigText()));

    auto second = NewStart();
    // The browser list is filled before the read so the stored browser name can be found and
    // selected; the first item added is index 0.
    second->program.MainForm().List(ctl::BrowserList).Add("Internet Explorer");
    second->program.MainForm().List(ctl::BrowserList).Add("Netscape Navigator");
    ASSERT_EQ(1, ReadConfig(second->program));
    // The file holds "0" for speed and empty proxy lines, yet the read gives 128, NO_PROXY and
    // "0", because the reader replaces those values.
    EXPECT_EQ(128, second->g.ConnectionSpeed);
    EXPECT_EQ("NO_PROXY", second->g.ProxyServer);
    EXPECT_EQ("0", second->g.ProxyPort);
    EXPECT_EQ("AW CS DR LA LP MO SE WC WN", second->g.SiteTypes);
    // The identity shows on the personal page, the browser is selected.
    Form& form = second->program.MainForm();
    EXPECT_EQ(defaults.FirstName, form.Text(ctl::UserFirstName));
    EXPECT_EQ(defaults.EMail, form.Text(ctl::UserEMail));
    EXPECT_EQ(0, form.List(ctl::BrowserList).CurrentSelection());
}

TEST_F(ConfigTest, ReadsEveryLineIntoItsField) {
    // The first line's content is ignored by the reader.
    WriteFile(
        dir.File("spider.cfg"),
        "anything at all\r\nAnn\r\nB.\r\nCarter\r\nann@example.org\r\nr2\r\nr1\r\nNetscape Navigator\r\n"
        " SE WN \r\n256\r\nproxy.example.org\r\n3128\r\n[ProgInfo]\r\nOctober 10, 1999\r\n1.93.B\r\n");
    auto start = NewStart();
    start->program.MainForm().List(ctl::BrowserList).Add("Internet Explorer");
    start->program.MainForm().List(ctl::BrowserList).Add("Netscape Navigator");
    ASSERT_EQ(1, ReadConfig(start->program));
    const GlobalRecord& g = start->g;
    EXPECT_EQ("Ann", g.FirstName);
    EXPECT_EQ("B.", g.MiddleName);
    EXPECT_EQ("Carter", g.LastName);
    EXPECT_EQ("ann@example.org", g.EMail);
    EXPECT_EQ("r2", g.Reserved2);
    EXPECT_EQ("r1", g.Reserved1);
    EXPECT_EQ("Netscape Navigator", g.Browser);
    // Site types are kept as written, surrounding spaces included.
    EXPECT_EQ(" SE WN ", g.SiteTypes);
    EXPECT_EQ(256, g.ConnectionSpeed);
    EXPECT_EQ("proxy.example.org", g.ProxyServer);
    EXPECT_EQ("3128", g.ProxyPort);
    // The second browser added is selected, index 1.
    EXPECT_EQ(1, start->program.MainForm().List(ctl::BrowserList).CurrentSelection());
    EXPECT_EQ("Carter", start->program.MainForm().Text(ctl::UserLastName));
}

TEST_F(ConfigTest, OddLinesReadAsTheRulesSay) {
    struct Case {
        const char* what;
        std::string file;
        int32_t speed;
        std::string siteTypes;
        std::string proxy;
        std::string port;
    };
    // Eight LF-ended lines that run through the browser line, so each case's own text starts at
    // the site-types line.
    const std::string head = "x\nA\nB\nC\nD\nE\nF\nInternet Explorer\n";
    // Rules covered: 56 reads as 128 while 28 stays; a leading number followed by text is taken;
    // text, or a number beyond int32, falls back to 128; empty site types become the full list
    // with a leading space; an empty proxy host forces NO_PROXY and port 0 even when a port
    // follows; a file ending after site types keeps the proxy defaults.
    const Case cases[] = {
        {"speed 56", head + "AW\n56\nNO_PROXY\n0\n", 128, "AW", "NO_PROXY", "0"},
        {"speed 28", head + "AW\n28\nNO_PROXY\n0\n", 28, "AW", "NO_PROXY", "0"},
        {"speed with text after it", head + "AW\n256 kbps\nh\n1\n", 256, "AW", "h", "1"},
        {"no number", head + "AW\nfast\nh\n1\n", 128, "AW", "h", "1"},
        {"huge number", head + "AW\n99999999999999999999\nh\n1\n", 128, "AW", "h", "1"},
        {"empty site types", head + "\n128\nh\n1\n", 128, " AW CS DR LA LP MO SE WC WN", "h", "1"},
        {"empty proxy line", head + "AW\n128\n\n8080\n", 128, "AW", "NO_PROXY", "0"},
        {"file ends early", head + "AW\n", 128, "AW", "NO_PROXY", "0"},
    };
    for (const Case& c : cases) {
        // Each case rewrites the file before a fresh Start reads it, and the trace names the case
        // in any failure.
        SCOPED_TRACE(c.what);
        WriteFile(dir.File("spider.cfg"), c.file);
        auto start = NewStart();
        ASSERT_EQ(1, ReadConfig(start->program));
        EXPECT_EQ(c.speed, start->g.ConnectionSpeed);
        EXPECT_EQ(c.siteTypes, start->g.SiteTypes);
        EXPECT_EQ(c.proxy, start->g.ProxyServer);
        EXPECT_EQ(c.port, start->g.ProxyPort);
        EXPECT_EQ("A", start->g.FirstName);
    }
}

// The read returns 0 yet still resets browser, site types and page types, and it puts the identity
// back to the GlobalRecord default in place of the typed value.
TEST_F(ConfigTest, MissingFileKeepsTheDefaultsAndResetsBrowserAndTypes) {
    auto start = NewStart();
    start->g.Browser = "Netscape Navigator";
    start->g.SiteTypes = "SE";
    start->g.PageTypes = "PHP3";
    start->g.FirstName = "Typed";
    EXPECT_EQ(0, ReadConfig(start->program));
    EXPECT_EQ("Internet Explorer", start->g.Browser);
    EXPECT_EQ("AW CS DR LA LP MO SE WC WN", start->g.SiteTypes);
    EXPECT_EQ("HTM* SHTM* CFM ASP HTX MV PHP3", start->g.PageTypes);
    EXPECT_EQ(GlobalRecord().FirstName, start->g.FirstName);
}

// Each written line plus its CR LF must fit in 80 bytes, so values are cut at 78 bytes.
TEST_F(ConfigTest, ValuesOfSeventyEightCharactersStayWholeLongerOnesAreCut) {
    const std::string exact(78, 'x');
    auto first = NewStart();
    first->g.FirstName = exact;
    first->g.LastName = std::string(100, 'y');
    first->g.EMail = std::string(77, 'e') + "\xC3\xA9" + "tail";  // "é" would straddle the limit
    // An embedded CR LF would split the value over two lines and shift every later field, so only
    // the part before it is kept.
    first->g.MiddleName = "one\r\ntwo";
    ASSERT_EQ(1, WriteConfig(first->program));
    for (const std::string& line : CrLfLines(ConfigText())) EXPECT_LE(line.size() + 2, 80u) << line;

    auto second = NewStart();
    ASSERT_EQ(1, ReadConfig(second->program));
    EXPECT_EQ(exact, second->g.FirstName);
    EXPECT_EQ(std::string(78, 'y'), second->g.LastName);
    // 77 bytes plus a two-byte character would need 79 bytes, so the whole character is dropped
    // and the tail after it goes too.
    EXPECT_EQ(std::string(77, 'e'), second->g.EMail);
    EXPECT_EQ("one", second->g.MiddleName);
    // The lines after the cut ones are still in their places.
    EXPECT_EQ("Internet Explorer", second->g.Browser);
}

TEST(ConfigLineValue, CutsOnCharacterBoundaries) {
    EXPECT_EQ("", ConfigLineValue(""));
    // 79 bytes are cut to 78.
    EXPECT_EQ(std::string(78, 'a'), ConfigLineValue(std::string(79, 'a')));
    // A three-byte character ending exactly at byte 78 stays.
    const std::string euro = "\xE2\x82\xAC";
    // 75 + 3 = 78 bytes, so only the trailing b is dropped.
    EXPECT_EQ(std::string(75, 'a') + euro, ConfigLineValue(std::string(75, 'a') + euro + "b"));
    // 76 + 3 = 79 bytes, so the euro sign is dropped whole rather than leaving part of its bytes.
    EXPECT_EQ(std::string(76, 'a'), ConfigLineValue(std::string(76, 'a') + euro));
    // A lone LF also ends the value.
    EXPECT_EQ("first", ConfigLineValue("first\nsecond"));
}

TEST_F(ConfigTest, WriteReplacesTheOldFileAndReportsAFileItCannotWrite) {
    // A 5000-byte old file shows whether the writer truncates or only overwrites the start.
    WriteFile(dir.File("spider.cfg"), std::string(5000, 'z'));
    auto start = NewStart();
    ASSERT_EQ(1, WriteConfig(start->program));
    EXPECT_EQ(15u, CrLfLines(ConfigText()).size());
    EXPECT_EQ(std::string::npos, ConfigText().find('z'));

    // A missing parent directory makes the write fail, which is reported as 0.
    start->program.state.ConfigPath = dir.File("no-such-dir/spider.cfg");
    EXPECT_EQ(0, WriteConfig(start->program));
}

TEST_F(ConfigTest, LfOnlyFilesReadTheSame) {
    // This file ends after the port line with no program-information section, and the read still
    // succeeds.
    WriteFile(dir.File("spider.cfg"), "s\nA\nB\nC\nD\nE\nF\nNetscape Navigator\nSE\n28\nhost\n81\n");
    auto start = NewStart();
    ASSERT_EQ(1, ReadConfig(start->program));
    EXPECT_EQ("Netscape Navigator", start->g.Browser);
    EXPECT_EQ(28, start->g.ConnectionSpeed);
    EXPECT_EQ("81", start->g.ProxyPort);
}

// Only branding line three sets the flag, and the check is case-sensitive: the full line and its
// first word alone both count, while a leading space or a shorter word does not. Line six supplies
// the SMTP server.
TEST_F(ConfigTest, BrandingLineThreeDecidesAdultSitesOnly) {
    struct Case {
        const char* line3;
        int32_t adult;
    };
    const Case cases[] = {{"Darnop Media Group", 1},
                          {"Darnop", 1},
                          {"darnop Media Group", 0},
                          {"DARNOP", 0},
                          {" Darnop", 0},
                          {"Darno", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line3);
        WriteFile(dir.File("sysconfig.qvs"), std::string("Product\r\nText\r\n") + c.line3 +
                                                 "\r\nsales\r\ninfo\r\nmail.vendor.example\r\n");
        // A bare ProgramState is enough, with no Program or form.
        ProgramState state;
        ASSERT_EQ(1, ReadBranding(state, dir.File("sysconfig.qvs")));
        EXPECT_EQ(c.adult, state.AdultSitesOnly);
        EXPECT_EQ("mail.vendor.example", state.Global.SmtpServer);
    }
}

// Adds one Start whose form has both browsers and all four identity fields filled in.
class PersonalSettingsTest : public ConfigTest {
protected:
    void SetUp() override {
        start = NewStart();
        ListBox& browsers = Form().List(ctl::BrowserList, false);
        browsers.Add("Internet Explorer");
        browsers.Add("Netscape Navigator");
        Form().SetText(ctl::UserFirstName, "Dana");
        Form().SetText(ctl::UserMiddleName, "Q");
        Form().SetText(ctl::UserLastName, "Ng");
        Form().SetText(ctl::UserEMail, "dana@example.net");
    }
    qv::Form& Form() { return start->program.MainForm(); }
    std::unique_ptr<Start> start;
};

TEST_F(PersonalSettingsTest, SavesTheFieldsAndTheBrowserAndSaysSo) {
    // Selects the second browser, so the save must take the selection and not the stored name.
    Form().List(ctl::BrowserList).SetCurrentSelection(1);
    SavePersonalSettings(start->program);
    EXPECT_EQ("Dana", start->g.FirstName);
    EXPECT_EQ("Q", start->g.MiddleName);
    EXPECT_EQ("Ng", start->g.LastName);
    EXPECT_EQ("dana@example.net", start->g.EMail);
    EXPECT_EQ("Netscape Navigator", start->g.Browser);
    // Saving also writes the file; index 1 is the first name and index 7 the browser, matching the
    // read layout.
    std::vector<std::string> lines = CrLfLines(ConfigText());
    ASSERT_EQ(15u, lines.size());
    EXPECT_EQ("Dana", lines[1]);
    EXPECT_EQ("Netscape Navigator", lines[7]);
    // Exactly one information message confirms the save.
    ASSERT_EQ(1u, start->ui.messages.size());
    EXPECT_EQ(kNewConfigurationMessage, start->ui.messages[0].text);
    EXPECT_EQ(MessageIcon::Information, start->ui.messages[0].icon);
}

TEST_F(PersonalSettingsTest, NoBrowserSelectedMeansTheDefaultBrowser) {
    // With no selection, the stored browser is replaced by the default rather than kept.
    start->g.Browser = "Netscape Navigator";
    SavePersonalSettings(start->program);
    EXPECT_EQ("Internet Explorer", start->g.Browser);
    EXPECT_EQ("Internet Explorer", CrLfLines(ConfigText())[7]);
}

TEST_F(PersonalSettingsTest, AFileThatCannotBeWrittenIsReportedNotPraised) {
    start->program.state.ConfigPath = dir.File("missing-dir/spider.cfg");
    // A failed write gives one stop-icon message and no success message.
    SavePersonalSettings(start->program);
    ASSERT_EQ(1u, start->ui.messages.size());
    EXPECT_NE(std::string::npos, start->ui.messages[0].text.find("Could not write the configuration file"));
    EXPECT_EQ(MessageIcon::Stop, start->ui.messages[0].icon);
}

}  // namespace
}  // namespace qv
