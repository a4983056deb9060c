#pragma once
// What the two sides of the practice server share: the stop signal, the
// record of everything received, and bounded reads and writes on a
// connection.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace practice {

// Set once SIGINT or SIGTERM arrived; waits end early when it is set.
class StopSignal {
public:
    bool Stopping() const { return stopping_.load(); }
    void Stop();
    // Waits up to `ms`; false when the wait ended because of the stop.
    bool Sleep(int64_t ms);

private:
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
};

// Appends each request or mail as one block to the log file and prints one
// line per event on standard output.
class Recorder {
public:
    explicit Recorder(std::string logPath) : logPath_(std::move(logPath)) {}
    void Record(const std::string& title, const std::string& text);
    void Print(const std::string& line);

private:
    std::string logPath_;
    std::mutex mutex_;
};

// One accepted connection: reads wait in short steps so that a stop is seen
// quickly, and give up after the idle limit.
class Connection {
public:
    Connection(int fd, std::string peer, StopSignal& stop) : fd_(fd), peer_(std::move(peer)), stop_(stop) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    const std::string& Peer() const { return peer_; }

    // Speaks TLS from here on with `context` (an SSL_CTX); false when the
    // handshake failed or took longer than the idle limit.
    bool StartTls(void* context);
    bool Secure() const { return ssl_ != nullptr; }

    // Up to and including `terminator`; false on close, stop, idle time-out
    // or when more than `limit` bytes came without it.
    bool ReadUntil(std::string_view terminator, std::size_t limit, std::string& out);
    bool ReadBytes(std::size_t count, std::string& out);
    // Whether the data still to be read begins with `prefix` (nothing is read).
    bool StartsWith(std::string_view prefix);
    bool Send(std::string_view data);

private:
    bool Fill();
    bool FillTls();
    bool SendTls(std::string_view data);
    // Waits for the socket to be ready for `events`, in short steps.
    bool WaitFor(short events, std::chrono::steady_clock::time_point deadline);

    int fd_;
    void* ssl_ = nullptr;  // SSL* once StartTls succeeded
    std::string peer_;
    StopSignal& stop_;
    std::string buffer_;
};

constexpr int kIdleLimitMs = 30000;

std::string NowText();

// A query value with "+" as a blank and "%XX" escapes decoded.
std::string DecodeQueryValue(const std::string& text);
// The decoded value of `name` in a query ("a=1&b=2"); empty when absent.
std::string QueryParameter(const std::string& query, const std::string& name);

}  // namespace practice
