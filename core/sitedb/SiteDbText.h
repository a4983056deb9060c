#pragma once
// Whole-file conversions between the plain, reviewable form of a site
// database and its stored form, for the maintainers' tool.
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct SiteDbConversion {
    bool ok = false;
    std::string output;                 // complete only when ok
    std::vector<std::string> errors;    // each names the line and the character
    std::vector<std::string> warnings;  // things the loader will treat specially
};

// Plain lines -> stored lines. A character that cannot be stored fails the
// whole conversion (no output), so nothing is mangled on the way.
SiteDbConversion EncodeSiteDatabase(std::string_view plainText);
// Stored lines -> plain lines, the way the program reads them. A stored line
// holds digits only; anything else fails the conversion.
SiteDbConversion DecodeSiteDatabase(std::string_view storedText);

// How a character is named in messages: 'x', or its code for the invisible.
std::string DescribeCharacter(unsigned char c);

}  // namespace qv
