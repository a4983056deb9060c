/*
 * Opens, uses and closes IPv4 TCP client sockets with every wait bounded. OpenClientSocket runs
 * name resolution on a detached thread so that a hung look-up can be abandoned. It then connects
 * without blocking under one deadline that covers both look-ups and the connect. SendAll,
 * ReceiveOnce and WaitUntilReadable share WaitFor, which polls and retries after signal
 * interruptions until its deadline. The resolve hook is a process-wide atomic pointer, read again
 * at each resolution.
 */
#include "net/ClientSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace qv {

namespace {

using SteadyClock = std::chrono::steady_clock;

// While a hook is set it replaces getaddrinfo, and it also turns off the dotted-address shortcut
// in ResolveOnce.
std::atomic<ResolveHook> resolveHook{nullptr};

// Clamps a past deadline to 0 and a far one to INT32_MAX, so the value always fits poll()'s int
// time-out.
int RemainingMs(SteadyClock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left < 0) return 0;
    if (left > INT32_MAX) return INT32_MAX;
    return static_cast<int>(left);
}

// One look-up running on a thread of its own, so that the caller can stop
// waiting for it; the thread finishes (and frees the job) by itself.
struct LookupJob {
    // Guards finished, result and address between the look-up thread and the waiting caller.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int result = EAI_AGAIN;
    uint32_t address = 0;
};

int LookUp(const std::string& host, uint32_t& address) {
    if (ResolveHook hook = resolveHook.load()) return hook(host, address);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Only IPv4 stream results are asked for, and the first entry's address is taken.
    int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0) return rc;
    // A result that holds no IPv4 address is reported as EAI_NODATA, which counts as worth a
    // second look-up.
    if (found && found->ai_addr && found->ai_family == AF_INET)
        address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    else
        rc = EAI_NODATA;
    freeaddrinfo(found);
    return rc;
}

int ResolveOnce(const std::string& host, uint32_t& address, int timeoutMs) {
    // A dotted address needs no look-up.
    in_addr literal{};
    // The shortcut is skipped while a hook is set, so tests see every resolution go through the
    // hook.
    if (!resolveHook.load() && inet_pton(AF_INET, host.c_str(), &literal) == 1) {
        address = literal.s_addr;
        return 0;
    }
    auto job = std::make_shared<LookupJob>();
    try {
        // The lambda copies the host and the shared job, so the thread stays valid after
        // ResolveOnce has returned on a time-out; the last owner frees the job.
        std::thread([job, host] {
            uint32_t first = 0;
            int rc = LookUp(host, first);
            std::lock_guard<std::mutex> lock(job->mutex);
            job->result = rc;
            job->address = first;
            job->finished = true;
            job->done.notify_all();
        }).detach();
    } catch (...) {
        // Failing to start a thread becomes EAI_SYSTEM, which is not retried and reads as an
        // unknown host.
        return EAI_SYSTEM;
    }
    std::unique_lock<std::mutex> lock(job->mutex);
    // The predicate guards against spurious wake-ups. With timeoutMs 0, only a look-up that has
    // already finished is used.
    if (!job->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return job->finished; }))
        return EAI_AGAIN;  // still looking: treated as not resolved in time
    address = job->address;
    return job->result;
}

// The reasons a look-up is tried a second time: the name, or an address of
// the kind asked for, was not found.
bool WorthSecondLookup(int rc) {
    return rc == EAI_NONAME || rc == EAI_NODATA || rc == EAI_ADDRFAMILY;
}

bool WaitFor(int socket, short events, int timeoutMs) {
    SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd entry{socket, events, 0};
        // poll gets only the time left, so retrying after EINTR never lengthens the total wait.
        // Error or hang-up events also make poll return a positive count, so the caller's send or
        // recv reports them.
        int rc = ::poll(&entry, 1, RemainingMs(deadline));
        if (rc > 0) return true;
        if (rc == 0) return false;
        if (errno != EINTR) return false;
    }
}

}  // namespace

void SetResolveHookForTests(ResolveHook hook) {
    resolveHook.store(hook);
}

int OpenClientSocket(uint16_t port, const std::string& host, SocketTimeouts timeouts) {
    // One deadline from connectMs covers both look-ups and the connect. With 30000 ms and a first
    // look-up taking 20000 ms, the second look-up and the connect share the remaining 10000 ms.
    SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::milliseconds(timeouts.connectMs);
    uint32_t address = 0;
    int rc = ResolveOnce(host, address, RemainingMs(deadline));
    // Only not-found results are retried; a time-out (EAI_AGAIN) or a system failure goes straight
    // to kUnknownHost.
    if (rc != 0 && WorthSecondLookup(rc)) rc = ResolveOnce(host, address, RemainingMs(deadline));
    if (rc != 0) return kUnknownHost;

    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kNoSocket;

    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = address;

    // Connect without blocking so that the wait can be bounded.
    int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
    // EINPROGRESS is the normal start of a non-blocking connect. Once the socket is writable,
    // SO_ERROR tells whether that connect succeeded.
    if (!connected && errno == EINPROGRESS && WaitFor(fd, POLLOUT, RemainingMs(deadline))) {
        int error = 0;
        socklen_t length = sizeof error;
        connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    if (!connected) {
        ::close(fd);
        return kConnectFailed;
    }
    ::fcntl(fd, F_SETFL, flags);
    // Callers that receive on the socket themselves are bounded too.
    timeval bound{};
    // The time-out is split into seconds and microseconds; replyMs 2500 gives tv_sec 2 and tv_usec
    // 500000.
    bound.tv_sec = timeouts.replyMs / 1000;
    bound.tv_usec = static_cast<suseconds_t>((timeouts.replyMs % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    return fd;
}

int CloseClientSocket(int socket) {
    if (socket < 0) return -1;
    return ::close(socket);
}

bool SendAll(int socket, const std::string& data, int timeoutMs) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // Each part gets a fresh wait of timeoutMs, so a long send may take longer in total as
        // long as every part moves in time.
        if (!WaitFor(socket, POLLOUT, timeoutMs)) return false;
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and MSG_DONTWAIT keeps the call
        // from blocking even though the socket itself is blocking.
        ssize_t n = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

long ReceiveOnce(int socket, char* buffer, std::size_t size, int timeoutMs) {
    SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!WaitFor(socket, POLLIN, RemainingMs(deadline))) return -1;
        ssize_t n = ::recv(socket, buffer, size, MSG_DONTWAIT);
        if (n >= 0) return static_cast<long>(n);
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        // A readable signal followed by EAGAIN loops back to wait again within the same deadline,
        // until that deadline is spent.
        if (RemainingMs(deadline) == 0) return -1;
    }
}

bool WaitUntilReadable(int socket, int timeoutMs) {
    return WaitFor(socket, POLLIN, timeoutMs);
}

std::string LocalHostName(std::size_t maxLength) {
    char name[256] = {};
    // Passing sizeof name - 1 keeps the last byte zero, so a truncated name is still terminated.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    std::string text(name);
    if (text.size() > maxLength) text.resize(maxLength);
    return text;
}

}  // namespace qv
