// qv-practice: practice targets on 127.0.0.1 for new users and for the
// end-to-end tests. HTTP forms that answer, redirect, fail or dawdle, a
// keyword search, a small web site, and an SMTP sink; every request and mail
// is recorded in the log file and announced on standard output.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PracticeSides.h"
#include "PracticeTls.h"

namespace {

using namespace practice;

// Connections past this many live workers are accepted and closed at once.
constexpr int kMaxConnections = 256;

// A self-pipe: the signal handler writes a byte to end 1, and the main poll watches end 0.
int wakePipe[2] = {-1, -1};

void OnSignal(int) {
    // errno is saved and restored because the handler can interrupt code that is about to read
    // errno.
    int saved = errno;
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wakePipe[1], &byte, 1);
    errno = saved;
}

struct Options {
    // A port of 0 lets the system choose a free one, and the bound port is then printed.
    int httpPort = 8642;
    int smtpPort = 2525;
    int httpsPort = 8643;
    std::string tlsDir = "practice-tls";
    // 120000 ms is two minutes.
    int64_t slowMs = 120000;
    std::string logPath = "practice-log.txt";
    std::vector<std::string> indexNowKeys;
    int64_t indexNowPerMinute = 0;
};

void Usage(std::FILE* to) {
    std::fputs(
        "usage: qv-practice [--http-port N] [--smtp-port N] [--https-port N] [--slow-ms MS]\n"
        "                   [--log FILE] [--tls-dir DIR]\n"
        "  Serves the practice targets on 127.0.0.1 (HTTP 8642, SMTP 2525, HTTPS 8643\n"
        "  unless told; 0 picks free ports) and records every request and mail in FILE\n"
        "  (practice-log.txt in the working directory unless told). The first line\n"
        "  printed names the ports: \"HTTP 127.0.0.1:N SMTP 127.0.0.1:M HTTPS 127.0.0.1:K\".\n"
        "  HTTPS uses a practice certificate authority and a server certificate for\n"
        "  127.0.0.1 and localhost, kept in DIR (practice-tls unless told) and made\n"
        "  there when missing or about to expire; the next lines name the files:\n"
        "  \"CA certificate: PATH\", \"Server certificate: PATH\", \"Server key: PATH\".\n"
        "  Stops on Ctrl+C (SIGINT) or SIGTERM.\n"
        "  --indexnow-key KEY   the practice site offers the key file /KEY.txt, as if\n"
        "                       its owner had uploaded it (repeatable)\n"
        "  --indexnow-rate N    the IndexNow endpoint /indexnow answers 429 past N\n"
        "                       requests in 60 seconds (0, the default: no limit)\n",
        to);
}

bool ParseNumber(const char* text, int64_t low, int64_t high, int64_t& value) {
    // Rejects null, empty text, trailing characters, overflow and out-of-range values; for
    // example, "80x" and "70000" as a port both fail.
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        // Every option except help takes the next argument as its value. If the value is missing
        // or bad, the name falls through to the error branch.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        int64_t number = 0;
        if (name == "--help" || name == "-h") {
            Usage(stdout);
            std::exit(0);
        } else if (name == "--http-port" && ParseNumber(value, 0, 65535, number)) {
            options.httpPort = static_cast<int>(number);
        } else if (name == "--https-port" && ParseNumber(value, 0, 65535, number)) {
            options.httpsPort = static_cast<int>(number);
        } else if (name == "--tls-dir" && value && *value) {
            options.tlsDir = value;
        } else if (name == "--smtp-port" && ParseNumber(value, 0, 65535, number)) {
            options.smtpPort = static_cast<int>(number);
        } else if (name == "--slow-ms" && ParseNumber(value, 0, 24LL * 3600 * 1000, number)) {
            options.slowMs = number;
        } else if (name == "--indexnow-key" && value && *value) {
            options.indexNowKeys.push_back(value);
        } else if (name == "--indexnow-rate" && ParseNumber(value, 0, 1000000, number)) {
            options.indexNowPerMinute = number;
        } else if (name == "--log" && value && *value) {
            options.logPath = value;
        } else {
            std::fprintf(stderr, "qv-practice: bad option or value: %s\n", name.c_str());
            return false;
        }
        // Skips the value that was just used.
        ++i;
    }
    return true;
}

// Listens on 127.0.0.1 only; returns the socket and the port it got.
int Listen(int port, uint16_t& bound) {
    // Returns -1 with errno kept from the failing call, so the caller's strerror names the real
    // cause.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // Reports the real port, which matters when port 0 was asked for.
    bound = ntohs(address.sin_port);
    return fd;
}

// One connection's thread; finished ones are collected by the accept loop.
struct Worker {
    // The worker thread never closes fd; only the accept loop or shutdown code closes it, after
    // joining, so the number cannot be reused while the thread still holds it.
    int fd = -1;
    // Set last by the thread, after it shuts down its socket, so collect can join the thread
    // without blocking.
    std::atomic<bool> done{false};
    std::thread thread;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage(stderr);
        return 2;
    }
    // The pipe has to exist before the handlers are installed, because OnSignal writes to it.
    if (::pipe2(wakePipe, O_CLOEXEC) != 0) {
        std::perror("qv-practice: pipe");
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // With SIGPIPE ignored, writing to a peer that has gone away returns an error instead of
    // killing the server.
    std::signal(SIGPIPE, SIG_IGN);

    TlsFiles tls;
    std::string tlsError;
    // TLS is set up before any port is opened, so a failure here leaves nothing to close.
    SSL_CTX* tlsContext = SetUpTls(options.tlsDir, tls, tlsError);
    if (!tlsContext) {
        std::fprintf(stderr, "qv-practice: cannot set up HTTPS in %s: %s\n", options.tlsDir.c_str(),
                     tlsError.c_str());
        return 1;
    }

    uint16_t httpPort = 0, smtpPort = 0, httpsPort = 0;
    int httpFd = Listen(options.httpPort, httpPort);
    if (httpFd < 0) {
        std::fprintf(stderr, "qv-practice: cannot listen on 127.0.0.1:%d: %s\n", options.httpPort,
                     std::strerror(errno));
        return 1;
    }
    int smtpFd = Listen(options.smtpPort, smtpPort);
    if (smtpFd < 0) {
        std::fprintf(stderr, "qv-practice: cannot listen on 127.0.0.1:%d: %s\n", options.smtpPort,
                     std::strerror(errno));
        ::close(httpFd);
        return 1;
    }
    int httpsFd = Listen(options.httpsPort, httpsPort);
    if (httpsFd < 0) {
        std::fprintf(stderr, "qv-practice: cannot listen on 127.0.0.1:%d: %s\n", options.httpsPort,
                     std::strerror(errno));
        ::close(httpFd);
        ::close(smtpFd);
        return 1;
    }

    StopSignal stop;
    Recorder recorder(options.logPath);
    IndexNowEndpoint indexNow(options.indexNowKeys, static_cast<int>(options.indexNowPerMinute));
    // Both settings carry the HTTPS port, so HTTP pages can refer to the HTTPS side.
    HttpSettings http{httpPort, options.slowMs, "http", httpsPort, &indexNow};
    HttpSettings https{httpsPort, options.slowMs, "https", httpsPort, &indexNow};
    // The first printed line names all three ports, in the format that Usage promises.
    recorder.Print("HTTP 127.0.0.1:" + std::to_string(httpPort) + " SMTP 127.0.0.1:" +
                   std::to_string(smtpPort) + " HTTPS 127.0.0.1:" + std::to_string(httpsPort));
    recorder.Print("CA certificate: " + tls.caCertificate);
    recorder.Print("Server certificate: " + tls.serverCertificate);
    recorder.Print("Server key: " + tls.serverKey);

    // unique_ptr in a list keeps each Worker at a fixed address, which its thread relies on
    // through the raw pointer w.
    std::list<std::unique_ptr<Worker>> workers;
    auto collect = [&workers] {
        for (auto it = workers.begin(); it != workers.end();) {
            if ((*it)->done.load()) {
                (*it)->thread.join();
                ::close((*it)->fd);
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
    };

    for (;;) {
        pollfd entries[4] = {
            {wakePipe[0], POLLIN, 0}, {httpFd, POLLIN, 0}, {smtpFd, POLLIN, 0}, {httpsFd, POLLIN, 0}};
        // The one-second timeout makes sure finished workers are collected even when no new
        // connection arrives.
        int rc = ::poll(entries, 4, 1000);
        collect();
        // EINTR comes from a signal, so the loop goes round again; by then the wake pipe is
        // readable.
        if (rc < 0 && errno != EINTR) break;
        if (rc <= 0) continue;
        // Any event on the wake pipe means a stop was asked for.
        if (entries[0].revents) break;
        for (int side = 1; side <= 3; ++side) {
            if (!(entries[side].revents & POLLIN)) continue;
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            int fd = ::accept4(entries[side].fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // The connection is accepted before it is closed, so the pending socket no longer
            // keeps poll waking.
            if (workers.size() >= kMaxConnections) {
                ::close(fd);
                continue;
            }
            char address[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
            std::string name = std::string(address) + ":" + std::to_string(ntohs(peer.sin_port));
            auto worker = std::make_unique<Worker>();
            Worker* w = worker.get();
            w->fd = fd;
            bool isSmtp = side == 2;
            bool isHttps = side == 3;
            // Starting a std::thread can throw. In that case the unneeded Worker is dropped and
            // the socket closed.
            try {
                w->thread =
                    std::thread([w, name, isSmtp, isHttps, &http, &https, tlsContext, &recorder, &stop] {
                        Connection connection(w->fd, name, stop);
                        if (isSmtp)
                            ServeSmtp(connection, recorder);
                        else if (!isHttps)
                            ServeHttp(connection, http, recorder, stop);
                        else if (connection.StartTls(tlsContext))
                            ServeHttp(connection, https, recorder, stop);
                        else
                            recorder.Print("HTTPS handshake with " + name + " failed");
                        ::shutdown(w->fd, SHUT_RDWR);
                        // Set only after all use of the connection ends, so the next collect joins
                        // and closes it.
                        w->done = true;
                    });
            } catch (...) {
                ::close(fd);
                continue;
            }
            workers.push_back(std::move(worker));
        }
    }

    // Stop: end every wait, cut every connection, and wait for the threads.
    stop.Stop();
    ::close(httpFd);
    ::close(smtpFd);
    ::close(httpsFd);
    // All sockets are shut down before any join, so every blocked thread wakes at once instead of
    // one after another.
    for (auto& w : workers) ::shutdown(w->fd, SHUT_RDWR);
    for (auto& w : workers) {
        w->thread.join();
        ::close(w->fd);
    }
    recorder.Print("Stopped");
    // The context is freed only after every thread that could use it has been joined.
    SSL_CTX_free(tlsContext);
    return 0;
}
