#pragma once
// Plain TCP client connections for the mail senders and the title retrieval.
// Every step is bounded: a silent or unreachable host cannot hold a thread.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

// OpenClientSocket's failure codes.
constexpr int kUnknownHost = -1;
constexpr int kNoSocket = -2;
constexpr int kConnectFailed = -3;

// Bounds of a connection: name resolution and connect together, and each
// send or reply.
struct SocketTimeouts {
    int connectMs = 30000;
    int replyMs = 60000;
    // The whole mail exchange, from the connect to the goodbye.
    int exchangeMs = 5 * 60 * 1000;
};

// Resolves `host` (a second time when it is reported as not found) and
// connects an IPv4 stream socket to it. Returns the socket, or -1 (host not
// resolved), -2 (no socket), -3 (connect refused, failed or timed out; no
// socket is left open). The socket is blocking, with send and receive
// time-outs of `timeouts.replyMs` set on it.
int OpenClientSocket(uint16_t port, const std::string& host, SocketTimeouts timeouts = {});

// Closes the socket; returns close()'s result.
int CloseClientSocket(int socket);

// Sends all of `data`, waiting at most `timeoutMs` for each part to go out.
// False on any failure or time-out. Never raises SIGPIPE.
bool SendAll(int socket, const std::string& data, int timeoutMs);

// One receive of at most `size` bytes after waiting at most `timeoutMs` for
// data. Returns the byte count (0: the peer closed), or -1 on an error or
// time-out.
long ReceiveOnce(int socket, char* buffer, std::size_t size, int timeoutMs);

// Waits at most `timeoutMs` for data (or the peer's close) to read.
bool WaitUntilReadable(int socket, int timeoutMs);

// The local host name, at most `maxLength` bytes ("localhost" if unknown).
std::string LocalHostName(std::size_t maxLength = 80);

// Tests count resolution attempts through this hook. It runs where the
// look-up would (on its own thread, bounded by the connect time-out),
// receives the host and returns a getaddrinfo result code (0 on success,
// filling the IPv4 address in network byte order). nullptr restores the
// real resolver.
using ResolveHook = int (*)(const std::string& host, uint32_t& addressNetworkOrder);
void SetResolveHookForTests(ResolveHook hook);

}  // namespace qv
