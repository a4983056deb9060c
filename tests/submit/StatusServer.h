/*
 * Builds the server in the constructor: it binds to an unused loopback port, reads the port back,
 * and only then starts one thread that accepts and answers clients one at a time. The destructor
 * raises stop_, which the serve loop sees within one 50 ms poll, joins the thread and closes the
 * listener.
 */
#pragma once
// A loopback HTTP server that answers every request with one fixed status
// line, for verdicts on status codes the practice server never sends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace qv::test {

class StatusServer {
public:
    // sin_port is left zero, so the system picks a free port that getsockname then reports. If any
    // step fails, no thread starts and Url names port 0.
    explicit StatusServer(int status) : status_(status) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 8) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~StatusServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        close(listener_);
    }
    StatusServer(const StatusServer&) = delete;
    StatusServer& operator=(const StatusServer&) = delete;

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            // The short time-out exists only so the loop rechecks stop_; with no client it ends up
            // waiting here.
            if (poll(&waiting, 1, 50) <= 0) continue;
            int client = accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            // The request's head; a body, if any, is left unread.
            std::string request;
            char buffer[4096];
            // Reads until the blank line that ends the head. A 2 s silence, a closed peer or an
            // error ends reading, and the answer is sent anyway.
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd readable{client, POLLIN, 0};
                if (poll(&readable, 1, 2000) <= 0) break;
                ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            const std::string body = "<html>status</html>";
            // For status 404 this gives "HTTP/1.1 404 Status" with Content-Length 19, the length
            // of the body.
            const std::string answer = "HTTP/1.1 " + std::to_string(status_) +
                                       " Status\r\nContent-Length: " + std::to_string(body.size()) +
                                       "\r\nConnection: close\r\n\r\n" + body;
            // MSG_NOSIGNAL keeps a client that has already gone from raising SIGPIPE in the test
            // process.
            send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            shutdown(client, SHUT_WR);
            close(client);
        }
    }

    int status_;
    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor writes it on one thread while Serve reads it on another.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace qv::test
