/*
 * Serves a table of pages on a loopback port the kernel picks. A background thread accepts one
 * connection at a time, reads the request head, answers by target and closes. mutex_ guards pages_
 * and requests_, which both the test thread and the server thread use; total_ is atomic.
 */
#include "SiteServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::test {

SiteServer::SiteServer() {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname reads the choice back.
    address.sin_port = 0;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd_, 64) != 0) {
        // On failure there is no thread and port_ stays 0.
        close(listenFd_);
        listenFd_ = -1;
        return;
    }
    socklen_t length = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The thread starts last, after listenFd_ and port_ are set, because it reads them.
    thread_ = std::thread([this] { AcceptLoop(); });
}

SiteServer::~SiteServer() {
    // The loop sees the flag within one 50 ms poll. The join comes before close, so the thread
    // never uses a closed descriptor.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) close(listenFd_);
}

void SiteServer::Set(const std::string& pathAndQuery, SitePage page) {
    std::lock_guard<std::mutex> lock(mutex_);
    pages_[pathAndQuery] = std::move(page);
}

std::string SiteServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int SiteServer::Requests(const std::string& pathAndQuery) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = requests_.find(pathAndQuery);
    return it == requests_.end() ? 0 : it->second;
}

int SiteServer::MostRequestsForOnePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int most = 0;
    for (const auto& [path, count] : requests_) most = std::max(most, count);
    return most;
}

void SiteServer::AcceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        int fd = accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        // A 5 s receive timeout stops a silent client from holding the single serving loop
        // forever.
        timeval limit{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        Serve(fd);
        close(fd);
    }
}

void SiteServer::Serve(int fd) {
    std::string head;
    char buffer[4096];
    // Reading ends at the blank line after the headers or at 64 KiB. A request body is never read.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    // The target lies between the first two spaces: "GET /a?b=1 HTTP/1.1" gives "/a?b=1", query
    // included.
    std::size_t space1 = head.find(' ');
    std::size_t space2 = head.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos) return;
    std::string target = head.substr(space1 + 1, space2 - space1 - 1);
    SitePage page{404, "text/html",
                  "<html><head><title>Not Found</title></head><body>Not Found</body></html>", ""};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Unknown targets are counted too, before the 404 default is kept.
        ++requests_[target];
        auto it = pages_.find(target);
        // The page is copied while the lock is held, so a concurrent Set cannot change it
        // mid-answer.
        if (it != pages_.end()) page = it->second;
    }
    ++total_;
    std::string answer = "HTTP/1.1 " + std::to_string(page.status) + " X\r\n";
    if (!page.contentType.empty()) answer += "Content-Type: " + page.contentType + "\r\n";
    answer += page.extraHeaders + "Content-Length: " + std::to_string(page.body.size()) +
              "\r\nConnection: close\r\n\r\n" + page.body;
    std::size_t sent = 0;
    while (sent < answer.size()) {
        // MSG_NOSIGNAL turns a client that hung up into an error here instead of a SIGPIPE for the
        // test process.
        ssize_t n = send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace qv::test
