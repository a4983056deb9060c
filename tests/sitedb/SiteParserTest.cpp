/*
 * Tests ParseSiteLine, which splits a bar-separated plain line into a type code, a display name,
 * fields 1 to 33 and an optional category list, and gives back a record used through ->. Lines are
 * built with PlainLine, which fills missing fields with a single blank. The cases cover the type
 * prefix rules, trimming, padding of short lines, skipping of empty pieces, the [COMPLEX] category
 * tail and its limits, and the 512-character cut on every piece.
 */
#include <gtest/gtest.h>

#include "SiteDbFixtures.h"
#include "sitedb/SiteParser.h"

namespace qv {
namespace {

using test::PlainLine;

TEST(ParseSiteLine, NamePrefixesGiveTypeAndDisplayName) {
    struct Case {
        std::string firstPiece, type, name;
    };
    // When the first piece has a colon, its first two characters become the type and the trimmed
    // text after the colon becomes the name. So "Web:Site" gives "We", and "A:" gives type "A:"
    // with an empty name. Without a colon the type is DF.
    const Case cases[] = {
        {"WN:Cool Stuff", "WN", "Cool Stuff"},
        {"Cool Stuff", "DF", "Cool Stuff"},
        {"My: Site", "My", "Site"},
        {"Web:Site", "We", "Site"},
        {"SE:  Spaced  ", "SE", "Spaced"},
        {"Reviews: Best Of", "Re", "Best Of"},  // any colon makes a type prefix
        {"A:", "A:", ""},
    };
    for (const auto& c : cases) {
        auto r = ParseSiteLine(PlainLine(c.firstPiece));
        EXPECT_EQ(c.type, r->TypeCode) << c.firstPiece;
        EXPECT_EQ(c.name, r->Name()) << c.firstPiece;
    }
}

// A new record starts with PickedCategory "NULL", every flag at 0 and no categories or request
// parts, even when a URL and method are given.
TEST(ParseSiteLine, FreshRecordState) {
    auto r = ParseSiteLine(PlainLine("SE:Fresh", {{2, "http://x/"}, {3, "GET"}}));
    EXPECT_EQ("NULL", r->PickedCategory);
    EXPECT_EQ(0, r->Selected);
    EXPECT_EQ(0, r->Failed);
    EXPECT_EQ(0, r->Complex);
    EXPECT_TRUE(r->Categories.empty());
    EXPECT_TRUE(r->RequestBody.empty());
    EXPECT_TRUE(r->RequestHeaders.empty());
    EXPECT_TRUE(r->RequestUrl.empty());
}

// Fields are trimmed, and a field that is a single blank becomes empty, which FieldUsed reports as
// unused.
TEST(ParseSiteLine, FieldsAreTrimmedAndUnusedBlanksBecomeEmpty) {
    auto r = ParseSiteLine(PlainLine("SE:Trim", {{2, "  http://a/b  "}, {3, "POST"}, {33, "q=1 "}}));
    EXPECT_EQ("http://a/b", r->Fields[field::ActionUrl]);
    EXPECT_EQ("POST", r->Fields[field::Method]);
    EXPECT_EQ("", r->Fields[5]);  // written as one blank
    EXPECT_EQ("q=1", r->Fields[field::FixedQuery]);
    EXPECT_FALSE(FieldUsed(r->Fields[5]));
}

// With fields 1 to 19 given, field 20, the first missing one, gets " ", fields 21 to 32 stay empty
// and field 33 gets " ". This matches the loader test on field 32.
TEST(ParseSiteLine, ALineOfTwentyPiecesFillsTheRestAsTheFormatSays) {
    std::string line = "SE:Short";
    for (int i = 1; i <= 19; ++i) line += "|v" + std::to_string(i);
    auto r = ParseSiteLine(line);
    for (int i = 1; i <= 19; ++i) EXPECT_EQ("v" + std::to_string(i), r->Fields[static_cast<size_t>(i)]);
    EXPECT_EQ(" ", r->Fields[20]);
    for (int i = 21; i <= 32; ++i) EXPECT_EQ("", r->Fields[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(" ", r->Fields[33]);
}

TEST(ParseSiteLine, RunsOfBarsAndALeadingBarOpenNoPiece) {
    // Empty pieces are skipped rather than counted, so "1", the URL, "GET" and "kw5" land in
    // fields 1 to 4, and field 5 is the first missing one.
    auto r = ParseSiteLine("|SE:Bars||1|||http://h/|GET|||||kw5");
    EXPECT_EQ("Bars", r->Name());
    EXPECT_EQ("1", r->Fields[1]);
    EXPECT_EQ("http://h/", r->Fields[2]);
    EXPECT_EQ("GET", r->Fields[3]);
    EXPECT_EQ("kw5", r->Fields[4]);
    EXPECT_EQ(" ", r->Fields[5]);
}

// The first tail entry is the field name. Repeats and blank entries are dropped, reading stops
// after "NULL", which is kept, so "After" is never read. Category returns "" for any index past
// the end.
TEST(ParseSiteLine, CategoriesAreTrimmedAndDeduplicatedUpToTheEndMarker) {
    auto r =
        ParseSiteLine(PlainLine("DR:Cats", {}, {"cat", "Arts", "Arts", "  ", "Business", "NULL", "After"}));
    EXPECT_EQ(1, r->Complex);
    ASSERT_EQ((std::vector<std::string>{"cat", "Arts", "Business", "NULL"}), r->Categories);
    EXPECT_EQ("", r->Category(4));
    EXPECT_EQ("", r->Category(299));
}

// Entries are compared after trimming and with case, so " topic " repeats the field name and is
// dropped, while "Topic" is kept.
TEST(ParseSiteLine, ACategoryEqualToTheFieldNameIsADuplicateToo) {
    auto r = ParseSiteLine(PlainLine("DR:Same", {}, {"topic", " topic ", "Topic", "NULL"}));
    EXPECT_EQ((std::vector<std::string>{"topic", "Topic", "NULL"}), r->Categories);
}

// The marker inside any piece sets Complex. The piece after field 33 is skipped whatever it holds:
// in the first line that is the tail's own marker.
TEST(ParseSiteLine, MarkerAnywhereSetsComplexAndThePieceAfterField33IsSkipped) {
    auto r = ParseSiteLine(PlainLine("DR:Marked", {{5, "[COMPLEX]"}}, {"cat", "One", "NULL"}));
    EXPECT_EQ(1, r->Complex);
    // The tail's own "[COMPLEX]" is skipped; "cat" is entry 0.
    EXPECT_EQ((std::vector<std::string>{"cat", "One", "NULL"}), r->Categories);

    // Here the marker is only inside field 5, so "cat" is the skipped piece and "One" becomes
    // entry 0.
    std::string noMarkerInTail = PlainLine("DR:Elsewhere", {{5, "x[COMPLEX]"}}) + "|cat|One|NULL";
    r = ParseSiteLine(noMarkerInTail);
    EXPECT_EQ(1, r->Complex);
    EXPECT_EQ((std::vector<std::string>{"One", "NULL"}), r->Categories);  // "cat" took the skipped place
}

// With "cat" plus C1 to C320, only 300 entries are kept (cat and C1 to C299), and neither the rest
// nor "NULL" is read.
TEST(ParseSiteLine, AtMost300CategoryEntries) {
    std::vector<std::string> cats{"cat"};
    for (int i = 1; i <= 320; ++i) cats.push_back("C" + std::to_string(i));
    cats.push_back("NULL");
    auto r = ParseSiteLine(PlainLine("DR:Many", {}, cats));
    ASSERT_EQ(300u, r->Categories.size());
    EXPECT_EQ("C299", r->Categories[299]);
    EXPECT_EQ("", r->Category(300));
}

// The 520-character name and the 600-character URL are both cut to 512. The cut text does not
// become a piece of its own, so "GET" stays field 3.
TEST(ParseSiteLine, PiecesAreCutAt512Characters) {
    std::string longUrl(600, 'u');
    auto r = ParseSiteLine(PlainLine(std::string(520, 'N'), {{2, longUrl}, {3, "GET"}}));
    EXPECT_EQ(512u, r->Name().size());
    EXPECT_EQ(std::string(512, 'u'), r->Fields[2]);
    EXPECT_EQ("GET", r->Fields[3]);  // the cut part opens no extra piece
}

}  // namespace
}  // namespace qv
