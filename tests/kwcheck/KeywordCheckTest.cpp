/*
 * Tests the keyword check, which sends a site's check address with the keyword appended to a
 * browser, and the lookup that finds that browser. The fixture writes two recording scripts from
 * FakeBrowser.h into a temporary directory and points the default-browser and Firefox override
 * variables at them, so each start can be checked by the arguments a script recorded. Members are
 * built in declaration order, so dir exists before the scripts are written and the overrides are
 * in place before Program is built. BrowserLookupTest clears both overrides and BROWSER and
 * narrows PATH, so FindBrowser can find only the scripts a test installs.
 */
#include <gtest/gtest.h>

#include <memory>

#include "FakeBrowser.h"
#include "ScriptedUi.h"
#include "TempDir.h"
#include "kwcheck/BrowserLookup.h"
#include "kwcheck/KeywordCheck.h"
#include "platform/Paths.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"

namespace qv {
namespace {

using Args = std::vector<std::string>;

class KeywordCheckTest : public ::testing::Test {
protected:
    // The list gets three names but only two records are added: "Vanished Engine" has no record,
    // and the no-selection test uses it for a selected name without a record.
    void SetUp() override {
        AddSite("Practice Search Alpha", "http://127.0.0.1:8642/search?q=");
        AddSite("Other Engine", "http://other.example/find?term=");
        ListBox& list = Form().List(ctl::KeywordCheckSites);
        list.Add("Practice Search Alpha");
        list.Add("Other Engine");
        list.Add("Vanished Engine");
    }
    // Records are appended without a check for duplicates, so one name can have several records,
    // as the last-record test needs.
    void AddSite(const std::string& name, const std::string& checkUrl) {
        auto record = std::make_unique<SiteRecord>();
        record->Fields[field::Name] = name;
        record->Fields[field::CheckUrl] = checkUrl;
        program.sites.Add(std::move(record));
    }
    // Selection goes by the list's exact text, not by the site records, so a name can be selected
    // whether or not a record of it exists.
    void Select(const std::string& name) {
        ListBox& list = Form().List(ctl::KeywordCheckSites);
        list.SetCurrentSelection(list.FindExact(name));
    }
    qv::Form& Form() { return program.MainForm(); }

    test::TempDir dir;
    test::FakeBrowser browser{dir.path()};
    test::FakeBrowser firefox{dir.path(), "fake-firefox"};
    // Both overrides point at the recording scripts, so either browser setting reaches a fake and
    // never a real browser; the ScopedEnv destructors restore the old values when the test ends.
    test::ScopedEnv ie{kDefaultBrowserVariable, browser.Path()};
    test::ScopedEnv netscape{kFirefoxVariable, firefox.Path()};
    test::ScriptedUi ui;
    FakeClock clock;
    Program program{ui, clock};
};

// Each keyword must reach the browser as one argument appended to the check address:
// "a+b=c#d?e/f%" becomes a%2Bb%3Dc%23d%3Fe%2Ff%25, while letters, digits and - _ . ~ pass
// unchanged and the two UTF-8 bytes of é become %C3%A9. Without a browser setting, the
// default-browser script is chosen and its path is kept in state.BrowserPath.
TEST_F(KeywordCheckTest, TheKeywordIsPercentEncodedInOneArgument) {
    struct Case {
        const char* keyword;
        const char* query;
    } cases[] = {
        {"red  apples & pears", "red%20%20apples%20%26%20pears"},
        {"a+b=c#d?e/f%", "a%2Bb%3Dc%23d%3Fe%2Ff%25"},
        {"caf\xC3\xA9 t-shirt_v1.0~", "caf%C3%A9%20t-shirt_v1.0~"},
    };
    Select("Practice Search Alpha");
    for (const auto& c : cases) {
        Form().SetText(ctl::KeywordCheckField, c.keyword);
        ASSERT_TRUE(OnKeywordCheck(program)) << c.keyword;
        EXPECT_EQ(browser.Path(), program.state.BrowserPath);
        // NextStart skips records it has already taken, so each pass of the loop sees only the
        // start made by its own call.
        EXPECT_EQ((Args{std::string("http://127.0.0.1:8642/search?q=") + c.query}), browser.NextStart());
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(KeywordCheckTest, OnlyWebAddressesGoToTheBrowser) {
    for (const char* checkUrl :
         {"file:///etc/passwd?", "-remote=", "javascript:alert(1)//", "", "ftp://h/?q="}) {
        SCOPED_TRACE(checkUrl);
        ui.messages.clear();
        // Clearing first keeps one record of the name, since a later record of the same name would
        // replace it.
        program.sites.Clear();
        AddSite("Practice Search Alpha", checkUrl);
        Form().SetText(ctl::KeywordCheckField, "kites");
        Select("Practice Search Alpha");
        EXPECT_FALSE(OnKeywordCheck(program));
        ASSERT_EQ(1u, ui.messages.size());
        EXPECT_EQ(kNotAWebAddressMessage + "Practice Search Alpha", ui.messages[0].text);
    }
    // The keyword "kites" and the selection carry over from the last pass of the loop.
    program.sites.Clear();
    AddSite("Practice Search Alpha", "HTTPS://secure.example/?q=");
    ASSERT_TRUE(OnKeywordCheck(program));
    EXPECT_EQ((Args{"HTTPS://secure.example/?q=kites"}), browser.NextStart());
    EXPECT_EQ(1, browser.Starts());
}

// With the Firefox override pointing at a file that does not exist, the Netscape setting falls
// back to the default browser. Once the default override also points at nothing, the check fails
// with a message naming the setting.
TEST_F(KeywordCheckTest, AMissingFirefoxGivesWayToTheDefaultBrowser) {
    program.state.Global.Browser = "Netscape Navigator";
    Form().SetText(ctl::KeywordCheckField, "kites");
    Select("Other Engine");
    {
        test::ScopedEnv gone(kFirefoxVariable, dir.File("no-firefox"));
        ASSERT_TRUE(OnKeywordCheck(program));
        EXPECT_EQ(browser.Path(), program.state.BrowserPath);
        EXPECT_EQ((Args{"http://other.example/find?term=kites"}), browser.NextStart());
        EXPECT_TRUE(ui.messages.empty());

        test::ScopedEnv noDefault(kDefaultBrowserVariable, dir.File("no-default"));
        EXPECT_FALSE(OnKeywordCheck(program));
        ASSERT_EQ(1u, ui.messages.size());
        EXPECT_EQ("Could Not Find Netscape Navigator", ui.messages[0].text);
    }
    // The overrides are restored by now, but the counts come from the record files, which stay:
    // one start by the default browser and none by the Firefox script.
    EXPECT_EQ(1, browser.Starts());
    EXPECT_EQ(0, firefox.Starts());
}

// The setting "Netscape Navigator" selects the Firefox lookup, so the Firefox script records the
// start and the default browser records none.
TEST_F(KeywordCheckTest, TheBrowserSettingChoosesTheProgram) {
    program.state.Global.Browser = "Netscape Navigator";
    Form().SetText(ctl::KeywordCheckField, "kites");
    Select("Other Engine");
    ASSERT_TRUE(OnKeywordCheck(program));
    EXPECT_EQ((Args{"http://other.example/find?term=kites"}), firefox.NextStart());
    EXPECT_EQ(0, browser.Starts());
}

// Setting names are matched with case, so "internet explorer" is unknown, as are "Opera" and the
// empty name. Each unknown setting also clears state.BrowserPath, even the stale path set just
// before.
TEST_F(KeywordCheckTest, UnknownBrowserSettingIsNamedAndNothingStarts) {
    for (const char* setting : {"Opera", "", "internet explorer"}) {
        SCOPED_TRACE(setting);
        ui.messages.clear();
        program.state.Global.Browser = setting;
        program.state.BrowserPath = "/stale/path";
        Select("Practice Search Alpha");
        EXPECT_FALSE(OnKeywordCheck(program));
        ASSERT_EQ(1u, ui.messages.size());
        EXPECT_EQ(std::string("Could Not Find ") + setting, ui.messages[0].text);
        EXPECT_EQ("", program.state.BrowserPath);
    }
}

// The default-browser override names a file that does not exist, so the lookup fails and the
// message names Internet Explorer, the setting tied to the default-browser lookup.
TEST_F(KeywordCheckTest, ABrowserWhoseProgramIsGoneIsNotFound) {
    test::ScopedEnv gone(kDefaultBrowserVariable, dir.File("deleted-browser"));
    Select("Practice Search Alpha");
    EXPECT_FALSE(OnKeywordCheck(program));
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ("Could Not Find Internet Explorer", ui.messages[0].text);
    EXPECT_EQ("", program.state.BrowserPath);
}

// With no selection, an information message asks for one. A selected name with no record returns
// false and adds no message, so the count stays at 1.
TEST_F(KeywordCheckTest, NoSelectionAsksForOneAndAMissingRecordStartsNothing) {
    Form().SetText(ctl::KeywordCheckField, "kites");
    EXPECT_FALSE(OnKeywordCheck(program));
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ(kMustSelectMessage, ui.messages[0].text);
    EXPECT_EQ(MessageIcon::Information, ui.messages[0].icon);

    Select("Vanished Engine");
    EXPECT_FALSE(OnKeywordCheck(program));
    EXPECT_EQ(1u, ui.messages.size()) << "no record of that name: silently nothing";

    // A later start is the first one recorded: the two above started nothing.
    Select("Other Engine");
    ASSERT_TRUE(OnKeywordCheck(program));
    EXPECT_EQ((Args{"http://other.example/find?term=kites"}), browser.NextStart());
    EXPECT_EQ(1, browser.Starts());
}

// Two records match the selected name exactly and a third differs only by case: the second exact
// match is used, so later records replace earlier ones and case counts.
TEST_F(KeywordCheckTest, TheLastRecordOfTheNameWinsAndCaseCounts) {
    AddSite("Practice Search Alpha", "http://second.example/?q=");
    AddSite("practice search alpha", "http://lower.example/?q=");
    Form().SetText(ctl::KeywordCheckField, "x");
    Select("Practice Search Alpha");
    ASSERT_TRUE(OnKeywordCheck(program));
    EXPECT_EQ((Args{"http://second.example/?q=x"}), browser.NextStart());
}

// A document path skips the selection and keyword checks and goes to the browser as one argument,
// blank included.
TEST_F(KeywordCheckTest, ADocumentIsOpenedWithoutLookingAtThePage) {
    // Neither a selection nor a keyword: the document alone counts.
    const std::string log = dir.File("ERRORS/my site-10101530.HTM");
    ASSERT_TRUE(OnKeywordCheck(program, log));
    EXPECT_EQ((Args{log}), browser.NextStart());
    EXPECT_TRUE(ui.messages.empty());
}

// A document name starting with "--" is made absolute against the current directory, so the
// browser receives a path and not something it could take as an option.
TEST_F(KeywordCheckTest, ADocumentThatLooksLikeAnOptionGoesAsAPath) {
    const std::string cwd = CurrentDirectory();
    ASSERT_TRUE(OnKeywordCheck(program, "--new-window=x.HTM"));
    EXPECT_EQ((Args{cwd + "/--new-window=x.HTM"}), browser.NextStart());
}

// BrowserKeyFor matches the whole setting name, so "Netscape" alone gives the empty key.
// FindBrowser with the empty key returns 0 and clears the out path.
TEST(BrowserLookup, SettingsMapToLookups) {
    EXPECT_EQ(kDefaultBrowserKey, BrowserKeyFor("Internet Explorer"));
    EXPECT_EQ(kFirefoxKey, BrowserKeyFor("Netscape Navigator"));
    EXPECT_EQ("", BrowserKeyFor("Netscape"));
    std::string path = "left over";
    EXPECT_EQ(0, FindBrowser("", path));
    EXPECT_EQ("", path);
}

// Without the overrides the lookups search the desktop's usual places; a
// PATH of one temporary directory keeps real browsers out of reach.
class BrowserLookupTest : public ::testing::Test {
protected:
    // The script goes into the one directory on PATH, so FindBrowser can find it by its bare name.
    std::string Install(const std::string& name) {
        test::WriteRecordingScript(dir.File(name));
        return dir.File(name);
    }
    test::TempDir dir;
    test::ScopedEnv ie{kDefaultBrowserVariable, std::nullopt};
    test::ScopedEnv netscape{kFirefoxVariable, std::nullopt};
    test::ScopedEnv browserVariable{"BROWSER", std::nullopt};
    test::ScopedEnv path{"PATH", dir.path()};
};

// Without BROWSER, the default lookup falls back to xdg-open. With BROWSER set, its
// colon-separated entries are tried in order and ones not installed are skipped. Only an entry's
// first word names the program, so "my-browser --new-tab %s" resolves to my-browser ahead of the
// later xdg-open.
TEST_F(BrowserLookupTest, DefaultBrowserIsBrowserVariableThenXdgOpen) {
    std::string found;
    EXPECT_EQ(0, FindBrowser(kDefaultBrowserKey, found));
    const std::string opener = Install("xdg-open");
    EXPECT_EQ(1, FindBrowser(kDefaultBrowserKey, found));
    EXPECT_EQ(opener, found);

    // $BROWSER's first installed entry wins; a "%s" and options are dropped.
    const std::string chosen = Install("my-browser");
    test::ScopedEnv variable("BROWSER", "not-installed:my-browser --new-tab %s:xdg-open");
    EXPECT_EQ(1, FindBrowser(kDefaultBrowserKey, found));
    EXPECT_EQ(chosen, found);
}

// The Firefox lookup prefers firefox, then firefox-esr, then the default-browser lookup. Each
// Install adds a better candidate and the found path moves to it; a failed lookup empties the out
// string.
TEST_F(BrowserLookupTest, FirefoxThenFirefoxEsrThenTheDefaultBrowser) {
    std::string found = "left over";
    EXPECT_EQ(0, FindBrowser(kFirefoxKey, found));
    EXPECT_EQ("", found);
    const std::string opener = Install("xdg-open");
    EXPECT_EQ(1, FindBrowser(kFirefoxKey, found));
    EXPECT_EQ(opener, found);
    const std::string esr = Install("firefox-esr");
    EXPECT_EQ(1, FindBrowser(kFirefoxKey, found));
    EXPECT_EQ(esr, found);
    const std::string firefox = Install("firefox");
    EXPECT_EQ(1, FindBrowser(kFirefoxKey, found));
    EXPECT_EQ(firefox, found);
}

// A set override replaces the search even when xdg-open is installed. A bare name is looked up on
// PATH, while a missing file or an empty value gives 0.
TEST_F(BrowserLookupTest, AnOverrideIsTheOnlyCandidate) {
    Install("xdg-open");
    const std::string named = Install("named-browser");
    std::string found;
    {
        test::ScopedEnv byName(kDefaultBrowserVariable, "named-browser");
        EXPECT_EQ(1, FindBrowser(kDefaultBrowserKey, found));
        EXPECT_EQ(named, found);
    }
    {
        test::ScopedEnv missing(kDefaultBrowserVariable, dir.File("no-such-browser"));
        EXPECT_EQ(0, FindBrowser(kDefaultBrowserKey, found));
    }
    {
        test::ScopedEnv empty(kDefaultBrowserVariable, "");
        EXPECT_EQ(0, FindBrowser(kDefaultBrowserKey, found));
    }
    // A file that is there but cannot be run is no browser either.
    WriteWholeFile(dir.File("plain-file"), "text");
    test::ScopedEnv plain(kDefaultBrowserVariable, dir.File("plain-file"));
    EXPECT_EQ(0, FindBrowser(kDefaultBrowserKey, found));
}

}  // namespace
}  // namespace qv
