// A mail server's reply as the mail client reads it from its socket: one
// whole reply (all lines of a multi-line one) and its code.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/SmtpText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // A socket buffer holds this much without a reader; more is cut.
    if (size > 64 * 1024) return 0;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
    int bufferSize = 256 * 1024;
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof bufferSize);
    setsockopt(pair[0], SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
    std::size_t sent = 0;
    while (sent < size) {
        ssize_t n = write(pair[1], data + sent, size - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    shutdown(pair[1], SHUT_WR);
    std::vector<char> reply(4096);
    // Replies one after another, as the client reads them through a session.
    for (int i = 0; i < 8; ++i) {
        long n = qv::smtp::ReceiveReply(pair[0], reply.data(), reply.size(), 20);
        if (n <= 0) break;
        if (static_cast<std::size_t>(n) > reply.size()) __builtin_trap();  // never past the buffer
        qv::smtp::ReplyCode(std::string_view(reply.data(), static_cast<std::size_t>(n)));
    }
    close(pair[0]);
    close(pair[1]);
    return 0;
}
