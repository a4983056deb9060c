#pragma once
// A conversation with one mail server: greet it, transmit messages, say
// goodbye. Every operation returns a success flag and leaves the text of the
// last failure in `Error`.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "net/ClientSocket.h"
#include "net/SmtpMessage.h"
#include "net/SmtpText.h"

namespace qv {

class Clock;

// Splits a mail server setting: "HOST:PORT" is reached on that port, a plain
// host on port 25. False when the text holds no host.
bool SplitMailServer(const std::string& server, std::string& host, uint16_t& port);

// The header block's date text: "%a, %d %b %Y %H:%M:%S %z" of local time
// (a four-digit year and a numeric zone), with English day and month names
// whatever the locale.
std::string FormatMailDate(TimePoint when);

class CSmtpConnection {
public:
    // The reply rows: expected code and the text a mismatch reports.
    enum ReplyRow { kReplyOk = 0, kReplyGreeting = 1, kReplyData = 2, kReplyQuit = 3 };

    // `clock` dates the messages (nullptr: the default clock).
    CSmtpConnection(const std::string& server, int port = 25, Clock* clock = nullptr);
    virtual ~CSmtpConnection();  // says QUIT when still connected
    CSmtpConnection(const CSmtpConnection&) = delete;
    CSmtpConnection& operator=(const CSmtpConnection&) = delete;

    bool Connect();
    bool Disconnect();
    bool SendMail(CSmtpMessage& message);

    virtual bool PrepareMessage(CSmtpMessage& message);
    bool PrepareHeader(CSmtpMessage& message);
    bool Transmit(CSmtpMessage& message);
    // The body with "\r\n" line ends and every line that begins with "."
    // given one more ".", as the server takes one away.
    std::string StuffBody(const CSmtpMessage& message) const;
    bool ReadReply(int row);

    const std::string& GetServerHostName() const { return Server; }
    int GetPort() const { return Port; }
    // Connect, reply and whole-exchange bounds (tests shorten them).
    void SetTimeouts(SocketTimeouts timeouts) { timeouts_ = timeouts; }
    // A flag that, once set, ends every wait within a fraction of a second
    // with "Process Stopped" (nullptr: none).
    void SetStop(const std::atomic<int32_t>* stop) { stop_ = stop; }
    // The last reply as received (its first 64 KB).
    const std::string& LastReply() const { return reply_; }

    std::string Error = "OK";
    int32_t Connected = 0;
    int32_t Port = 25;
    std::string Mailer = "Velmor Mail";
    std::string Server;

private:
    // Every address of the message can stand in a command; else Error says which cannot.
    bool CheckAddresses(const CSmtpMessage& message);
    void CloseSocket();
    bool Send(const std::string& text);

    Clock* clock_;
    SocketTimeouts timeouts_;
    const std::atomic<int32_t>* stop_ = nullptr;
    std::chrono::steady_clock::time_point exchangeEnd_ = std::chrono::steady_clock::time_point::max();
    int socket_ = -1;
    smtp::ReplyReader reader_;
    std::string reply_;
};

}  // namespace qv
