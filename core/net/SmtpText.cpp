#include "net/SmtpText.h"

#include <cctype>
#include <chrono>

#include "net/ClientSocket.h"

namespace qv::smtp {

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

std::string OneLine(std::string_view text) {
    std::size_t end = text.find_first_of("\r\n");
    return std::string(text.substr(0, end));
}

namespace {

// A reply is complete when it ends with a line end and its last line is not
// a continuation line ("250-...").
bool ReplyComplete(const char* buffer, std::size_t length) {
    if (length == 0 || buffer[length - 1] != '\n') return false;
    std::size_t end = length - 1;
    std::size_t start = end;
    while (start > 0 && buffer[start - 1] != '\n') --start;
    std::string_view last(buffer + start, end - start);
    if (last.size() >= 4 && std::isdigit(static_cast<unsigned char>(last[0])) &&
        std::isdigit(static_cast<unsigned char>(last[1])) &&
        std::isdigit(static_cast<unsigned char>(last[2])) && last[3] == '-')
        return false;
    return true;
}

}  // namespace

long ReceiveReply(int socket, char* buffer, std::size_t size, int timeoutMs) {
    using SteadyClock = std::chrono::steady_clock;
    SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t length = 0;
    while (length < size) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left < 0) left = 0;
        long n = ReceiveOnce(socket, buffer + length, size - length, static_cast<int>(left));
        if (n < 0) return -1;
        if (n == 0) break;  // closed: what came so far is the reply
        length += static_cast<std::size_t>(n);
        if (ReplyComplete(buffer, length)) break;
    }
    return static_cast<long>(length);
}

int ReplyCode(std::string_view reply) {
    int code = 0;
    for (std::size_t i = 0; i < 3 && i < reply.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(reply[i]))) break;
        code = code * 10 + (reply[i] - '0');
    }
    return code;
}

}  // namespace qv::smtp
