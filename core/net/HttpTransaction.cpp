/*
 * Performs one HTTP GET or POST described by a TransactionRecord through libcurl, follows at most
 * one 301 to 303 redirect, and writes the outcome back into the record. Transact builds the wire
 * headers and the Request. Exchange retries failed connects and hands each handle to DriveHandle,
 * whose loop enforces the idle time-out, the overall deadline and the stop flag while the
 * callbacks fill an ExchangeState. PageReader strips markup from the body into the bounded page.
 * CTearException, LocationTooLong and LibraryFailure carry failures to RunHttpTransaction, which
 * turns them into record fields and lets nothing escape.
 */
#include "net/HttpTransaction.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "net/HttpUrl.h"
#include "net/PageSession.h"
#include "platform/AppendToFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "state/TransactionRecord.h"

namespace qv {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A redirect to a URL too long to follow.
struct LocationTooLong {
    std::size_t bytes;
};

// Raised inside the transaction only, and always caught at its end.
class CTearException : public std::exception {
public:
    // The code chooses the message ReportTear writes; Transact raises codes 1 to 8.
    explicit CTearException(int code) : code_(code) {}
    int Code() const { return code_; }
    const char* what() const noexcept override { return "page transaction torn off"; }

private:
    int code_;
};

// A failure of the HTTP library: its number (12,000 and above) and text.
struct LibraryFailure {
    uint32_t number;
    std::string text;
};

// Raw response headers kept for the redirect look-up; more is not kept.
constexpr std::size_t kMaxRawHeaders = 64 * 1024;
// A redirect to a longer URL is not followed.
constexpr std::size_t kMaxLocationBytes = 8192;
// A whole transaction, both requests and their connect attempts included,
// ends after this many times its time-out T.
constexpr int64_t kDeadlineFactor = 4;

// Formats into a 1024-byte buffer; a longer result is cut to 1023 bytes, and an encoding error
// gives an empty string.
std::string Format(const char* format, auto... values) {
    char buffer[1024];
    int n = std::snprintf(buffer, sizeof buffer, format, values...);
    if (n < 0) return {};
    return std::string(buffer, static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n)
                                                                           : sizeof buffer - 1);
}

// Reads the body in pieces: up to and including a line feed, at most
// kPieceBytes bytes, carriage returns dropped; each piece loses its markup
// and is appended to the page while it fits.
class PageReader {
public:
    explicit PageReader(BoundedText<kPageWidth>& page) : page_(page) { piece_.reserve(kPieceBytes + 1); }

    // False once the page is full.
    bool Feed(const char* data, std::size_t size) {
        // Stops consuming once the page is full; the remaining bytes are dropped, and the false
        // return tells the body callback to abort.
        for (std::size_t i = 0; i < size && !full_; ++i) {
            char c = data[i];
            if (c == '\r') continue;
            piece_.push_back(c);
            // A piece ends at a line feed or at kPieceBytes bytes, so a long line without breaks
            // is taken in fixed pieces. inTag_ carries an open tag from one piece to the next.
            if (c == '\n' || piece_.size() == kPieceBytes) Flush();
        }
        return !full_;
    }
    // The last piece, when the body did not end with a line feed.
    bool Finish() {
        if (!full_ && !piece_.empty()) Flush();
        return !full_;
    }
    bool Full() const { return full_; }

private:
    void Flush() {
        RemoveMarkup(piece_, inTag_);
        // A piece that would overflow is dropped whole and marks the page full, so the page never
        // holds part of a piece, and every later piece is ignored.
        if (page_.size() + piece_.size() > BoundedText<kPageWidth>::kCapacity) {
            full_ = true;
        } else {
            page_.Append(piece_);
        }
        piece_.clear();
    }

    BoundedText<kPageWidth>& page_;
    std::string piece_;
    bool inTag_ = false;
    bool full_ = false;
};

// One request as the transaction wants it sent.
struct Request {
    std::string url;
    bool post = false;
    std::string_view body;
    const std::vector<std::string>* headerLines = nullptr;
    int64_t timeoutMs = 0;
    SteadyClock::time_point deadline = SteadyClock::time_point::max();  // of the whole transaction
    int64_t deadlineMs = 0;                                             // its length, for the text
    const std::atomic<int32_t>* stop = nullptr;
    // Connect attempts; a retry happens only when no connection was ever made.
    int attempts = 1;
    int64_t backoffMs = 0;
    PageReader* reader = nullptr;        // nullptr: the body is never read
    // Called with the final status; false ends the exchange after the headers without reading the
    // body.
    std::function<bool(long)> wantBody;  // by the final status
};

struct ExchangeResult {
    CURLcode code = CURLE_OK;
    std::string errorText;
    long verifyResult = 0;  // the certificate check's outcome (X509_V_OK is 0)
    bool answered = false;  // the final response's headers are complete
    long status = 0;
    std::string rawHeaders;
    std::size_t locationBytes = 0;
    bool pageFull = false;
};

// What the library's callbacks share with the loop that drives one handle.
struct ExchangeState {
    CURL* handle = nullptr;
    const Request* request = nullptr;
    bool connected = false;
    SteadyClock::time_point lastActivity;
    bool answered = false;
    bool stoppedAfterHeaders = false;
    long status = 0;
    std::string rawHeaders;
    std::size_t locationBytes = 0;  // a Location line too long to keep
    bool pageFull = false;

    void Touch() { lastActivity = SteadyClock::now(); }
};

bool EqualNoCase(std::string_view a, std::string_view b);

// libcurl calls this once the connection is up, just before the request goes out. From then on
// DriveHandle applies the idle time-out.
int OnConnected(void* user, char*, char*, int, int) {
    auto* state = static_cast<ExchangeState*>(user);
    state->connected = true;
    state->Touch();
    return CURL_PREREQFUNC_OK;
}

std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<ExchangeState*>(user);
    std::size_t length = size * count;
    state->Touch();
    std::string_view line(data, length);
    // A new status line starts a fresh header set, so after a 100 Continue only the final
    // response's headers remain.
    if (line.starts_with("HTTP/")) state->rawHeaders.clear();  // an interim answer is not kept
    // Past kMaxRawHeaders bytes, lines are no longer kept. A Location line's value length is still
    // noted, so the redirect is refused with its size rather than reported as missing.
    if (state->rawHeaders.size() + length <= kMaxRawHeaders) {
        state->rawHeaders.append(line);
    } else {
        std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && EqualNoCase(line.substr(0, colon), "Location")) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            while (!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' '))
                value.remove_suffix(1);
            state->locationBytes = value.size();
        }
    }
    // The blank line ends a header block. A 1xx block is interim and passed over; a status below
    // 100 (0 when none was read) is treated as final.
    if (line == "\r\n" || line == "\n") {
        long status = 0;
        curl_easy_getinfo(state->handle, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200 || status < 100) {
            state->answered = true;
            state->status = status;
            const Request& request = *state->request;
            if (!request.reader || !request.wantBody || !request.wantBody(status)) {
                // The body is not wanted: end the exchange after the headers.
                state->stoppedAfterHeaders = true;
                // Returning less than the length makes libcurl fail with CURLE_WRITE_ERROR, which
                // DriveHandle turns back into success through stoppedAfterHeaders.
                return 0;
            }
        }
    }
    return length;
}

std::size_t OnBodyData(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<ExchangeState*>(user);
    std::size_t length = size * count;
    state->Touch();
    PageReader* reader = state->request->reader;
    // With no reader the body is taken and discarded.
    if (!reader) return length;
    if (!reader->Feed(data, length)) {
        state->pageFull = true;
        // This abort also ends in CURLE_WRITE_ERROR, which is cleared later through pageFull.
        return 0;
    }
    return length;
}

// Drives one handle to its end. Connecting (name look-up included) is bounded
// by the library's connect time-out; after that, every wait for the server to
// take or give data is bounded by the time-out here.
ExchangeResult DriveHandle(CURL* handle, ExchangeState& state, char* errorBuffer) {
    ExchangeResult result;
    CURLM* multi = curl_multi_init();
    if (!multi) {
        result.code = CURLE_OUT_OF_MEMORY;
        return result;
    }
    const int64_t timeoutMs = state.request->timeoutMs;
    const Request& request = *state.request;
    bool timedOut = false;
    bool pastDeadline = false;
    bool stopped = false;
    // A single easy handle runs in a private multi handle, so this loop can check the stop flag,
    // the deadline and the idle time between polls.
    bool failed = curl_multi_add_handle(multi, handle) != CURLM_OK;
    while (!failed) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            failed = true;
            break;
        }
        // A running count of 0 means the transfer has ended; its result is read from the info
        // queue below.
        if (running == 0) break;
        if (request.stop && request.stop->load()) {
            stopped = true;
            break;
        }
        SteadyClock::time_point now = SteadyClock::now();
        if (now >= request.deadline) {
            pastDeadline = true;
            break;
        }
        // A stop request is looked at several times a second.
        int waitMs = request.stop ? 200 : 1000;
        // The poll never sleeps past the deadline; with 150 ms left, the wait is min(200 or 1000,
        // 151).
        waitMs = static_cast<int>(std::min<int64_t>(
            waitMs,
            std::chrono::duration_cast<std::chrono::milliseconds>(request.deadline - now).count() + 1));
        // Idle time counts only after the connection is up, since libcurl's connect time-out
        // bounds the time before. With a 10000 ms time-out and 4000 ms since the last byte, the
        // wait is at most 6000 ms.
        if (state.connected) {
            auto idle =
                std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - state.lastActivity)
                    .count();
            if (idle >= timeoutMs) {
                timedOut = true;
                break;
            }
            waitMs = static_cast<int>(std::min<int64_t>(waitMs, timeoutMs - idle));
        }
        if (curl_multi_poll(multi, nullptr, 0, waitMs, nullptr) != CURLM_OK) {
            failed = true;
            break;
        }
    }
    if (stopped) {
        result.code = CURLE_ABORTED_BY_CALLBACK;
        result.errorText = "The transaction was stopped";
    } else if (pastDeadline) {
        result.code = CURLE_OPERATION_TIMEDOUT;
        result.errorText = Format(
            "The transaction took longer than %lld milliseconds in all (the server sent too "
            "slowly or kept sending)",
            static_cast<long long>(request.deadlineMs));
    } else if (timedOut) {
        result.code = CURLE_OPERATION_TIMEDOUT;
        result.errorText =
            Format("Operation timed out after %lld milliseconds waiting for the server's next line or data",
                   static_cast<long long>(timeoutMs));
    } else if (failed) {
        // A failure of the multi interface itself is reported as out of memory; the check below
        // may turn it into a header failure.
        result.code = CURLE_OUT_OF_MEMORY;
    } else {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
                result.code = message->data.result;
        }
    }
    curl_multi_remove_handle(multi, handle);
    curl_multi_cleanup(multi);

    // A write error that the callbacks caused on purpose is not a failure: either the headers
    // ended a body that was not wanted, or the page was full.
    if (result.code == CURLE_WRITE_ERROR && (state.stoppedAfterHeaders || state.pageFull))
        result.code = CURLE_OK;
    if (result.code == CURLE_OUT_OF_MEMORY && state.connected && !state.answered) {
        // The library refuses a header line past its limit this way.
        result.code = CURLE_WEIRD_SERVER_REPLY;
        result.errorText = Format("The server sent a header line longer than %d bytes", CURL_MAX_HTTP_HEADER);
    }
    if (result.code != CURLE_OK && result.errorText.empty())
        result.errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result.code);
    // Read for every outcome; TlsFailure uses it to classify a certificate failure.
    curl_easy_getinfo(handle, CURLINFO_SSL_VERIFYRESULT, &result.verifyResult);
    result.answered = state.answered;
    result.status = state.status;
    result.rawHeaders = std::move(state.rawHeaders);
    result.locationBytes = state.locationBytes;
    result.pageFull = state.pageFull;
    // Only an exchange that finished normally with its body being read flushes the last piece that
    // had no line feed, and Finish can still find the page full.
    if (result.code == CURLE_OK && !state.stoppedAfterHeaders && !state.pageFull && state.request->reader &&
        state.answered) {
        if (!state.request->reader->Finish()) result.pageFull = true;
    }
    return result;
}

bool IsConnectFailure(CURLcode code) {
    return code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT ||
           code == CURLE_COULDNT_RESOLVE_HOST;
}

// Sends one request, trying to connect up to `attempts` times with the
// back-off between tries.
ExchangeResult Exchange(CPageSession& session, const Request& request, Clock& clock) {
    for (int attempt = 1;; ++attempt) {
        CURL* handle = session.OpenHandle();
        if (!handle) throw LibraryFailure{LibraryErrorNumber(CURLE_OUT_OF_MEMORY), "Out of memory"};
        // The list frees all its nodes. Release comes before reset because the append returns the
        // same head, and resetting without release would free the list just extended.
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
        for (const std::string& line : *request.headerLines) {
            curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
            if (!grown) {
                session.CloseHandle(handle);
                // A failed header append closes the handle and tears the transaction with code 5.
                throw CTearException(5);
            }
            headers.release();
            headers.reset(grown);
        }
        char errorBuffer[CURL_ERROR_SIZE] = {};
        ExchangeState state;
        state.handle = handle;
        state.request = &request;
        state.Touch();

        curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
        // PATH_AS_IS sends "./" and "../" segments exactly as the record has them.
        curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
        int64_t untilDeadline =
            std::chrono::duration_cast<std::chrono::milliseconds>(request.deadline - SteadyClock::now())
                .count();
        // The connect time-out is the shorter of the time-out and the time left to the deadline,
        // and at least 1 ms, because 0 would give libcurl's default.
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(std::max<int64_t>(1, std::min(request.timeoutMs, untilDeadline))));
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, OnConnected);
        curl_easy_setopt(handle, CURLOPT_PREREQDATA, &state);
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeaderLine);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, &state);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBodyData);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &state);
        if (request.post) {
            curl_easy_setopt(handle, CURLOPT_POST, 1L);
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
            // libcurl does not copy POSTFIELDS, so the body must outlive the exchange; it points
            // into the record.
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
        } else {
            curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        }

        ExchangeResult result = DriveHandle(handle, state, errorBuffer);
        bool connected = state.connected;
        session.CloseHandle(handle);
        // A retry needs all of these: no connection was ever made, the code is a connect failure,
        // attempts remain, the deadline has not passed and no stop was asked. A failure after
        // connecting is never repeated.
        if (result.code != CURLE_OK && !connected && IsConnectFailure(result.code) &&
            attempt < request.attempts && SteadyClock::now() < request.deadline &&
            !(request.stop && request.stop->load())) {
            // The back-off is a third of the time-out (3333 ms for 10000 ms) and counts against
            // the same deadline.
            clock.SleepMs(request.backoffMs);
            continue;
        }
        return result;
    }
}

bool IsTokenChar(char c) {
    // The < 128 test keeps out high bytes that isalnum may accept in some locales.
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The lines of the header block that go on the wire. A line that cannot be
// a header ("User Agent" with its blank, a line without a name) stays in the
// record but is not sent; the library sends its own Host line, which names
// the host actually asked. With `addIfNew` a name is sent only once, the
// first line winning.
std::vector<std::string> WireHeaderLines(std::string_view block, bool addIfNew) {
    std::vector<std::string> lines;
    std::vector<std::string> names;
    while (!block.empty()) {
        std::size_t end = block.find('\n');
        std::string_view line = block.substr(0, end);
        block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::size_t colon = line.find(':');
        // A line with no colon, or with the colon first, has no name and is left out.
        if (colon == std::string_view::npos || colon == 0) continue;
        std::string_view name = line.substr(0, colon);
        bool token = true;
        for (char c : name) token = token && IsTokenChar(c);
        bool clean = true;
        // A control character other than tab, or DEL, anywhere in the line would break the
        // request's framing, so the whole line is dropped.
        for (char c : line)
            clean = clean && (c == '\t' || static_cast<unsigned char>(c) >= 0x20) && c != 0x7f;
        if (!token || !clean || EqualNoCase(name, "Host")) continue;
        if (addIfNew) {
            bool seen = false;
            // Names are compared without regard to case, so "Accept" and "accept" count as one
            // name.
            for (const std::string& n : names) seen = seen || EqualNoCase(n, name);
            if (seen) continue;
            names.emplace_back(name);
        }
        lines.emplace_back(line);
    }
    // The library would announce a body with "Expect"; the server is not asked.
    lines.emplace_back("Expect:");
    return lines;
}

// Bytes that cannot stand in a request target go out percent-encoded.
std::string EncodeTarget(const std::string& object) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(object.size());
    for (char c : object) {
        auto byte = static_cast<unsigned char>(c);
        // Space, control bytes, DEL and every byte above 0x7e are encoded; '%' is kept, so
        // existing escapes pass through unchanged. "/a b" becomes "/a%20b".
        if (byte <= 0x20 || byte >= 0x7f) {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string WireUrl(const CrackedUrl& url) {
    return url.scheme + "://" + url.host + ":" + std::to_string(url.port) + EncodeTarget(url.object);
}

bool IsWebScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

// Whether a location begins with a scheme other than http and https
// ("mailto:", "ftp:"), which no browser would resolve against the page.
bool HasOtherScheme(std::string_view location) {
    while (!location.empty() && (location.front() == ' ' || location.front() == '\t'))
        location.remove_prefix(1);
    std::size_t colon = location.find(':');
    // A scheme must begin with a letter and hold only letters, digits, '+', '-' and '.'; anything
    // else is treated as a relative location.
    if (colon == std::string_view::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(location[0])))
        return false;
    std::string scheme;
    for (char c : location.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
        scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return !IsWebScheme(scheme);
}

// The value of the Location header (its name in any letter case, blanks
// around the value dropped), or false when there is none.
bool FindLocation(std::string_view headers, std::string& location) {
    while (!headers.empty()) {
        std::size_t end = headers.find('\n');
        std::string_view line = headers.substr(0, end);
        headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::size_t colon = line.find(':');
        // The first Location line wins.
        if (colon == std::string_view::npos || !EqualNoCase(line.substr(0, colon), "Location")) continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        location = std::string(value);
        return true;
    }
    return false;
}

bool IsTlsFailure(CURLcode code) {
    switch (code) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT: return true;
        default: return false;
    }
}

// A TLS failure by what the user can do about it: a certificate out of its
// dates, one for another host, one from an unknown authority, or no secure
// channel at all (a handshake or protocol failure).
LibraryFailure TlsFailure(const ExchangeResult& answer, const std::string& host) {
    const long verify = answer.verifyResult;
    // An OpenSSL verification code gives the more precise text; otherwise libcurl's own text is
    // used.
    const std::string detail = answer.code == CURLE_PEER_FAILED_VERIFICATION && verify != X509_V_OK
                                   ? X509_verify_cert_error_string(verify)
                                   : answer.errorText;
    if (answer.code == CURLE_PEER_FAILED_VERIFICATION) {
        switch (verify) {
            case X509_V_ERR_CERT_HAS_EXPIRED:
            case X509_V_ERR_CERT_NOT_YET_VALID:
            case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
            case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
                return {kErrorCertificateDate,
                        "The server's certificate has expired or is not yet valid (" + detail + ")"};
            case X509_V_ERR_HOSTNAME_MISMATCH:
            case X509_V_ERR_IP_ADDRESS_MISMATCH:
                return {kErrorCertificateName, "The server's certificate does not name the host " + host};
            default:
                // The library checks the name itself after the chain, and
                // says so in its text only.
                if (verify == X509_V_OK || answer.errorText.find("target host name") != std::string::npos)
                    return {kErrorCertificateName, "The server's certificate does not name the host " + host};
                return {kErrorCertificateAuthority,
                        "The server's certificate was issued by an authority that is not trusted (" + detail +
                            ")"};
        }
    }
    // Every other TLS code, handshake and protocol failures included, is reported as a failure to
    // set up a secure channel.
    return {kErrorSecureChannel, "A secure channel to the server could not be set up (" + detail + ")"};
}

// The failure of an exchange that got no complete answer, always with a text.
LibraryFailure Unanswered(const ExchangeResult& answer, const std::string& host) {
    if (IsTlsFailure(answer.code)) return TlsFailure(answer, host);
    // An exchange that ended without an error but with no final header block counts as nothing
    // received.
    CURLcode code = answer.code == CURLE_OK ? CURLE_GOT_NOTHING : answer.code;
    std::string text = answer.errorText;
    if (text.empty()) text = curl_easy_strerror(code);
    if (answer.code == CURLE_OK) text = "The server closed the connection before its answer was complete";
    return LibraryFailure{LibraryErrorNumber(code), text};
}

void Trace(const std::string& tracePath, const std::string& text, Clock& clock) {
    // An empty trace path turns tracing off.
    if (!tracePath.empty()) AppendToFile(tracePath, text, clock);
}

// The transaction proper; raises CTearException and LibraryFailure.
void Transact(TransactionRecord& r, CPageSession& session, const std::string& tracePath, Clock& clock,
              const std::atomic<int32_t>* stop) {
    // A time-out of zero is replaced by the default and written back to the record.
    if (r.HTTP_TIMEOUT_SEC == 0 && r.HTTP_TIMEOUT_MSEC == 0) r.HTTP_TIMEOUT_SEC = kDefaultHttpTimeoutSec;
    // 5 s and 250 ms give 5250 ms; the result is then held between 1 and INT32_MAX.
    int64_t timeoutMs = static_cast<int64_t>(r.HTTP_TIMEOUT_SEC) * 1000 + r.HTTP_TIMEOUT_MSEC;
    if (timeoutMs < 1) timeoutMs = 1;
    if (timeoutMs > INT32_MAX) timeoutMs = INT32_MAX;

    CrackedUrl url;
    // Only http and https URLs go further; anything else tears with code 1.
    if (!CrackUrl(r.HTTP_URL.str(), url) || !IsWebScheme(url.scheme)) throw CTearException(1);
    r.HTTP_HOST = url.host;

    bool post = r.HTTP_METHOD == "POST";
    bool get = !post && r.HTTP_METHOD == "GET";
    if (!post && !get) {
        // An unknown method fails without raising: HTTP_RC is set to 0 and the message is set.
        r.HTTP_MESSAGE = "Invalid Protocol Type";
        r.HTTP_RC = 0;
        return;
    }

    const std::string block = BuildRequestHeaders(r.HTTP_HOST.view(), r.HTTP_HEADERS);
    // The first request of a POST sends every line, repeats included. A GET, and the redirect,
    // send each name once.
    const std::vector<std::string> firstLines = WireHeaderLines(block, get);
    const std::vector<std::string> redirectLines = WireHeaderLines(block, true);
    PageReader reader(r.HTTP_PAGE);

    Request first;
    first.url = WireUrl(url);
    first.post = post;
    if (post) first.body = r.HTTP_POSTDATA.view();
    first.headerLines = &firstLines;
    first.timeoutMs = timeoutMs;
    // The deadline is four time-outs from now and is shared with the redirect. With 5250 ms, both
    // requests must finish within 21000 ms in all.
    first.deadlineMs = timeoutMs * kDeadlineFactor;
    first.deadline = SteadyClock::now() + std::chrono::milliseconds(first.deadlineMs);
    first.stop = stop;
    first.attempts = kConnectRetries;
    first.backoffMs = timeoutMs / 3;
    if (r.HTTP_READPAGE) first.reader = &reader;
    // The body is read for any status up to 304 except the redirects 301 to 303, whose bodies are
    // skipped.
    first.wantBody = [](long status) { return status <= 304 && (status < 301 || status > 303); };

    // A TLS set-up error recorded in the session fails an https URL at once, before any request.
    if (url.scheme == "https" && !session.TlsError().empty())
        throw LibraryFailure{kErrorSecureChannel, "A secure channel to the server could not be set up (" +
                                                      session.TlsError() + ")"};
    ExchangeResult answer = Exchange(session, first, clock);
    // Without a final header block, the failure is described from the library code and the text.
    if (!answer.answered) throw Unanswered(answer, url.host);
    // The header block is traced only when the page is being read.
    if (r.HTTP_READPAGE) Trace(tracePath, block, clock);

    r.HTTP_HTTP_RC = static_cast<uint32_t>(answer.status);
    // Any status above 304 tears with code 3, and HTTP_HTTP_RC keeps that status.
    if (answer.status > 304) throw CTearException(3);
    // From here HTTP_RC stays 1 even when a later tear occurs, because only codes 1 and 5 reset
    // it.
    r.HTTP_RC = 1;
    r.HTTP_MESSAGE.Clear();

    // Only 301, 302 and 303 are followed, and only once; statuses below 301 and 304 end here.
    if (answer.status >= 301 && answer.status <= 303) {
        std::string location;
        // A Location seen only beyond the raw header limit is refused, with its length in the
        // message.
        if (answer.locationBytes > 0) throw LocationTooLong{answer.locationBytes};
        if (!FindLocation(answer.rawHeaders, location)) throw CTearException(2);
        if (location.size() > kMaxLocationBytes) throw LocationTooLong{location.size()};
        std::string resolved;
        CrackedUrl target;
        // The location is resolved against the URL as it was sent, so a relative location keeps
        // the first host and port.
        if (!ResolveLocation(first.url, location, resolved)) {
            if (HasOtherScheme(location)) throw CTearException(6);
            throw CTearException(4);
        }
        if (!CrackUrl(resolved, target)) {
            // Not a web address at all (mailto:, a scheme without a host) or unreadable.
            std::size_t colon = resolved.find(':');
            std::string scheme = colon == std::string::npos ? std::string() : resolved.substr(0, colon);
            for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // A scheme that is present but not http or https gives code 6; no scheme, or text that
            // cannot be read, gives code 4.
            if (!scheme.empty() && !IsWebScheme(scheme)) throw CTearException(6);
            throw CTearException(4);
        }
        if (!IsWebScheme(target.scheme)) throw CTearException(6);
        if (target.scheme == "https" && !session.TlsError().empty())
            throw LibraryFailure{kErrorSecureChannel, "A secure channel to the server could not be set up (" +
                                                          session.TlsError() + ")"};

        // A redirected POST is asked again as a GET without a body.
        Request second;
        second.url = WireUrl(target);
        second.headerLines = &redirectLines;
        second.timeoutMs = timeoutMs;
        second.deadline = first.deadline;
        second.deadlineMs = first.deadlineMs;
        second.stop = stop;
        second.attempts = kRedirectConnectRetries;
        second.backoffMs = timeoutMs / 3;
        if (r.HTTP_READPAGE) second.reader = &reader;
        // After a redirect only 200 counts; any other status is recorded and then tears with code
        // 7.
        second.wantBody = [](long status) { return status == 200; };
        answer = Exchange(session, second, clock);
        if (!answer.answered) throw Unanswered(answer, target.host);
        r.HTTP_HTTP_RC = static_cast<uint32_t>(answer.status);
        if (answer.status != 200) throw CTearException(7);
    }

    // The status text is set only when no tear has occurred.
    r.HTTP_HTTP_STATUS = Format("Status Code is %d", static_cast<int>(r.HTTP_HTTP_RC));
    if (r.HTTP_READPAGE) {
        // A full page tears with code 8. A read error after the headers arrived is reported from
        // its library code.
        if (answer.pageFull) throw CTearException(8);
        if (answer.code != CURLE_OK) throw Unanswered(answer, r.HTTP_HOST.str());
        Trace(tracePath, r.HTTP_PAGE.str(), clock);
    }
}

void ReportTear(TransactionRecord& r, int code) {
    // errno is taken before anything else can change it and is reported as the exception number.
    int lastError = errno;
    r.HTTP_HTTP_STATUS =
        Format("Status Code is %d, Exception is %d", static_cast<int>(r.HTTP_HTTP_RC), lastError);
    // Codes 1 and 5 also clear HTTP_RC; the others leave it as Transact set it.
    switch (code) {
        case 1:
            r.HTTP_MESSAGE = "Error: can only use URLs beginning with http://";
            r.HTTP_RC = 0;
            break;
        case 2: r.HTTP_MESSAGE = "Error: Site redirects with no new location"; break;
        case 3: r.HTTP_MESSAGE = "Wanring: Page NOT modified"; break;
        case 4: r.HTTP_MESSAGE = "Warning: the redirected URL could not be parsed."; break;
        case 5:
            r.HTTP_MESSAGE = "Error: Add Request Headers Failed";
            r.HTTP_RC = 0;
            break;
        case 6: r.HTTP_MESSAGE = "Warning: the redirected URL does not reference a HTTP resource."; break;
        case 7: r.HTTP_MESSAGE = Format("Error: Got status code %d", static_cast<int>(r.HTTP_HTTP_RC)); break;
        case 8:
            r.HTTP_MESSAGE =
                Format("Error: Out of Memory when retreiving page text from %s", r.HTTP_URL.c_str());
            break;
        default: break;
    }
}

void ReportLibraryFailure(TransactionRecord& r, const LibraryFailure& failure) {
    // The library number also goes into HTTP_HTTP_RC, so that field holds either a server status
    // or a library number.
    r.HTTP_MESSAGE = Format("Error: (%d) %s", static_cast<int>(failure.number), failure.text.c_str());
    r.HTTP_HTTP_RC = failure.number;
}

}  // namespace

// Removes tags in place, moving the kept bytes to the front. Because inTag persists between calls,
// "<a" in one piece and "href>x" in the next give "x". Only '<' and '>' are recognised.
void RemoveMarkup(std::string& piece, bool& inTag) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        char c = piece[i];
        if (inTag) {
            if (c == '>') inTag = false;
        } else if (c == '<') {
            inTag = true;
        } else {
            piece[kept++] = c;
        }
    }
    piece.resize(kept);
}

// Puts the Accept, User Agent and Host lines before the record's own headers, and stores the
// finished block back into the record's header field.
std::string BuildRequestHeaders(std::string_view host, BoundedText<1024>& headers) {
    std::string block = "Accept: ";
    block += kAcceptList;
    block += "\r\nUser Agent: ";
    block += kAgentName;
    block += "\r\nHost: ";
    block += host;
    block += "\r\n";
    block += headers.view();
    block += "\r\n";
    // A block too long for the field keeps its whole lines only, so that no
    // half header line is ever sent.
    if (block.size() > BoundedText<1024>::kCapacity) {
        // The cut keeps the block up to and including the last CRLF whose two bytes fit within
        // kCapacity; if there is none, the block becomes empty.
        std::size_t cut = block.rfind("\r\n", BoundedText<1024>::kCapacity - 2);
        block.resize(cut == std::string::npos ? 0 : cut + 2);
    }
    headers = block;
    return headers.str();
}

void RunHttpTransaction(TransactionRecord& record, const std::string& logsDir, Clock& clock,
                        const std::atomic<int32_t>* stop) {
    // With no logs directory the trace is off.
    const std::string tracePath = logsDir.empty() ? std::string() : JoinPath(logsDir, kThreadTraceName);
    try {
        // The session lasts for one transaction. Anything its constructor throws is caught by the
        // outer handler.
        CPageSession session;
        try {
            Transact(record, session, tracePath, clock, stop);
        } catch (const CTearException& tear) {
            ReportTear(record, tear.Code());
        } catch (const LocationTooLong& tooLong) {
            // Code 4 sets the status text, and its message is then replaced by one that gives the
            // length.
            ReportTear(record, 4);
            record.HTTP_MESSAGE =
                Format("Warning: the redirected URL is %zu bytes long; more than %zu is not followed.",
                       tooLong.bytes, kMaxLocationBytes);
        } catch (const LibraryFailure& failure) {
            ReportLibraryFailure(record, failure);
        }
    } catch (...) {
        // Nothing may leave the transaction; running out of memory reads as
        // a library failure.
        ReportLibraryFailure(record,
                             LibraryFailure{LibraryErrorNumber(CURLE_OUT_OF_MEMORY), "Out of memory"});
    }
}

}  // namespace qv
