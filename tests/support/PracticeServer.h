#pragma once
// Starts the practice server (build/qv-practice) on free loopback ports for
// a test and stops it again. Every test that needs it starts it this way.
#include <cstdint>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"

namespace qv::test {

class PracticeServer {
public:
    // `slowMs`: how long the /slow/ targets keep a request waiting;
    // `extraArguments` go on its command line after the ports.
    explicit PracticeServer(int slowMs = 120000, const std::vector<std::string>& extraArguments = {});
    PracticeServer(const PracticeServer&) = delete;
    PracticeServer& operator=(const PracticeServer&) = delete;

    bool Running() const { return httpPort_ > 0; }
    int HttpPort() const { return httpPort_; }
    int SmtpPort() const { return smtpPort_; }
    int HttpsPort() const { return httpsPort_; }
    std::string Url(const std::string& path) const;       // path begins with "/"
    std::string HttpsUrl(const std::string& path) const;  // the same over https
    // The practice certificate authority (a PEM file) that signed the https
    // side's certificate.
    const std::string& CaFile() const { return caFile_; }
    std::string SmtpServer() const;  // "127.0.0.1:PORT"
    // What the server recorded so far, and what it printed.
    std::string Log() const;
    std::string Output() const;
    // SIGTERM and a wait of at most `timeoutMs`: the exit status, or -1.
    int Terminate(int timeoutMs) { return process_.Terminate(timeoutMs); }

private:
    TempDir dir_;
    ChildProcess process_;
    int httpPort_ = 0;
    int smtpPort_ = 0;
    int httpsPort_ = 0;
    std::string caFile_;
};

}  // namespace qv::test
