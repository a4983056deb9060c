// The rules between a retrieved title and the checklist line, and the start
// address of a deep run.
#include <gtest/gtest.h>

#include "deep/DeepElement.h"
#include "deep/DeepSubmission.h"

namespace qv {
namespace {

// Titles of up to 65 characters are shown whole; a 70-character title keeps its first 60 and gains
// an ellipsis, 63 characters in all; an empty title stays empty.
TEST(DeepRulesTest, ShownTitleKeeps65AndCuts70To60) {
    std::string t65(65, 'x'), t70(70, 'y');
    EXPECT_EQ(t65, ShownTitle(t65));
    EXPECT_EQ(std::string(60, 'y') + "...", ShownTitle(t70));
    EXPECT_EQ("", ShownTitle(""));
}

// Error titles contain 404, or the words not and found in that order, in any case and spacing; not
// and found inside longer words such as Knotted, Cannot, Notes or foundry, or found before not, do
// not count.
TEST(DeepRulesTest, ErrorPageTitles) {
    struct Case {
        const char* title;
        bool error;
    } cases[] = {
        {"404", true},
        {"Error 404 - Page missing", true},
        {"Not Found", true},
        {"Page NOT   FOUND", true},
        {"not found.", true},
        {"Nothing Found Here", false},
        {"Notes on Foundations", false},
        {"Knotted Ropes", false},
        {"Another Page", false},
        {"Found it, not lost", false},
        {"Cannot foundry", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error, IsErrorPageTitle(c.title)) << c.title;
}

// The title is everything before the last " ( ", so parentheses inside it survive; a URL that is
// not http or https gives an empty title and the line minus its closing " )" as the URL. FullTitle
// stays empty in each case here.
TEST(DeepRulesTest, ChecklistLinesParseBack) {
    struct Case {
        const char* line;
        const char* title;
        const char* url;
    } cases[] = {
        {"About Us ( http://example.org/about.html )", "About Us", "http://example.org/about.html"},
        {"Secure ( https://example.org/s.html )", "Secure", "https://example.org/s.html"},
        {"Prices (from $5) ( http://example.org/p.html )", "Prices (from $5)", "http://example.org/p.html"},
        {"User Addition ( http://example.org/new.html )", "User Addition", "http://example.org/new.html"},
        {"Odd ( ftp://example.org/x )", "", "Odd ( ftp://example.org/x"},
        {"( http://example.org/ )", "", "http://example.org/"},
    };
    for (const Case& c : cases) {
        DeepElement e = ParseCheckListLine(c.line);
        EXPECT_EQ(c.title, e.Title) << c.line;
        EXPECT_EQ(c.url, e.Url) << c.line;
        EXPECT_EQ("", e.FullTitle) << c.line;
    }
    // CheckListLine builds the same title-and-URL form that the parser reads back.
    EXPECT_EQ("T ( http://e.org/ )", CheckListLine("T", "http://e.org/"));
}

// A slash is added only when the URL has no path; a URL with an existing path is returned
// unchanged.
TEST(DeepRulesTest, StartUrlGetsARootPathOnlyWhenItHasNone) {
    EXPECT_EQ("http://example.org/", DeepStartUrl("http://example.org"));
    EXPECT_EQ("http://example.org/", DeepStartUrl("http://example.org/"));
    EXPECT_EQ("http://example.org/shop/index.htm", DeepStartUrl("http://example.org/shop/index.htm"));
    EXPECT_EQ("https://example.org/", DeepStartUrl("https://example.org"));
}

}  // namespace
}  // namespace qv
