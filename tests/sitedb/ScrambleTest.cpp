/*
 * Tests the line scrambling. Each storable character becomes two decimal digits of its code minus
 * an offset, and the whole storable range must survive a round trip. Characters outside the range
 * are refused, with the index of the first bad one reported and the output left unchanged.
 * Decoding is lenient: it accepts an odd last digit, damaged groups, and a limit on the output
 * length.
 */
#include <gtest/gtest.h>

#include "sitedb/Scramble.h"

namespace qv {
namespace {

TEST(Scramble, EveryStorableCharacterTakesTwoDigitsAndComesBack) {
    std::string plain;
    for (int c = kLowestStorableCode; c <= kHighestStorableCode; ++c) plain += static_cast<char>(c);
    std::string stored;
    ASSERT_TRUE(ScrambleLine(plain, stored));
    // Two digits per character, so the output is exactly twice the input length.
    EXPECT_EQ(plain.size() * 2, stored.size());
    EXPECT_EQ(std::string::npos, stored.find_first_not_of("0123456789"));
    EXPECT_EQ(plain, UnscrambleLine(stored));
}

TEST(Scramble, KnownValues) {
    std::string stored;
    ASSERT_TRUE(ScrambleLine(" A|~", stored));
    // code - 32, two digits each
    EXPECT_EQ("00339294", stored);
}

TEST(Scramble, CharactersOutsideTheRangeAreRefusedAndNamed) {
    struct Case {
        std::string plain;
        size_t bad;
    };
    // Each case gives the index of its first bad byte: tab at 2, 0x1f at 1, the first byte of a
    // two-byte UTF-8 letter at 3, and CR at 0.
    const Case cases[] = {{"ab\tc", 2}, {"x\x1f", 1}, {std::string("caf\xc3\xa9"), 3}, {"\r", 0}};
    for (const auto& c : cases) {
        std::string stored = "unchanged";
        size_t bad = 99;
        EXPECT_FALSE(ScrambleLine(c.plain, stored, &bad)) << c.plain;
        EXPECT_EQ(c.bad, bad) << c.plain;
        // A refused line leaves the caller's output untouched.
        EXPECT_EQ("unchanged", stored);
    }
}

TEST(Unscramble, OddLastDigitIsAGroupOfItsOwn) {
    // "33" -> 'A', then "1" alone -> 1 + 32 = '!'
    EXPECT_EQ("A!", UnscrambleLine("331"));
    EXPECT_EQ("", UnscrambleLine(""));
}

TEST(Unscramble, DamagedGroupsStillGiveText) {
    // A group is read as its leading digits: "3x" -> 3, "x3" -> 0.
    EXPECT_EQ(std::string(1, static_cast<char>(3 + ScrambleOffset)) + " ", UnscrambleLine("3xx3"));
}

TEST(Unscramble, IntoStopsAtTheLimit) {
    std::string plain = "old";
    // The full input would decode to "ABCD". The limit of 3 stops after "ABC", and the old
    // contents are replaced rather than added to.
    UnscrambleLineInto("33343536", plain, 3);
    EXPECT_EQ("ABC", plain);
}

}  // namespace
}  // namespace qv
