/*
 * Converts between plain site lines and their stored form, two decimal digits per character.
 * ScrambleLine refuses any line that holds a character it cannot store, while the unscramble side
 * reads whatever digits it is given.
 */
#include "sitedb/Scramble.h"

#include <algorithm>

namespace qv {

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

void UnscrambleLineInto(std::string_view stored, std::string& plain, size_t maxPlain) {
    // Both "4073" and "407" give 2 characters, because an odd last digit forms a group of its own;
    // maxPlain caps the count.
    size_t count = std::min(maxPlain, (stored.size() + 1) / 2);
    plain.resize(count);
    for (size_t k = 0; k < count; ++k) {
        size_t i = 2 * k;
        int value = 0;
        size_t end = std::min(i + 2, stored.size());
        // Digits are read up to the first non-digit, so "4x" reads 4 and "x4" reads 0. A group
        // "40" plus ScrambleOffset gives 72, which is 'H'.
        for (size_t j = i; j < end && IsDigit(stored[j]); ++j) value = value * 10 + (stored[j] - '0');
        plain[k] = static_cast<char>(value + ScrambleOffset);
    }
}

std::string UnscrambleLine(std::string_view stored) {
    std::string plain;
    UnscrambleLineInto(stored, plain, stored.size());
    return plain;
}

bool IsStorableCharacter(unsigned char c) {
    return c >= kLowestStorableCode && c <= kHighestStorableCode;
}

bool ScrambleLine(std::string_view plain, std::string& stored, size_t* badPosition) {
    std::string out;
    out.reserve(plain.size() * 2);
    for (size_t i = 0; i < plain.size(); ++i) {
        auto c = static_cast<unsigned char>(plain[i]);
        if (!IsStorableCharacter(c)) {
            if (badPosition) *badPosition = i;
            return false;
        }
        // 'i' (105) gives 73 and is stored as "73"; code 127 gives 95, the largest pair.
        int value = (c & 0x7F) - ScrambleOffset;
        out.push_back(static_cast<char>('0' + value / 10));
        out.push_back(static_cast<char>('0' + value % 10));
    }
    stored = std::move(out);
    return true;
}

}  // namespace qv
