/*
 * Runs the fake server on its own thread for the object's lifetime. The constructor binds a free
 * loopback port and starts Serve, which accepts one connection at a time and hands it to Converse;
 * the destructor raises stopping_ and joins. Tests connect through Address() and read Commands()
 * and Messages() afterwards. Both getters copy under mutex_ because the server thread appends to
 * the vectors while a client talks. Waits poll in 20 ms steps so that shutdown is noticed even
 * while a client is idle.
 */
#pragma once
// A small SMTP server on 127.0.0.1 for the mailing tests: it greets with the
// given line, answers every command positively (354 to DATA) and records the
// commands and the message data it received.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

class LoopbackSmtp {
public:
    // A greeting not starting with "220" makes the server hang up after sending it; rcptReply lets
    // a test answer RCPT with a refusal.
    explicit LoopbackSmtp(std::string greeting = "220 loopback.test ESMTP\r\n",
                          std::string rcptReply = "250 ok\r\n")
        : greeting_(std::move(greeting)), rcptReply_(std::move(rcptReply)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, which getsockname reads back into port_.
        address.sin_port = 0;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listen_, 4);
        socklen_t length = sizeof address;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The thread starts last, so listen_ and port_ are set before Serve uses them.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackSmtp() {
        // Wait checks the flag between 20 ms polls, so the join returns shortly after, even with a
        // client connected.
        stopping_ = true;
        thread_.join();
        ::close(listen_);
    }
    LoopbackSmtp(const LoopbackSmtp&) = delete;
    LoopbackSmtp& operator=(const LoopbackSmtp&) = delete;

    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> Commands() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return commands_;
    }
    std::vector<std::string> Messages() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }

private:
    // Waits for data on `fd` while the server runs; false when it stops.
    bool Wait(int fd) const {
        // Returns true as soon as fd is readable and false on a poll error; timeouts just loop so
        // the stop flag is rechecked.
        while (!stopping_) {
            pollfd p{fd, POLLIN, 0};
            int n = ::poll(&p, 1, 20);
            if (n > 0) return true;
            if (n < 0) return false;
        }
        return false;
    }
    // MSG_NOSIGNAL turns a write to a client that already closed into an error return instead of
    // SIGPIPE; the result is ignored.
    void Send(int fd, const std::string& text) { (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

    void Serve() {
        // Connections are served one at a time; others wait in the backlog of 4 until Converse
        // returns.
        while (Wait(listen_)) {
            int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            Converse(fd);
            ::close(fd);
        }
    }

    void Converse(int fd) {
        Send(fd, greeting_);
        // rfind with position 0 is a prefix test for "220".
        if (greeting_.rfind("220", 0) != 0) {
            // A refusing server hangs up after its greeting.
            return;
        }
        std::string buffer;
        bool inData = false;
        std::string data;
        char chunk[4096];
        while (Wait(fd)) {
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            // Zero from recv means the client closed; negative is an error; both end the
            // conversation.
            if (n <= 0) return;
            buffer.append(chunk, static_cast<std::size_t>(n));
            // One recv may bring several commands or a whole message, so complete lines are
            // consumed until none is left in buffer.
            for (;;) {
                if (inData) {
                    // A message ends at CRLF.CRLF; the stored text keeps that terminator, hence
                    // end + 5.
                    std::size_t end = buffer.find("\r\n.\r\n");
                    if (end == std::string::npos) break;
                    data = buffer.substr(0, end + 5);
                    buffer.erase(0, end + 5);
                    inData = false;
                    {
                        std::lock_guard<std::mutex> lock(mutex_);
                        messages_.push_back(data);
                    }
                    Send(fd, "250 queued\r\n");
                    continue;
                }
                std::size_t end = buffer.find("\r\n");
                if (end == std::string::npos) break;
                std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    commands_.push_back(line);
                }
                // DATA is recorded as a command before the server switches to collecting message
                // text.
                if (line == "DATA") {
                    inData = true;
                    Send(fd, "354 go ahead\r\n");
                } else if (line == "QUIT") {
                    Send(fd, "221 bye\r\n");
                    return;
                } else if (line.rfind("RCPT", 0) == 0) {
                    Send(fd, rcptReply_);
                } else {
                    Send(fd, "250 ok\r\n");
                }
            }
        }
    }

    std::string greeting_;
    std::string rcptReply_;
    int listen_ = -1;
    uint16_t port_ = 0;
    // Atomic because the destructor writes it on the test's thread while the server thread reads
    // it.
    std::atomic<bool> stopping_{false};
    // Mutable so the const getters can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> commands_;
    std::vector<std::string> messages_;
    std::thread thread_;
};

}  // namespace qv::test
