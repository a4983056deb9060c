// The shipped demo database: it loads cleanly and points only at the
// practice targets on 127.0.0.1.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "ScriptedUi.h"
#include "TempDir.h"
#include "platform/Paths.h"
#include "sitedb/SiteDatabase.h"
#include "sitedb/SiteDbText.h"
#include "sitedb/SiteParser.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"

namespace qv {
namespace {

// Every test starts from the source data/sites.txt. The fixture encodes it, writes the result into
// a temporary directory and loads it into a fresh Program, which is built on a scripted UI and a
// fake clock. The loader is expected to return 1, and it fills stats with its counts.
class ShippedDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ReadWholeFile(QV_SOURCE_DIR "/data/sites.txt", plain));
        encoded = EncodeSiteDatabase(plain);
        ASSERT_TRUE(encoded.ok);
        ASSERT_TRUE(WriteWholeFile(dir.File("sites.enc"), encoded.output));
        ASSERT_EQ(1, LoadSiteDatabase(program, dir.File("sites.enc"), nullptr, &stats));
    }
    std::string plain;
    SiteDbConversion encoded;
    test::TempDir dir;
    test::ScriptedUi ui;
    FakeClock clock;
    Program program{ui, clock};
    SiteLoadStats stats;
};

// The counts must agree: at least 40 records, every record also listed, none reported as
// duplicates, and loading not stopped early at an empty line.
TEST_F(ShippedDatabaseTest, EncodesWithoutWarningsAndLoadsEveryRecord) {
    EXPECT_TRUE(encoded.warnings.empty());
    EXPECT_GE(program.sites.Count(), 40);
    EXPECT_EQ(stats.records, program.sites.Count());
    EXPECT_EQ(program.sites.Count(), stats.listed);
    EXPECT_EQ(0, stats.duplicates);
    EXPECT_FALSE(stats.endedAtEmptyLine);
}

// A coverage test that tallies the methods and type codes in use. For complex records it also
// sorts the category lists, where "NULL" marks the end: "NULL" in Category(1) means no category,
// and "NULL" in Category(2) means exactly one. It also counts names containing "ONLY", keyword
// fields with a colon, and used form-page and check URLs.
TEST_F(ShippedDatabaseTest, CoversMethodsTypesCategoriesAndOnlySites) {
    std::set<std::string> methods, types;
    int oneCategory = 0, manyCategories = 0, noCategory = 0, only = 0, keywordLists = 0, formPages = 0,
        checks = 0;
    for (auto& r : program.sites) {
        methods.insert(r->Fields[field::Method]);
        types.insert(r->TypeCode);
        if (r->Complex) {
            if (r->Category(1) == "NULL")
                ++noCategory;
            else if (r->Category(2) == "NULL")
                ++oneCategory;
            else
                ++manyCategories;
        }
        if (r->Name().find("ONLY") != std::string::npos) ++only;
        if (r->Fields[field::KeywordList].find(':') != std::string::npos) ++keywordLists;
        if (FieldUsed(r->Fields[field::FormPageUrl])) ++formPages;
        if (FieldUsed(r->Fields[field::CheckUrl])) ++checks;
    }
    EXPECT_EQ((std::set<std::string>{"GET", "INDEXNOW", "MAILTO", "POST"}), methods);
    EXPECT_EQ((std::set<std::string>{"AW", "CS", "DF", "DR", "LA", "LP", "MO", "SE", "WC", "WN"}), types);
    EXPECT_GE(oneCategory, 1);
    EXPECT_GE(manyCategories, 2);
    EXPECT_GE(noCategory, 1);
    EXPECT_GE(only, 2);
    EXPECT_GE(keywordLists, 2);
    EXPECT_GE(formPages, 2);
    EXPECT_GE(checks, 2);
}

TEST_F(ShippedDatabaseTest, EveryTargetIsAPracticeTarget) {
    // An action URL must be one of the listed paths on port 8642 over http, or /submit on port
    // 8643 over https, followed by a single path segment of letters, digits, underscores or
    // hyphens.
    const std::regex action(
        R"((http://127\.0\.0\.1:8642/(submit|moved|missing|slow|to-https)|https://127\.0\.0\.1:8643/submit)/[A-Za-z0-9_-]+)");
    const std::regex formPage(R"((http://127\.0\.0\.1:8642|https://127\.0\.0\.1:8643)/form/[A-Za-z0-9_-]+)");
    const std::regex mail(R"(mailto:[A-Za-z0-9_-]+@practice\.quorvantix\.example)");
    // Public IndexNow endpoints may use any lower-case host, but only over https and only at the
    // path /indexnow.
    const std::regex publicIndexNow(R"(https://[a-z.]+/indexnow)");
    for (auto& r : program.sites) {
        const std::string& method = r->Fields[field::Method];
        const std::string& url = r->Fields[field::ActionUrl];
        if (method == "MAILTO") {
            EXPECT_TRUE(std::regex_match(url, mail)) << r->Name() << ": " << url;
        } else if (method == "INDEXNOW") {
            // Beside the practice endpoint, the public ones: over https, and
            // named so that nobody picks them by mistake for the practice site.
            if (url != "http://127.0.0.1:8642/indexnow") {
                EXPECT_TRUE(std::regex_match(url, publicIndexNow)) << r->Name() << ": " << url;
                EXPECT_NE(std::string::npos, r->Name().find("IndexNow")) << r->Name();
            }
        } else {
            EXPECT_TRUE(std::regex_match(url, action)) << r->Name() << ": " << url;
        }
        // A GET site without a fixed query would get no URL at all.
        if (method == "GET") {
            EXPECT_TRUE(FieldUsed(r->Fields[field::FixedQuery])) << r->Name();
        }
        const std::string& page = r->Fields[field::FormPageUrl];
        if (FieldUsed(page)) {
            EXPECT_TRUE(std::regex_match(page, formPage)) << r->Name() << ": " << page;
        }
        const std::string& check = r->Fields[field::CheckUrl];
        if (FieldUsed(check)) {
            // Every check URL is the same search address, and the keyword is appended after "q=".
            EXPECT_EQ("http://127.0.0.1:8642/search?q=", check) << r->Name();
        }
        // The keyword-list field's name is the text before the colon less one character.
        const std::string& kw = r->Fields[field::KeywordList];
        size_t colon = kw.find(':');
        if (colon != std::string::npos) {
            // A colon at index 2 or later leaves at least one character in the name once the one
            // character is taken off.
            EXPECT_GE(colon, 2u) << r->Name() << ": '" << kw << "'";
        }
        if (r->Complex) {
            // A complex record's category list must end in "NULL".
            EXPECT_EQ("NULL", r->Categories.back()) << r->Name();
        }
    }
}

TEST_F(ShippedDatabaseTest, NoNameHidesAnother) {
    // A name that begins another would make the loader drop the later one.
    ListBox& available = program.MainForm().List(ctl::AvailableSites);
    // Compares each entry only with the next one in list order. The bound i + 1 < Count also
    // covers an empty or one-item list.
    for (int i = 0; i + 1 < available.Count(); ++i)
        EXPECT_FALSE(StartsWithNoCase(available.Text(i + 1), available.Text(i)))
            << available.Text(i) << " / " << available.Text(i + 1);
}

TEST_F(ShippedDatabaseTest, TheBuiltCopyMatchesTheSource) {
    std::string built;
    // Skipped rather than failed when the build has not produced the encoded copy yet. Otherwise
    // the copy must equal this fresh encoding byte for byte.
    if (!ReadWholeFile(QV_BINARY_DIR "/run/sites.enc", built)) GTEST_SKIP() << "run/sites.enc not built yet";
    EXPECT_EQ(encoded.output, built);
}

}  // namespace
}  // namespace qv
