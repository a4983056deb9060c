#include "logs/LogText.h"

#include <locale.h>

#include <algorithm>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace qv {

namespace {
// Switches the calling thread to the "C" locale for its lifetime. The Qt
// front end puts the process into the desktop's locale, which would turn
// "75.00" into "75,00" and "Thursday" into another language.
class CLocaleScope {
public:
    CLocaleScope() {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        if (cLocale != static_cast<locale_t>(0)) previous_ = uselocale(cLocale);
    }
    ~CLocaleScope() {
        if (previous_ != static_cast<locale_t>(0)) uselocale(previous_);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(0);
};

bool IsContinuationByte(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the UTF-8 sequence a lead byte opens; 0 for a byte that opens none.
std::size_t SequenceLength(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}
}  // namespace

std::string FormatText(const char* format, ...) {
    CLocaleScope cLocale;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

std::string FormatLocalTime(const char* format, TimePoint when) {
    CLocaleScope cLocale;
    return Clock::FormatLocal(format, when);
}

std::string CutToBytes(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    std::size_t cut = maxBytes;
    // Walk back over the continuation bytes just before the cut to the byte
    // that opens their character; drop that character when it would not fit.
    std::size_t start = cut;
    while (start > 0 && cut - start < 3 && IsContinuationByte(static_cast<unsigned char>(text[start - 1])))
        --start;
    if (start > 0) {
        std::size_t lead = start - 1;
        std::size_t length = SequenceLength(static_cast<unsigned char>(text[lead]));
        // Only a well-formed sequence counts as one character; text in a
        // single-byte code page is cut by bytes.
        bool whole = length > 1 && lead + length <= text.size();
        for (std::size_t i = lead + 1; whole && i < lead + length; ++i)
            whole = IsContinuationByte(static_cast<unsigned char>(text[i]));
        if (whole && lead + length > cut) cut = lead;
    }
    return std::string(text.substr(0, cut));
}

std::string FormatPiece(std::size_t bufferBytes, std::string_view format,
                        std::initializer_list<std::string_view> values) {
    // Split the format at its "%s" markers.
    std::vector<std::string_view> fixed;
    std::size_t from = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::size_t at = format.find("%s", from);
        if (at == std::string_view::npos) break;
        fixed.push_back(format.substr(from, at - from));
        from = at + 2;
    }
    fixed.push_back(format.substr(from));
    std::vector<std::string_view> parts(values.begin(), values.begin() + static_cast<long>(fixed.size() - 1));

    std::size_t limit = bufferBytes > 0 ? bufferBytes - 1 : 0;
    std::size_t fixedBytes = 0;
    for (auto f : fixed) fixedBytes += f.size();
    std::size_t valueBytes = 0;
    std::size_t longest = 0;
    for (auto v : parts) {
        valueBytes += v.size();
        longest = std::max(longest, v.size());
    }

    std::size_t cap = longest;
    if (fixedBytes + valueBytes > limit) {
        // The largest cap on each value's length with which the whole fits.
        std::size_t budget = limit > fixedBytes ? limit - fixedBytes : 0;
        std::size_t low = 0, high = longest;
        while (low < high) {
            std::size_t mid = (low + high + 1) / 2;
            std::size_t sum = 0;
            for (auto v : parts) sum += std::min(v.size(), mid);
            if (sum <= budget)
                low = mid;
            else
                high = mid - 1;
        }
        cap = low;
    }

    std::string out;
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        out += fixed[i];
        if (i < parts.size()) out += CutToBytes(parts[i], cap);
    }
    // Only a fixed text longer than the buffer itself can still be too long.
    return out.size() > limit ? CutToBytes(out, limit) : out;
}

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string FormatSpan(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    return FormatText("%02d:%02d:%02d", static_cast<int>((seconds / 3600) % 24),
                      static_cast<int>(MinutesPart(seconds)), static_cast<int>(seconds % 60));
}

int64_t MinutesPart(int64_t seconds) {
    return seconds / 60 - (seconds / 3600) * 60;
}

}  // namespace qv
