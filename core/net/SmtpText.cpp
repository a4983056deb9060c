/*
 * Prepares mail text for the SMTP conversation and reads the server's replies. The text helpers
 * bring line ends to CR LF, double leading dots, cut values at a line break, refuse unsafe
 * addresses and encode non-ASCII header values as base64 words. ReplyReader keeps bytes read past
 * one reply in pending_ for its next Receive, so one reader serves a connection's replies in
 * order. WaitReadable bounds each wait by the reply timeout, the exchange end and the stop flag.
 */
#include "net/SmtpText.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "net/ClientSocket.h"

namespace qv::smtp {

// Each "\r\n" pair is copied once and a lone "\r" or "\n" becomes "\r\n", so "a\rb\r\nc\n" gives
// "a\r\nb\r\nc\r\n"; the reserve allows one added byte per 32.
std::string NormalizeLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The dot test runs on normalized text, so a line after a lone "\r" is caught too: "a\n.b" becomes
// "a\r\n..b", and a "." at the very start is doubled as well.
std::string StuffDots(std::string_view text) {
    std::string normalized = NormalizeLineEnds(text);
    std::string out;
    out.reserve(normalized.size() + 8);
    bool lineStart = true;
    for (std::size_t i = 0; i < normalized.size(); ++i) {
        char c = normalized[i];
        if (lineStart && c == '.') out.push_back('.');
        out.push_back(c);
        lineStart = c == '\n';
    }
    return out;
}

// With no line break find_first_of gives npos and the whole text is kept; "x\r\ny" gives "x".
std::string OneLine(std::string_view text) {
    std::size_t end = text.find_first_of("\r\n");
    return std::string(text.substr(0, end));
}

bool CheckMailAddress(std::string_view address, std::string& why) {
    for (char c : address) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '<' || c == '>' || c == ' ' || byte < 0x20 || byte == 0x7f) {
            // The address is echoed with each control byte shown as "?", so the message itself
            // carries no control characters.
            std::string shown;
            for (char d : address) {
                auto b = static_cast<unsigned char>(d);
                shown.push_back(b < 0x20 || b == 0x7f ? '?' : d);
            }
            why = "Invalid e-mail address \"" + shown +
                  "\": it may not hold \"<\", \">\", blanks or control characters";
            return false;
        }
    }
    return true;
}

bool HasEightBitBytes(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) > 127) return true;
    return false;
}

namespace {

std::string Base64(std::string_view bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) |
                     (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
    }
    // The last one or two bytes are padded: one byte gives two characters and "==", two give three
    // and "=".
    if (i + 1 == bytes.size()) {
        uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        uint32_t v =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
    }
    return out;
}

}  // namespace

std::string EncodeHeaderValue(std::string_view value) {
    if (!HasEightBitBytes(value)) return std::string(value);
    // An encoded word is at most 75 characters: "=?utf-8?B?" and "?=" leave
    // 63, which is 45 bytes of text in base64.
    constexpr std::size_t kBytesPerWord = 45;
    std::string out;
    std::size_t at = 0;
    // A 100-byte value becomes words of 45, 45 and 10 bytes, each at most 60 base64 characters,
    // joined by a folding "\r\n " so each word gets its own header line.
    while (at < value.size()) {
        std::size_t end = std::min(value.size(), at + kBytesPerWord);
        // Never cut inside a UTF-8 character: back up over continuation bytes.
        while (end < value.size() && end > at + 1 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80)
            --end;
        if (!out.empty()) out += "\r\n ";
        out += "=?utf-8?B?" + Base64(value.substr(at, end - at)) + "?=";
        at = end;
    }
    return out;
}

std::string MimeHeaderLines(std::string_view subject, std::string_view body) {
    if (!HasEightBitBytes(subject) && !HasEightBitBytes(body)) return {};
    return "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: "
           "8bit\r\n";
}

namespace {

using SteadyClock = std::chrono::steady_clock;

// Whether `line` (without its line feed) continues a reply: "250-...".
bool IsContinuation(std::string_view line) {
    // Only the fourth character decides: "250-" continues, while "250 " or a line shorter than
    // four bytes ends the reply.
    return line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
           std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2])) && line[3] == '-';
}

// Waits in short steps for data, so that a stop request is seen quickly.
ReplyEnd WaitReadable(int socket, SteadyClock::time_point replyEnd, const ReplyBounds& bounds) {
    for (;;) {
        if (bounds.stop && bounds.stop->load()) return ReplyEnd::Stopped;
        SteadyClock::time_point now = SteadyClock::now();
        if (now >= bounds.exchangeEnd) return ReplyEnd::ExchangeTooLong;
        if (now >= replyEnd) return ReplyEnd::TimedOut;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::min(replyEnd, bounds.exchangeEnd) - now)
                        .count();
        // Steps are 100 ms while a stop flag is watched, else 1000 ms, never much beyond the time
        // left; the added 1 ms lets the last step reach the deadline. With about 250 ms left and a
        // stop flag the waits are 100, 100 and about 51 ms.
        int step = static_cast<int>(std::min<int64_t>(left + 1, bounds.stop ? 100 : 1000));
        if (WaitUntilReadable(socket, step)) return ReplyEnd::Complete;  // readable
    }
}

}  // namespace

// Bytes left in pending_ by the previous call are scanned before anything new is read; a reply
// ends at the first line feed whose line does not continue.
ReplyEnd ReplyReader::Receive(int socket, std::string& reply, const ReplyBounds& bounds) {
    reply.clear();
    SteadyClock::time_point replyEnd = SteadyClock::now() + std::chrono::milliseconds(bounds.timeoutMs);
    std::string line;  // the first bytes of the line being read, enough to judge it
    bool any = false;
    for (;;) {
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            char c = pending_[i];
            any = true;
            if (reply.size() < keep_) reply.push_back(c);
            if (c != '\n') {
                if (line.size() < 4) line.push_back(c);
                continue;
            }
            bool more = IsContinuation(line);
            line.clear();
            if (!more) {
                // Only consumed bytes are removed: "250 OK\r\n220 x" leaves "220 x" for the next
                // Receive.
                pending_.erase(0, i + 1);
                return ReplyEnd::Complete;
            }
        }
        pending_.clear();
        ReplyEnd waited = WaitReadable(socket, replyEnd, bounds);
        if (waited != ReplyEnd::Complete) return waited;
        char chunk[4096];
        long n = ReceiveOnce(socket, chunk, sizeof chunk, 0);
        if (n < 0) {
            // A failed read is retried while the reply's own time lasts; each retry checks the
            // stop flag and exchange end again.
            if (SteadyClock::now() < replyEnd) continue;
            return ReplyEnd::Failed;
        }
        if (n == 0) return any ? ReplyEnd::Complete : ReplyEnd::Closed;  // what came is the reply
        pending_.assign(chunk, static_cast<std::size_t>(n));
    }
}

long ReceiveReply(int socket, char* buffer, std::size_t size, int timeoutMs) {
    // keep equals size, so the copy below never passes the buffer's end; bytes after the reply
    // leave with the reader, and Closed gives 0 because nothing was stored.
    ReplyReader reader(size);
    ReplyBounds bounds;
    bounds.timeoutMs = timeoutMs;
    std::string reply;
    ReplyEnd end = reader.Receive(socket, reply, bounds);
    if (end != ReplyEnd::Complete && end != ReplyEnd::Closed) return -1;
    std::copy(reply.begin(), reply.end(), buffer);
    return static_cast<long>(reply.size());
}

int ReplyCode(std::string_view reply) {
    int code = 0;
    // At most three leading digits count: "250 OK" gives 250, "5xx" gives 5, "OK" gives 0.
    for (std::size_t i = 0; i < 3 && i < reply.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(reply[i]))) break;
        code = code * 10 + (reply[i] - '0');
    }
    return code;
}

}  // namespace qv::smtp
