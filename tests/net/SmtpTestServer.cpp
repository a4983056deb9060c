/*
 * Runs a scripted SMTP exchange over one TestConnection and records what the client sends. Serve
 * sends the greeting and answers each command line by its verb. The answer comes from the script's
 * reply map, or from a default positive reply when the verb is not in the map. After a 354 answer
 * to DATA it reads the message up to the dot line. Commands, messages and the client-closed flag
 * are shared with the test thread, so every access holds mutex_. WaitClientClosed polls that flag.
 */
#include "SmtpTestServer.h"

#include <cctype>

namespace qv::test {

// The header declares server_ after every other member. It is therefore built last, so no
// connection is served before the script and mutex exist. It is also destroyed first, so its
// worker threads are joined before the members they touch go away.
SmtpTestServer::SmtpTestServer(SmtpScript script)
    : script_(std::move(script)), server_([this](TestConnection& c) { Serve(c); }) {}

void SmtpTestServer::Serve(TestConnection& c) {
    c.Send(script_.greeting);
    // With any greeting other than 220, no command is read at all. The server only waits up to 3 s
    // for the client to hang up and records whether it did.
    if (!script_.greeting.starts_with("220")) {
        bool closed = c.WaitClosed(3000);
        std::lock_guard<std::mutex> lock(mutex_);
        clientClosed_ = closed;
        return;
    }
    auto reply = [&](const std::string& verb, const std::string& usual) {
        auto it = script_.replies.find(verb);
        return it == script_.replies.end() ? usual : it->second;
    };
    for (;;) {
        std::string line = c.ReadUntil("\r\n", 3000);
        // An empty result means a timeout or a closed peer. Any other result ends in "\r\n", so
        // cutting two characters off it is always in range.
        if (line.empty()) break;
        line.resize(line.size() - 2);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            commands_.push_back(line);
        }
        // The verb is the text up to the first space or colon. For example, "mail from:<x>" gives
        // "mail", which the next line upper-cases to "MAIL".
        std::string verb = line.substr(0, line.find_first_of(" :"));
        for (char& ch : verb) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (verb == "DATA") {
            std::string answer = reply("DATA", "354 go ahead\r\n");
            c.Send(answer);
            // A scripted refusal of DATA means no message body follows, so the loop goes back to
            // reading commands.
            if (!answer.starts_with("354")) continue;
            // The stored data keeps its "\r\n.\r\n" end mark, as the header promises.
            std::string data = c.ReadUntil("\r\n.\r\n", 3000);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                messages_.push_back(data);
            }
            c.Send(reply("END", "250 queued\r\n"));
        } else if (verb == "QUIT") {
            c.Send(reply("QUIT", "221 bye\r\n"));
            break;
        } else {
            c.Send(reply(verb, "250 ok\r\n"));
        }
    }
    // This is reached after QUIT or after the input ends. The client is expected to close the
    // connection itself.
    bool closed = c.WaitClosed(3000);
    std::lock_guard<std::mutex> lock(mutex_);
    clientClosed_ = closed;
}

std::vector<std::string> SmtpTestServer::Commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

std::vector<std::string> SmtpTestServer::Messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

// Polls the flag every 5 ms and takes the lock only for the check, so Serve can set the flag in
// the meantime.
bool SmtpTestServer::WaitClientClosed(int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (clientClosed_) return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace qv::test
