#pragma once
// Text and reply helpers shared by the two mail senders.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::smtp {

// "\r\n" line ends throughout: a lone "\n" or "\r" becomes "\r\n".
std::string NormalizeLineEnds(std::string_view text);

// Normalized line ends, and one more "." in front of every line that begins
// with "." (the server takes the first one away again).
std::string StuffDots(std::string_view text);

// The text up to its first line break: a value placed into a command or a
// header line can never start another one.
std::string OneLine(std::string_view text);

// An address that goes into a command: refused (false, `why` says so) when
// it holds "<", ">", a blank or a control character, which could end the
// command early or add parameters to it.
bool CheckMailAddress(std::string_view address, std::string& why);

// Whether a text has bytes above 127 (it then needs MIME headers).
bool HasEightBitBytes(std::string_view text);

// A header value with bytes above 127 as RFC 2047 encoded words
// ("=?utf-8?B?...?="), never splitting a UTF-8 character; other values are
// returned unchanged.
std::string EncodeHeaderValue(std::string_view value);

// "MIME-Version: 1.0", the UTF-8 plain-text type and 8bit transfer when the
// subject or body has bytes above 127; "" otherwise. Lines end in "\r\n".
std::string MimeHeaderLines(std::string_view subject, std::string_view body);

// How a wait for a reply ended.
enum class ReplyEnd { Complete, Closed, TimedOut, ExchangeTooLong, Stopped, Failed };

// What bounds one wait: the reply's own time, the end of the whole mail
// exchange, and a stop request looked at several times a second.
struct ReplyBounds {
    int timeoutMs = 60000;
    std::chrono::steady_clock::time_point exchangeEnd = std::chrono::steady_clock::time_point::max();
    const std::atomic<int32_t>* stop = nullptr;
};

// Reads replies from one connection. A reply of any length and any number
// of lines is read whole; its first `keep` bytes are kept, the rest is read
// and dropped, so a hostile server cannot make it grow without bound. Bytes
// after the reply stay for the next one.
class ReplyReader {
public:
    explicit ReplyReader(std::size_t keep = 64 * 1024) : keep_(keep) {}
    ReplyEnd Receive(int socket, std::string& reply, const ReplyBounds& bounds);

private:
    std::size_t keep_;
    std::string pending_;
};

// Receives one whole reply into `buffer` (what does not fit is dropped).
// Returns the byte count, 0 when the server closed the connection first, -1
// on an error or when no complete reply came within `timeoutMs`.
long ReceiveReply(int socket, char* buffer, std::size_t size, int timeoutMs);

// The number in the first three characters of a reply (0 when none).
int ReplyCode(std::string_view reply);

}  // namespace qv::smtp
