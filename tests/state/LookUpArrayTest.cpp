/*
 * Checks the built-in keyword table that LookUpArray exposes. Build fills it with 54 groups, each
 * a topic word followed by related words. The tests pin the group order, each group's size, the
 * total of 201 words, and the exact spelling and order of the words in sample groups. They also
 * check that Clear empties the table and that repeated Build calls still leave 54 groups. The last
 * test shows the table shares storage with BuiltInKeywordGroups: group 28 has the same data
 * pointer in both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/LookUpArray.h"

namespace qv {
namespace {

// Topic names (each group's first word) in table order, with the number of
// words in the group: a dropped, moved or merged group shows up here.
struct GroupShape {
    // EXPECT_EQ compares this with a std::string word, so the text is compared, not the pointer.
    const char* first;
    size_t words;
};
// Indexed in step with the table, since entry i is checked against table[i]. The order is the
// table's own and not alphabetical (GENERAL follows MEDICAL AIDS), and the word counts add up to
// 201.
const GroupShape kShapes[] = {
    {"AIRCRAFT", 9},
    {"APPLIANCES", 9},
    {"BAKKIES", 1},
    {"BEAUTY CARE", 1},
    {"BOATS", 11},
    {"BOOKS", 7},
    {"BUILDING", 3},
    {"BUSINESS", 10},
    {"CAMPING", 3},
    {"CARAVANS", 1},
    {"CATERING", 5},
    {"CLOTHING", 2},
    {"COINS", 3},
    {"COMPUTER HARDWARE", 7},
    {"COMPUTER SOFTWARE", 7},
    {"COPIERS", 2},
    {"ELECTRICITY", 1},
    {"ELECTRONICS", 1},
    {"FLATS", 3},
    {"FURNITURE", 1},
    {"GARDENING", 1},
    {"HANDCRAFT", 1},
    {"HIFI", 2},
    {"HOLIDAY", 2},
    {"HOUSES", 3},
    {"JEWELLERY", 9},
    {"JOBS", 3},
    {"LIFTS", 3},
    {"LIVESTOCK", 17},
    {"MACHINERY", 1},
    {"MEDICAL AIDS", 2},
    {"GENERAL", 5},
    {"PAINTINGS", 2},
    {"PERSONALS", 2},
    {"PHOTGRAPH", 4},
    {"PLUMBING", 5},
    {"POOLS", 1},
    {"POTTERY", 2},
    {"SANITARYWARE", 1},
    {"SAUNA", 1},
    {"SECURITY", 2},
    {"SPARE PARTS", 2},
    {"SPECIAL SERVICES", 1},
    {"SPORTS", 15},
    {"STAMPS", 1},
    {"STANDS", 1},
    {"TV", 1},
    {"TRAILER", 2},
    {"TUITION", 3},
    {"VIDEO", 1},
    {"WEDDING", 1},
    {"RECREATION", 5},
    {"TECHNICAL", 7},
    {"GOVERNMENT", 5},
};

// Copies a group's words into strings so a whole group can be compared with a vector literal in
// one EXPECT_EQ.
std::vector<std::string> Words(const KeywordGroup& group) {
    return {group.begin(), group.end()};
}

TEST(LookUpArrayTest, HoldsTheFiftyFourGroupsInOrder) {
    LookUpArray table;
    // A new table holds nothing until Build is called.
    EXPECT_TRUE(table.Empty());
    table.Build();
    // ASSERT stops the test on a wrong count, because the loop reads kShapes[i] for every i below
    // Count and would run past its 54 entries.
    ASSERT_EQ(54, table.Count());
    size_t total = 0;
    for (int i = 0; i < table.Count(); ++i) {
        // Tags any failure in the loop with the 1-based group number, so the first group reports
        // as 1.
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(kShapes[i].first, table[i][0]);
        EXPECT_EQ(kShapes[i].words, table[i].size());
        total += table[i].size();
    }
    EXPECT_EQ(201u, total);
}

// Spellings are stored exactly as written, including dotted forms, spaces and an apostrophe, and
// each group keeps the topic word first.
TEST(LookUpArrayTest, KeepsTheWordsAsSpelledAndInOrder) {
    LookUpArray table;
    table.Build();
    EXPECT_EQ((std::vector<std::string>{"AIRCRAFT", "PLANE", "WING", "JET", "AIRLINE", "PROPELLER",
                                        "FUSELAGE", "AIRFOIL", "COKPIT"}),
              Words(table[0]));
    EXPECT_EQ((std::vector<std::string>{"BUSINESS", "COMMERCE", "COMPANY", "INC", "CO.", "STORE",
                                        "OPPORTUNITY", "ACCOUNTING", "SALES", "CONSULT"}),
              Words(table[7]));
    EXPECT_EQ((std::vector<std::string>{"CATERING", "FOOD", "CARTERER", "CATER", "PARTY"}), Words(table[10]));
    EXPECT_EQ((std::vector<std::string>{"HOLIDAY", "HOLIDAY ACCOMODATION"}), Words(table[23]));
    EXPECT_EQ((std::vector<std::string>{"HOUSES", "REALATOR", "INTERIOR DECORATING"}), Words(table[24]));
    EXPECT_EQ((std::vector<std::string>{"PHOTGRAPH", "LENS", "FLASH BULB", "SLR"}), Words(table[34]));
    EXPECT_EQ((std::vector<std::string>{"SPORTS", "VOLLYEBALL", "TENNIS", "SCUBA", "S.C.U.B.A.", "HOCKEY",
                                        "SOCCER", "BASKETBALL", "FOOTBAL", "LACROSSE", "SURFING",
                                        "ROLLERBLADE", "SKATING", "SKI", "CYCLING"}),
              Words(table[43]));
    EXPECT_EQ(
        (std::vector<std::string>{"TECHNICAL", "ENGINEER", "CAD", "C.A.D.", "CAM", "C.A.M.", "ELECTRONIC"}),
        Words(table[52]));
    EXPECT_EQ((std::vector<std::string>{"GOVERNMENT", "MILITARY", "FEDERAL", "GOVT", "GOV'T"}),
              Words(table[53]));
}

TEST(LookUpArrayTest, ClearEmptiesTheTableAndBuildRefillsIt) {
    LookUpArray table;
    table.Build();
    table.Clear();
    EXPECT_EQ(0, table.Count());
    table.Build();
    // A second Build in a row still leaves 54 groups, so Build replaces the contents rather than
    // appending.
    table.Build();
    EXPECT_EQ(54, table.Count());
    // The groups are shared static data: the table holds views of them.
    EXPECT_EQ(BuiltInKeywordGroups()[28].data(), table[28].data());
}

}  // namespace
}  // namespace qv
