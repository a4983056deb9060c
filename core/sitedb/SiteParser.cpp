#include "sitedb/SiteParser.h"

#include <algorithm>

namespace qv {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The pieces of a line between "|"s: a run of "|" is one separator and a
// leading or trailing "|" opens no piece, so a piece is never empty.
class PieceReader {
public:
    explicit PieceReader(std::string_view line) : line_(line) {}
    // An upper bound of the pieces still to come.
    size_t RemainingBound() const {
        return static_cast<size_t>(
                   std::count(line_.begin() + static_cast<std::ptrdiff_t>(pos_), line_.end(), '|')) +
               1;
    }
    bool Next(std::string_view& piece) {
        while (pos_ < line_.size() && line_[pos_] == '|') ++pos_;
        if (pos_ >= line_.size()) return false;
        size_t end = line_.find('|', pos_);
        if (end == std::string_view::npos) end = line_.size();
        piece = line_.substr(pos_, std::min(end - pos_, kMaxPiece));
        pos_ = end;
        return true;
    }

private:
    std::string_view line_;
    size_t pos_ = 0;
};

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

bool FieldUsed(const std::string& text) {
    return !text.empty() && text != " ";
}

std::unique_ptr<SiteRecord> ParseSiteLine(std::string_view plain) {
    auto record = std::make_unique<SiteRecord>();
    SiteRecord& r = *record;
    r.Complex = plain.find(kComplexMarker) != std::string_view::npos ? 1 : 0;

    PieceReader pieces(plain);
    std::string_view piece;
    if (pieces.Next(piece)) r.Fields[field::Name].assign(piece);

    // A line that ends early: the first missing field is " ", the rest up to
    // 32 stay empty, and field 33 is " " in any case.
    r.Fields[field::FixedQuery] = " ";
    for (int i = 1; i < kSiteFieldCount; ++i) {
        if (!pieces.Next(piece)) {
            r.Fields[static_cast<size_t>(i)] = " ";
            break;
        }
        r.Fields[static_cast<size_t>(i)].assign(TrimBlanks(piece));
    }

    if (r.Complex) {
        pieces.Next(piece);  // the "[COMPLEX]" marker's own place
        r.Categories.reserve(std::min<size_t>(kCategoryCount, pieces.RemainingBound()));
        while (static_cast<int>(r.Categories.size()) < kCategoryCount && pieces.Next(piece)) {
            std::string_view entry = TrimBlanks(piece);
            if (entry.empty()) continue;
            if (std::find(r.Categories.begin(), r.Categories.end(), entry) != r.Categories.end()) continue;
            r.Categories.emplace_back(entry);
            if (entry == "NULL") break;
        }
    }

    r.PickedCategory = "NULL";
    r.Selected = 0;
    r.Failed = 0;
    std::string& name = r.Fields[field::Name];
    size_t colon = name.find(':');
    if (colon != std::string::npos) {
        // "WN:Cool Stuff", "My: Site" and "Web:Site" all name what follows the colon.
        r.TypeCode = name.substr(0, 2);
        std::string display(TrimBlanks(std::string_view(name).substr(colon + 1)));
        name = std::move(display);
    } else {
        r.TypeCode = "DF";
    }
    return record;
}

}  // namespace qv
