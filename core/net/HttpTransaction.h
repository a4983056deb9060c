#pragma once
// One HTTP page transaction: GET a page or POST a form, follow at most one
// redirect, and leave every outcome in the caller's transaction record.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "state/BoundedText.h"

namespace qv {

class Clock;
struct TransactionRecord;

// The time-out a record gets when both of its time-out fields are 0.
constexpr int32_t kDefaultHttpTimeoutSec = 5;
// Connect attempts of the first request and of the redirected one.
constexpr int kConnectRetries = 2;
constexpr int kRedirectConnectRetries = 3;
// Body pieces: at most this many bytes each (a 1,023-byte buffer).
constexpr std::size_t kPieceBytes = 1022;
// The trace file the transaction appends to in the logs directory.
inline constexpr const char* kThreadTraceName = "THREAD.WRI";

inline constexpr const char* kAgentName = "Mozilla/4.0 (compatible; MSIE 4.01; MSN 2.5; Windows 98)";
inline constexpr const char* kAcceptList =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/vnd.ms-excel, application/msword, "
    "application/vnd.ms-powerpoint, */*";

// Runs one transaction on `record` (HTTP_URL, HTTP_METHOD, HTTP_POSTDATA,
// HTTP_HEADERS, the time-outs and HTTP_READPAGE in; HTTP_HOST, HTTP_HEADERS,
// HTTP_HTTP_RC, HTTP_RC, HTTP_MESSAGE, HTTP_HTTP_STATUS and HTTP_PAGE out).
// When the page is read, the header block and the page text are appended to
// THREAD.WRI in `logsDir` (nothing is written when `logsDir` is empty).
// The waits between connect attempts go through `clock`. The whole
// transaction ends after 4 x its time-out; when `stop` is given and becomes
// non-zero it ends within a fraction of a second (library error 12017).
// Thread-safe: each call uses its own library handles. Never throws.
void RunHttpTransaction(TransactionRecord& record, const std::string& logsDir, Clock& clock,
                        const std::atomic<int32_t>* stop = nullptr);

// Formats the header block for `host` with the extra lines that `headers`
// holds, writes it over `headers` and returns what the field now holds.
std::string BuildRequestHeaders(std::string_view host, BoundedText<1024>& headers);

// Removes markup from one piece of page text in place. `inTag` carries the
// in-tag state from one piece to the next; it starts false per transaction.
void RemoveMarkup(std::string& piece, bool& inTag);

}  // namespace qv
