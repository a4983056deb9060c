#pragma once
// The stored form of a site database line: every character becomes two
// decimal digits, its code (top bit cleared) minus ScrambleOffset.
#include <string>
#include <string_view>

namespace qv {

// The one offset every reader and writer of sites.enc uses. With 32 the
// blank maps to "00" and every printable ASCII character (32..126) to two
// digits (up to "94"); anything below a blank cannot be stored.
constexpr int ScrambleOffset = 32;
// Codes that survive a round trip: ScrambleOffset .. 127.
constexpr int kLowestStorableCode = ScrambleOffset;
constexpr int kHighestStorableCode = 127;

// The plain line of a stored one. Groups of two characters from the start;
// an odd last digit is a group of its own. A group is read as its leading
// decimal digits (none reads as 0), so a damaged line still gives text.
std::string UnscrambleLine(std::string_view stored);
// Same, appending to `plain` (cleared first) and stopping after `maxPlain`
// characters; lets the loader reuse one buffer for every line.
void UnscrambleLineInto(std::string_view stored, std::string& plain, size_t maxPlain);

// The stored form of a plain line. False when a character cannot be stored;
// `badPosition` then names the first one (0-based) and `stored` is unchanged.
bool ScrambleLine(std::string_view plain, std::string& stored, size_t* badPosition = nullptr);
bool IsStorableCharacter(unsigned char c);

}  // namespace qv
