#pragma once
// Small text tools shared by the logs and the run's windows: printf-style
// formatting and time texts that ignore the desktop's locale (the logs are
// read back by the report and must read the same in every country), and
// cutting a text to a byte limit without splitting a UTF-8 character, and
// HTML escaping for every text from data that goes into a page the program
// writes.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace qv {

// snprintf into a string of whatever length it needs, in the "C" locale.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// strftime on the local time of `when`, in the "C" locale (English names).
std::string FormatLocalTime(const char* format, TimePoint when);

// At most `maxBytes` bytes of `text`; a UTF-8 character that would be cut in
// two is left out whole.
std::string CutToBytes(std::string_view text, std::size_t maxBytes);

// Fills each "%s" of `format` with the next value, as a fixed buffer of
// `bufferBytes` bytes would hold it: when the whole is too long, the longest
// values are shortened so that the fixed text (tags, line end) stays whole.
std::string FormatPiece(std::size_t bufferBytes, std::string_view format,
                        std::initializer_list<std::string_view> values);

// `text` with the five characters that carry meaning in HTML (& < > " ')
// written as entities, so that a site name, profile value, error text, server
// answer or URL shows as text in the page, also inside a quoted attribute.
std::string HtmlEscape(std::string_view text);

// The line that tells the browser a page is UTF-8; it belongs in the page's
// head, within its first kilobyte.
inline constexpr std::string_view kHtmlCharsetMeta =
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">";

// A span of seconds as "%H:%M:%S", the hours counted within a day.
std::string FormatSpan(int64_t seconds);

// The minutes of a span counted within its hour: S/60 - (S/3600)*60.
int64_t MinutesPart(int64_t seconds);

}  // namespace qv
