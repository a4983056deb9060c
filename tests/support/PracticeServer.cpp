/*
 * Starts qv-practice with every port set to 0 and its files in a private temp dir. It then polls
 * the output file until the first line names the three chosen ports and the CA certificate line is
 * complete. Until that happens the ports stay 0, so Running reports false.
 */
#include "PracticeServer.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace qv::test {

PracticeServer::PracticeServer(int slowMs, const std::vector<std::string>& extraArguments) {
    // Port 0 lets the server choose; the real numbers are read back from its output.
    std::vector<std::string> args = {QV_BINARY_DIR "/qv-practice",
                                     "--http-port",
                                     "0",
                                     "--smtp-port",
                                     "0",
                                     "--https-port",
                                     "0",
                                     "--tls-dir",
                                     dir_.File("tls"),
                                     "--log",
                                     dir_.File("practice-log.txt"),
                                     "--slow-ms",
                                     std::to_string(slowMs)};
    args.insert(args.end(), extraArguments.begin(), extraArguments.end());
    // If the spawn fails the ports stay 0.
    if (!process_.Start(args, dir_.File("out.txt"))) return;
    // The first line names the ports: "HTTP 127.0.0.1:N SMTP 127.0.0.1:M HTTPS 127.0.0.1:K";
    // the next ones the certificate files, the authority first.
    const std::string kCaLine = "CA certificate: ";
    // The loop makes at most 1000 tries about 10 ms apart, and stops once the ports are parsed or
    // the process has ended.
    for (int i = 0; i < 1000 && httpPort_ == 0 && process_.Running(); ++i) {
        std::string out = Output();
        std::size_t caAt = out.find(kCaLine);
        // A CA line without its newline may still be partly written, so it is not taken yet.
        std::size_t caEnd = caAt == std::string::npos ? caAt : out.find('\n', caAt);
        if (caEnd == std::string::npos ||
            std::sscanf(out.c_str(), "HTTP 127.0.0.1:%d SMTP 127.0.0.1:%d HTTPS 127.0.0.1:%d", &httpPort_,
                        &smtpPort_, &httpsPort_) != 3) {
            // sscanf may have filled some ports before failing; all three are reset so the loop
            // and Running stay consistent.
            httpPort_ = smtpPort_ = httpsPort_ = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // The file name lies between the label and the newline: "CA certificate: /d/ca.pem\n"
        // gives "/d/ca.pem".
        caFile_ = out.substr(caAt + kCaLine.size(), caEnd - caAt - kCaLine.size());
    }
}

std::string PracticeServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(httpPort_) + path;
}

std::string PracticeServer::HttpsUrl(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(httpsPort_) + path;
}

std::string PracticeServer::SmtpServer() const {
    return "127.0.0.1:" + std::to_string(smtpPort_);
}

std::string PracticeServer::Log() const {
    return ReadFileOrEmpty(dir_.File("practice-log.txt"));
}

std::string PracticeServer::Output() const {
    return ReadFileOrEmpty(dir_.File("out.txt"));
}

}  // namespace qv::test
