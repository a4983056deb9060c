#pragma once
// Starts the practice server (build/qv-practice) on free loopback ports for
// a test and stops it again.
#include <string>

namespace qv::test {

class PracticeServer {
public:
    // `slowMs`: how long the /slow/ targets keep a request waiting.
    explicit PracticeServer(int slowMs = 120000);
    ~PracticeServer();
    PracticeServer(const PracticeServer&) = delete;
    PracticeServer& operator=(const PracticeServer&) = delete;

    bool Running() const { return httpPort_ > 0; }
    int HttpPort() const { return httpPort_; }
    int SmtpPort() const { return smtpPort_; }
    std::string Url(const std::string& path) const;  // path begins with "/"
    std::string SmtpServer() const;                   // "127.0.0.1:PORT"
    // What the server recorded so far.
    std::string Log() const;

private:
    int pid_ = -1;
    int httpPort_ = 0;
    int smtpPort_ = 0;
    std::string dir_;
    std::string logPath_;
};

}  // namespace qv::test
