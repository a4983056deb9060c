#pragma once
// The practice IndexNow endpoint: it behaves like the public ones. It checks
// the key's format, fetches the key file from the submitted URL's host (on
// this machine only), refuses URLs of another host, answers 429 past a set
// rate, and takes both the GET and the JSON POST form.
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace practice {

struct IndexNowReply {
    int status = 200;
    std::string text;
};

class IndexNowEndpoint {
public:
    // `keys`: the key files this server's practice site offers ("/<key>.txt"),
    // as if the site's owner had uploaded them; `perMinute`: requests answered
    // in any 60 seconds before 429 (0: no limit).
    IndexNowEndpoint(std::vector<std::string> keys, int perMinute)
        : keys_(std::move(keys)), perMinute_(perMinute) {}

    IndexNowReply Handle(const std::string& method, const std::string& query, const std::string& body);
    // The text of "/<key>.txt" when this server offers that key file.
    bool KeyFile(const std::string& path, std::string& text) const;

private:
    bool OverRate();
    IndexNowReply Judge(const std::string& host, const std::string& key, const std::string& keyLocation,
                        const std::vector<std::string>& urls);
    bool KeyFileHolds(const std::string& url, const std::string& key) const;

    std::vector<std::string> keys_;
    int perMinute_;
    std::mutex mutex_;
    std::deque<std::chrono::steady_clock::time_point> recent_;
};

}  // namespace practice
