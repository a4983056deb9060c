#pragma once
// A scripted SMTP server on 127.0.0.1: it greets, answers every command by
// its verb from the script, collects the data of each message and records
// the whole exchange.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "TestServer.h"

namespace qv::test {

struct SmtpScript {
    std::string greeting = "220 scripted.test ESMTP\r\n";
    // Replies by verb (HELO, MAIL, RCPT, DATA, END for the end of the data,
    // QUIT); a missing verb gets the usual positive reply.
    std::map<std::string, std::string> replies;
    // A greeting that is not 220 makes the server wait for the client to
    // hang up.
};

class SmtpTestServer {
public:
    explicit SmtpTestServer(SmtpScript script = {});
    uint16_t port() const { return server_.port(); }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port()); }
    int accepted() const { return server_.accepted(); }
    // Command lines received, without their line ends.
    std::vector<std::string> Commands() const;
    // The data of each message as received, end mark included.
    std::vector<std::string> Messages() const;
    // Waits until the client has closed its side of a connection.
    bool WaitClientClosed(int timeoutMs = 3000) const;

private:
    void Serve(TestConnection& connection);

    SmtpScript script_;
    mutable std::mutex mutex_;
    std::vector<std::string> commands_;
    std::vector<std::string> messages_;
    bool clientClosed_ = false;
    TestServer server_;
};

}  // namespace qv::test
