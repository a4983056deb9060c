#pragma once
// Turning one plain database line into a site record.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "state/SiteRecord.h"

namespace qv {

// A plain line is read up to this many characters, a piece up to 512.
constexpr size_t kMaxPlainLine = 49999;
constexpr size_t kMaxPiece = 512;
// Plain lines of 1..50 characters are not records.
constexpr size_t kShortLineLimit = 50;
inline constexpr const char* kComplexMarker = "[COMPLEX]";

// The record of a plain line (the caller has made sure it is longer than 50
// characters). Fields, categories and type code as the file format gives.
std::unique_ptr<SiteRecord> ParseSiteLine(std::string_view plain);

// Leading and trailing white space removed.
std::string_view TrimBlanks(std::string_view text);

// A field the site uses: neither empty nor the single blank that marks an
// unused field.
bool FieldUsed(const std::string& text);

}  // namespace qv
