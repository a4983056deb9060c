#pragma once
// A scripted TCP server on 127.0.0.1 for the network tests: it accepts
// connections on a free port and runs the test's handler for each one on a
// thread of its own, so a test states the exact exchange it wants.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qv::test {

class TestConnection {
public:
    explicit TestConnection(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}

    // Reads up to and including `terminator`; what follows stays buffered.
    // Empty when the peer closed or nothing came within the time.
    std::string ReadUntil(std::string_view terminator, int timeoutMs = 5000);
    // Exactly `count` bytes (fewer when the peer closed or time ran out).
    std::string ReadBytes(std::size_t count, int timeoutMs = 5000);
    // One line, without its "\r\n".
    std::string ReadLine(int timeoutMs = 5000);
    bool Send(std::string_view data);
    // Waits until the peer closes its side; true when it did in time.
    bool WaitClosed(int timeoutMs = 5000);
    // Waits without reading (ends early when the server stops).
    void Pause(int ms);
    void Close();

private:
    bool Fill(int timeoutMs);

    int fd_;
    const std::atomic<bool>& stopping_;
    std::string buffer_;
    bool closed_ = false;
};

class TestServer {
public:
    using Handler = std::function<void(TestConnection&)>;
    explicit TestServer(Handler handler);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    uint16_t port() const { return port_; }
    int accepted() const { return accepted_.load(); }
    std::string Url(const std::string& path) const;

private:
    void AcceptLoop();

    Handler handler_;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::thread acceptThread_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::vector<int> connections_;
};

// One HTTP request as a test server received it.
struct ReceivedRequest {
    std::string method;
    std::string target;
    std::string headerText;                      // header lines, each ending "\r\n"
    std::map<std::string, std::string> headers;  // names in small letters
    std::string body;
    bool Has(const std::string& lowerName) const { return headers.count(lowerName) != 0; }
};

// Reads one request (headers, and a body of Content-Length bytes); false
// when none came.
bool ReadHttpRequest(TestConnection& connection, ReceivedRequest& request, int timeoutMs = 5000);

// An HTTP server that answers every request with the reply its function
// returns and keeps every request it received.
class HttpTestServer {
public:
    using Responder = std::function<std::string(const ReceivedRequest&)>;
    explicit HttpTestServer(Responder responder);
    uint16_t port() const { return server_.port(); }
    std::string Url(const std::string& path) const { return server_.Url(path); }
    std::vector<ReceivedRequest> Requests() const;
    int accepted() const { return server_.accepted(); }

private:
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> requests_;
    Responder responder_;
    TestServer server_;
};

// A whole response: status line, the given header lines, Content-Length and
// the body.
std::string HttpResponse(int status, const std::string& headerLines = "", const std::string& body = "");

// A port on 127.0.0.1 that nothing listens on (it refuses connections).
uint16_t RefusedPort();

// Open file descriptors of this process, to show that nothing leaked.
int OpenDescriptorCount();

}  // namespace qv::test
