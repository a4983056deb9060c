#pragma once
// A small web site on 127.0.0.1 for the crawl tests and the crawl benchmark:
// a table of paths and answers, served one request per connection, with a
// count of the requests each path received.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace qv::test {

struct SitePage {
    int status = 200;
    std::string contentType = "text/html";
    std::string body;
    std::string extraHeaders;  // each line ending "\r\n"
};

class SiteServer {
public:
    SiteServer();
    ~SiteServer();
    SiteServer(const SiteServer&) = delete;
    SiteServer& operator=(const SiteServer&) = delete;

    // Pages may be set before or while the server runs. A path that is not
    // set answers 404 with a "Not Found" page.
    void Set(const std::string& pathAndQuery, SitePage page);
    void Set(const std::string& pathAndQuery, const std::string& html) {
        Set(pathAndQuery, SitePage{200, "text/html", html, ""});
    }

    uint16_t Port() const { return port_; }
    std::string Url(const std::string& path) const;
    int Requests(const std::string& pathAndQuery) const;
    int TotalRequests() const { return total_.load(); }
    // The highest number of requests any one path received.
    int MostRequestsForOnePath() const;

private:
    void AcceptLoop();
    void Serve(int fd);

    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> total_{0};
    mutable std::mutex mutex_;
    std::map<std::string, SitePage> pages_;
    std::map<std::string, int> requests_;
    std::thread thread_;
};

}  // namespace qv::test
