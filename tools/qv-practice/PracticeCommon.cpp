/*
 * Implements the pieces both practice-server sides share. StopSignal is a cooperative stop: an
 * atomic flag plus a condition variable that wakes sleepers. Recorder uses one mutex so that log
 * blocks and stdout lines from concurrent connections do not interleave. Connection keeps a read
 * buffer filled either from the plain socket or through an OpenSSL server-side session once
 * StartTls succeeded. Each fill or handshake polls in 200 ms steps so a stop is noticed, and gives
 * up after kIdleLimitMs measured from that call's start.
 */
#include "PracticeCommon.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace practice {

// The flag is set under the mutex before notifying, so a Sleep that is between checking its
// predicate and waiting cannot miss the stop.
void StopSignal::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

// True when the whole `ms` passed without a stop. If the stop was already set, it returns false at
// once without waiting.
bool StopSignal::Sleep(int64_t ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
}

// Local time, formatted as "YYYY-MM-DD HH:MM:SS".
std::string NowText() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// A block is "==== title", the text, a line feed if the text lacked one, then "==== end" and a
// blank line. The file is opened in append mode for each block, and a failed open drops the block
// silently.
void Recorder::Record(const std::string& title, const std::string& text) {
    std::string block = "==== " + title + "\n" + text;
    if (!text.empty() && text.back() != '\n') block += "\n";
    block += "==== end\n\n";
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::FILE* file = std::fopen(logPath_.c_str(), "ab")) {
        std::fwrite(block.data(), 1, block.size(), file);
        std::fclose(file);
    }
}

void Recorder::Print(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Only a session created by a successful StartTls exists to be shut down and freed.
Connection::~Connection() {
    if (ssl_) {
        SSL* ssl = static_cast<SSL*>(ssl_);
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
}

// Returns true on any poll event, error or hang-up included, and leaves the following SSL call to
// report what happened. It returns false on a stop, on a passed deadline, or on a poll error other
// than EINTR.
bool Connection::WaitFor(short events, std::chrono::steady_clock::time_point deadline) {
    while (!stop_.Stopping()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pollfd entry{fd_, events, 0};
        int rc = ::poll(&entry, 1, 200);
        if (rc < 0 && errno != EINTR) return false;
        if (rc > 0) return true;
    }
    return false;
}

bool Connection::StartTls(void* context) {
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context));
    if (!ssl) return false;
    // Non-blocking mode makes SSL_accept return WANT_READ or WANT_WRITE instead of blocking, which
    // lets the loop watch the stop and the deadline.
    int flags = ::fcntl(fd_, F_GETFL);
    ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    SSL_set_fd(ssl, fd_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIdleLimitMs);
    for (;;) {
        int rc = SSL_accept(ssl);
        if (rc == 1) break;
        int error = SSL_get_error(ssl, rc);
        bool waited = false;
        if (error == SSL_ERROR_WANT_READ) waited = WaitFor(POLLIN, deadline);
        if (error == SSL_ERROR_WANT_WRITE) waited = WaitFor(POLLOUT, deadline);
        // Any error other than WANT_READ or WANT_WRITE leaves `waited` false and fails the
        // handshake. ERR_clear_error empties OpenSSL's per-thread error queue so that later calls
        // are not misled by stale entries.
        if (!waited) {
            ERR_clear_error();
            SSL_free(ssl);
            return false;
        }
    }
    // ssl_ is set only after the handshake finished, so a failed StartTls leaves Secure() false.
    ssl_ = ssl;
    return true;
}

bool Connection::FillTls() {
    SSL* ssl = static_cast<SSL*>(ssl_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIdleLimitMs);
    for (;;) {
        char chunk[8192];
        // Returns after the first successful read, even a short one. A clean close or a fatal
        // error gives false.
        int n = SSL_read(ssl, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        int error = SSL_get_error(ssl, n);
        bool waited = false;
        if (error == SSL_ERROR_WANT_READ) waited = WaitFor(POLLIN, deadline);
        if (error == SSL_ERROR_WANT_WRITE) waited = WaitFor(POLLOUT, deadline);
        if (!waited) {
            ERR_clear_error();
            return false;
        }
    }
}

bool Connection::SendTls(std::string_view data) {
    SSL* ssl = static_cast<SSL*>(ssl_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIdleLimitMs);
    std::size_t sent = 0;
    while (sent < data.size()) {
        // The data is written in pieces of at most 16384 bytes, the largest plaintext a TLS record
        // holds.
        int n = SSL_write(ssl, data.data() + sent,
                          static_cast<int>(std::min<std::size_t>(data.size() - sent, 16384)));
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        int error = SSL_get_error(ssl, n);
        bool waited = false;
        if (error == SSL_ERROR_WANT_READ) waited = WaitFor(POLLIN, deadline);
        if (error == SSL_ERROR_WANT_WRITE) waited = WaitFor(POLLOUT, deadline);
        if (!waited) {
            ERR_clear_error();
            return false;
        }
    }
    return true;
}

bool Connection::Fill() {
    if (ssl_) return FillTls();
    // The deadline starts at each Fill, so kIdleLimitMs limits silence between pieces of data, not
    // the length of the whole request.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIdleLimitMs);
    while (!stop_.Stopping()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pollfd entry{fd_, POLLIN, 0};
        int rc = ::poll(&entry, 1, 200);
        if (rc < 0 && errno != EINTR) return false;
        if (rc <= 0) continue;
        char chunk[8192];
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        // recv returning 0 means the peer closed the connection; that counts as failure just like
        // an error.
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    return false;
}

// The terminator must end within the first `limit` bytes. Bytes after it stay in buffer_ for the
// next read, which is how a request body that arrived together with the head is not lost. The
// search starts again from the front after each Fill.
bool Connection::ReadUntil(std::string_view terminator, std::size_t limit, std::string& out) {
    for (;;) {
        std::size_t at = buffer_.find(terminator);
        if (at != std::string::npos && at + terminator.size() <= limit) {
            out = buffer_.substr(0, at + terminator.size());
            buffer_.erase(0, out.size());
            return true;
        }
        if (buffer_.size() > limit || !Fill()) return false;
    }
}

// A count of 0 returns an empty string without reading. Surplus bytes stay buffered.
bool Connection::ReadBytes(std::size_t count, std::string& out) {
    while (buffer_.size() < count)
        if (!Fill()) return false;
    out = buffer_.substr(0, count);
    buffer_.erase(0, count);
    return true;
}

bool Connection::StartsWith(std::string_view prefix) {
    while (buffer_.size() < prefix.size()) {
        // More data is fetched only while the buffered part still agrees with the prefix. A
        // mismatch returns false at once without waiting, and a close before enough bytes arrived
        // also gives false.
        if (buffer_.compare(0, buffer_.size(), prefix.substr(0, buffer_.size())) != 0) return false;
        if (!Fill()) return false;
    }
    return buffer_.compare(0, prefix.size(), prefix) == 0;
}

bool Connection::Send(std::string_view data) {
    if (ssl_) return SendTls(data);
    std::size_t sent = 0;
    while (sent < data.size() && !stop_.Stopping()) {
        pollfd entry{fd_, POLLOUT, 0};
        // Each wait may take the full idle limit. MSG_NOSIGNAL keeps a closed peer from raising
        // SIGPIPE.
        int rc = ::poll(&entry, 1, kIdleLimitMs);
        if (rc <= 0) {
            if (rc < 0 && errno == EINTR) continue;
            return false;
        }
        ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    // False also when a stop ended the loop before everything was sent.
    return sent == data.size();
}

std::string DecodeQueryValue(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The query is split on "&", and the first pair whose undecoded name matches wins. A pair without
// "=" matches on its whole text and yields an empty value. Because the loop runs while pos <=
// size, a trailing empty pair is also examined. Example: "a=1&b=x%20y" with "b" gives "x y".
std::string QueryParameter(const std::string& query, const std::string& name) {
    std::size_t pos = 0;
    while (pos <= query.size()) {
        std::size_t end = query.find('&', pos);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(pos, end - pos);
        std::size_t eq = pair.find('=');
        if (pair.substr(0, eq) == name)
            return eq == std::string::npos ? "" : DecodeQueryValue(pair.substr(eq + 1));
        pos = end + 1;
    }
    return {};
}

}  // namespace practice
