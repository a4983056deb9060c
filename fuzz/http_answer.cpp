// A web server's answer (status line, header lines, body) as the page
// transaction reads it, redirect included. A loopback server in this process
// answers every request with the input; it is also set as the HTTP proxy, so
// that a redirect to any other address comes back to it and nothing leaves
// the machine.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "FuzzSupport.h"
#include "net/HttpTransaction.h"
#include "platform/Clock.h"
#include "state/TransactionRecord.h"

namespace {

class AnsweringServer {
public:
    AnsweringServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
        listen(listener_, 16);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        std::thread([this] { Serve(); }).detach();
    }
    int Port() const { return port_; }
    void SetAnswer(std::string answer) {
        std::lock_guard<std::mutex> lock(mutex_);
        answer_ = std::move(answer);
    }

private:
    void Serve() {
        for (;;) {
            int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            timeval wait{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
            // The request head, then the answer, then the end of the stream.
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < 1 << 20) {
                ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                head.append(buffer, static_cast<std::size_t>(n));
            }
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                answer = answer_;
            }
            std::size_t sent = 0;
            while (sent < answer.size()) {
                ssize_t n = send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            shutdown(fd, SHUT_WR);
            // Whatever else the client sends (a body) is read and dropped.
            while (recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
            close(fd);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::string answer_;
};

// Every redirect target is put behind this server's address (what the input
// says becomes its path), should the transaction ever stop using the proxy.
std::string KeepRedirectsHere(const std::string& answer, int port) {
    const std::string here = "http://127.0.0.1:" + std::to_string(port) + "/";
    std::string out;
    std::size_t at = 0;
    while (at < answer.size()) {
        std::size_t end = answer.find('\n', at);
        end = end == std::string::npos ? answer.size() : end + 1;
        std::string line = answer.substr(at, end - at);
        std::size_t colon = line.find(':');
        std::string name = line.substr(0, colon == std::string::npos ? 0 : colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name.find("location") != std::string::npos) {
            std::string value = line.substr(colon + 1);
            if (!value.empty() && value[0] == ' ') value.erase(0, 1);
            line = line.substr(0, colon + 1) + " " + here + value;
        }
        out += line;
        at = end;
    }
    return out;
}

AnsweringServer& Server() {
    static AnsweringServer* server = [] {
        auto* s = new AnsweringServer();
        std::string proxy = "http://127.0.0.1:" + std::to_string(s->Port());
        setenv("http_proxy", proxy.c_str(), 1);
        setenv("HTTP_PROXY", proxy.c_str(), 1);
        unsetenv("no_proxy");
        unsetenv("NO_PROXY");
        return s;
    }();
    return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 256 * 1024) return 0;
    AnsweringServer& server = Server();
    server.SetAnswer(
        KeepRedirectsHere(std::string(reinterpret_cast<const char*>(data), size), server.Port()));
    static auto* record = new qv::TransactionRecord();
    qv::TransactionRecord& r = *record;
    qv::ResetHttpPart(r);
    // The first byte chooses the method and whether the page is read.
    const bool post = size > 0 && (data[0] & 1);
    r.HTTP_METHOD = post ? "POST" : "GET";
    r.HTTP_URL = "http://127.0.0.1:" + std::to_string(server.Port()) + "/submit/fuzz";
    if (post) r.HTTP_POSTDATA = "title=Fuzz&url=http%3A%2F%2Fexample.com%2F";
    r.HTTP_READPAGE = size > 0 && (data[0] & 2) ? 1 : 0;
    r.HTTP_TIMEOUT_SEC = 1;
    qv::RunHttpTransaction(r, std::string(), qv::DefaultClock());  // no trace file
    return 0;
}
