/*
 * Converts the whole text of a site database between its plain and stored forms. Both directions
 * split the text with SplitLines, convert each line with the Scramble routines, and collect errors
 * and warnings that name the 1-based line. An error skips its line but checking goes on, so one
 * run reports every failing line, and output is kept only when no line failed. Warnings mirror how
 * LoadSiteDatabase will treat a line: an empty line ends the load, short lines are skipped and
 * long ones are cut.
 */
#include "sitedb/SiteDbText.h"

#include <cstdio>

#include "sitedb/Scramble.h"
#include "sitedb/SiteParser.h"

namespace qv {

namespace {

// Lines end at LF; a CR before it goes. A last line without LF still counts,
// but a final LF opens no further line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    // With the text "a\nb\n" the loop stops at position 4 after "b", so two lines come out; empty
    // text gives none.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

std::string LineLabel(size_t index) {
    return "line " + std::to_string(index + 1);
}

void WarnAboutEmptyLine(SiteDbConversion& result, size_t index, size_t lineCount) {
    // An empty last line draws no warning, since no line follows it to be lost.
    if (index + 1 < lineCount)
        result.warnings.push_back(LineLabel(index) +
                                  " is empty: the database ends there and the lines after it are never read");
}

}  // namespace

std::string DescribeCharacter(unsigned char c) {
    char buffer[64];
    switch (c) {
        case '\t': return "tab (code 9)";
        case '\r': return "carriage return (code 13)";
        default: break;
    }
    // Codes 32 to 126 print as themselves, such as 'A' (code 65); other codes show in hex, such as
    // byte 0x80 (code 128).
    if (c >= 32 && c < 127)
        std::snprintf(buffer, sizeof buffer, "'%c' (code %d)", c, c);
    else
        std::snprintf(buffer, sizeof buffer, "byte 0x%02X (code %d)", c, c);
    return buffer;
}

SiteDbConversion EncodeSiteDatabase(std::string_view plainText) {
    SiteDbConversion result;
    std::vector<std::string_view> lines = SplitLines(plainText);
    std::string out;
    // Each character becomes two digits, plus one LF per line.
    out.reserve(plainText.size() * 2 + lines.size());
    std::string stored;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        size_t bad = 0;
        if (!ScrambleLine(line, stored, &bad)) {
            result.errors.push_back(LineLabel(i) + ", column " + std::to_string(bad + 1) + ": " +
                                    DescribeCharacter(static_cast<unsigned char>(line[bad])) +
                                    " cannot be stored; only the characters from blank (code " +
                                    std::to_string(kLowestStorableCode) + ") to code " +
                                    std::to_string(kHighestStorableCode) + " can");
            continue;
        }
        if (line.empty()) WarnAboutEmptyLine(result, i, lines.size());
        // A short line without "|" draws no warning, though the loader skips every short line
        // either way.
        if (!line.empty() && line.size() <= kShortLineLimit && line.find('|') != std::string_view::npos)
            result.warnings.push_back(LineLabel(i) + " has only " + std::to_string(line.size()) +
                                      " characters: lines of 50 or fewer are not records");
        if (line.size() > kMaxPlainLine)
            result.warnings.push_back(LineLabel(i) + " is longer than " + std::to_string(kMaxPlainLine) +
                                      " characters and will be cut");
        // Every output line ends in LF, whatever line ending the input used.
        out += stored;
        out += '\n';
    }
    result.ok = result.errors.empty();
    if (result.ok) result.output = std::move(out);
    return result;
}

SiteDbConversion DecodeSiteDatabase(std::string_view storedText) {
    SiteDbConversion result;
    std::vector<std::string_view> lines = SplitLines(storedText);
    std::string out;
    out.reserve(storedText.size() / 2 + lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // Checked first, so UnscrambleLine never meets a non-digit here.
        size_t bad = line.find_first_not_of("0123456789");
        if (bad != std::string_view::npos) {
            result.errors.push_back(LineLabel(i) + ", column " + std::to_string(bad + 1) + ": " +
                                    DescribeCharacter(static_cast<unsigned char>(line[bad])) +
                                    " is not a digit; a stored line holds digits only");
            continue;
        }
        if (line.empty()) WarnAboutEmptyLine(result, i, lines.size());
        if (line.size() % 2 != 0)
            result.warnings.push_back(LineLabel(i) +
                                      " has an odd number of digits; its last digit is read alone");
        std::string plain = UnscrambleLine(line);
        for (size_t c = 0; c < plain.size(); ++c) {
            // A pair above 95 decodes past 127: "96" plus ScrambleOffset gives 128, which
            // ScrambleLine would refuse. Only the first such character of a line is reported.
            if (!IsStorableCharacter(static_cast<unsigned char>(plain[c]))) {
                result.warnings.push_back(
                    LineLabel(i) + ", character " + std::to_string(c + 1) + " decodes to " +
                    DescribeCharacter(static_cast<unsigned char>(plain[c])) + ", which encode would refuse");
                break;
            }
        }
        // Kept even when a warning was raised, so the output shows what the program would read.
        out += plain;
        out += '\n';
    }
    result.ok = result.errors.empty();
    if (result.ok) result.output = std::move(out);
    return result;
}

}  // namespace qv
