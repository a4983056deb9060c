/*
 * Provides a loopback TCP listener on a port the kernel picks. An accept thread gives each
 * connection its own worker thread, which wraps the socket in a TestConnection, runs the test's
 * handler and then half-closes the socket for writing. TestConnection keeps a receive buffer. Fill
 * adds one recv's worth of bytes to it, and the read methods cut their results from the front, so
 * bytes beyond a terminator are kept for the next read. Every wait is broken into short polls that
 * check the server's stopping flag, which is what lets the destructor end all threads. On top of
 * this sit an HTTP request parser, an HTTP server that records requests and asks a responder for
 * each reply, and helpers for a refused port and for counting descriptors.
 */
#include "TestServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace qv::test {

namespace {
using SteadyClock = std::chrono::steady_clock;

// Binding port 0 makes the kernel choose a free port, and getsockname reads it back into `port`.
// On failure the function returns -1 and leaves `port` unchanged.
int ListenOnLoopback(uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}
}  // namespace

// Returns true as soon as a single recv has appended at least one byte. It returns false on a
// timeout, on a stop, on a poll error, or when the peer closes. A close sets closed_, so every
// later call returns false at once.
bool TestConnection::Fill(int timeoutMs) {
    if (closed_) return false;
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    while (!stopping_.load()) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0) return false;
        pollfd entry{fd_, POLLIN, 0};
        // Each poll waits at most 50 ms, so stopping_ is checked that often. For example, 120 ms
        // left gives polls of 50, 50 and 20 ms. EINTR leads to another poll.
        int rc = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, 50)));
        if (rc < 0 && errno != EINTR) return false;
        if (rc <= 0) continue;
        char chunk[4096];
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    return false;
}

// The buffer is searched before the socket is read, so bytes left over by an earlier read are used
// first. On a timeout or close the result is empty, and a partial line stays in the buffer.
std::string TestConnection::ReadUntil(std::string_view terminator, int timeoutMs) {
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::size_t at = buffer_.find(terminator);
        if (at != std::string::npos) {
            std::string out = buffer_.substr(0, at + terminator.size());
            buffer_.erase(0, at + terminator.size());
            return out;
        }
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0 || !Fill(static_cast<int>(left))) return {};
    }
}

std::string TestConnection::ReadBytes(std::size_t count, int timeoutMs) {
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    // If time runs out or the peer closes, whatever is buffered (at most `count` bytes) is
    // returned.
    while (buffer_.size() < count) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0 || !Fill(static_cast<int>(left))) break;
    }
    std::string out = buffer_.substr(0, std::min(count, buffer_.size()));
    buffer_.erase(0, out.size());
    return out;
}

std::string TestConnection::ReadLine(int timeoutMs) {
    std::string line = ReadUntil("\r\n", timeoutMs);
    // The size check keeps an empty result from a timeout empty.
    if (line.size() >= 2) line.resize(line.size() - 2);
    return line;
}

bool TestConnection::Send(std::string_view data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // The loop is needed because send may write only part of the data. MSG_NOSIGNAL makes a
        // write to a closed peer fail with an error instead of raising SIGPIPE.
        ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool TestConnection::WaitClosed(int timeoutMs) {
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    while (!closed_) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0 || stopping_.load()) return false;
        // While waiting, any data that still arrives is moved into the buffer, because only a recv
        // that returns zero reveals the close.
        Fill(static_cast<int>(left));
    }
    return true;
}

void TestConnection::Pause(int ms) {
    auto until = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (!stopping_.load() && SteadyClock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Shuts the socket down without closing it, because the descriptor belongs to the server and is
// closed in its destructor.
void TestConnection::Close() {
    ::shutdown(fd_, SHUT_RDWR);
}

TestServer::TestServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = ListenOnLoopback(port_);
    // If listening fails, no accept thread starts, and port() stays 0.
    if (listenFd_ >= 0) acceptThread_ = std::thread([this] { AcceptLoop(); });
}

// The order matters. Setting the flag ends the accept loop and any waiting reads. Joining the
// accept thread first stops workers_ and connections_ from growing during the joins. Shutdown
// wakes any worker that is blocked. Closing comes only after every worker has finished with its
// descriptor.
TestServer::~TestServer() {
    stopping_ = true;
    if (acceptThread_.joinable()) acceptThread_.join();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& worker : workers_) worker.join();
    for (int fd : connections_) ::close(fd);
    if (listenFd_ >= 0) ::close(listenFd_);
}

std::string TestServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void TestServer::AcceptLoop() {
    while (!stopping_.load()) {
        pollfd entry{listenFd_, POLLIN, 0};
        if (::poll(&entry, 1, 20) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Counted before the handler runs, so accepted() includes connections that are still being
        // served.
        accepted_++;
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.push_back(fd);
        workers_.emplace_back([this, fd] {
            TestConnection connection(fd, stopping_);
            handler_(connection);
            ::shutdown(fd, SHUT_WR);
        });
    }
}

// The method is the text before the first space, and the target is the text between the first and
// last spaces. For example, "GET /a?b HTTP/1.1" gives "GET" and "/a?b". headerText drops the
// request line and the final "\r\n", so each header line keeps its own "\r\n". A head with only a
// request line gives empty headers.
bool ReadHttpRequest(TestConnection& connection, ReceivedRequest& request, int timeoutMs) {
    std::string head = connection.ReadUntil("\r\n\r\n", timeoutMs);
    if (head.empty()) return false;
    std::size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    std::size_t space1 = requestLine.find(' ');
    std::size_t space2 = requestLine.rfind(' ');
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    request.headerText = head.substr(lineEnd + 2, head.size() - lineEnd - 4);
    std::size_t pos = 0;
    while (pos < request.headerText.size()) {
        std::size_t end = request.headerText.find("\r\n", pos);
        std::string line = request.headerText.substr(pos, end - pos);
        pos = end + 2;
        std::size_t colon = line.find(':');
        // Lines without a colon are skipped.
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        // Names are lower-cased and leading spaces are stripped from values. With a repeated name,
        // emplace keeps the first value.
        request.headers.emplace(name, value);
    }
    auto length = request.headers.find("content-length");
    if (length != request.headers.end())
        request.body = connection.ReadBytes(std::stoul(length->second), timeoutMs);
    return true;
}

// Serves requests one after another on the same connection, and records each one before the
// responder is asked. An empty reply, or a failed send, ends the connection without an answer. The
// request is reset each round because ReadHttpRequest adds to the existing headers map.
HttpTestServer::HttpTestServer(Responder responder)
    : responder_(std::move(responder)), server_([this](TestConnection& connection) {
          ReceivedRequest request;
          while (ReadHttpRequest(connection, request)) {
              {
                  std::lock_guard<std::mutex> lock(mutex_);
                  requests_.push_back(request);
              }
              std::string reply = responder_(request);
              if (reply.empty() || !connection.Send(reply)) return;
              request = ReceivedRequest{};
          }
      }) {}

std::vector<ReceivedRequest> HttpTestServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// Content-Length is derived from the body, and each caller header line must end in "\r\n". For
// example, HttpResponse(404) gives "HTTP/1.1 404 Scripted\r\nContent-Length: 0\r\n\r\n".
std::string HttpResponse(int status, const std::string& headerLines, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " Scripted\r\n" + headerLines +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

uint16_t RefusedPort() {
    // Binds port 0 to get a port number from the kernel, then releases the socket without ever
    // listening on it.
    uint16_t port = 0;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    ::close(fd);  // bound but never listening: connections to it are refused
    return port;
}

// The listing includes "." and ".." and the descriptor opendir itself holds. The number is
// therefore meaningful only when compared with another count taken the same way.
int OpenDescriptorCount() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir)) ++count;
        ::closedir(dir);
    }
    return count;
}

}  // namespace qv::test
