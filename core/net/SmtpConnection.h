#pragma once
// A conversation with one mail server: greet it, transmit messages, say
// goodbye. Every operation returns a success flag and leaves the text of the
// last failure in `Error`.
#include <cstdint>
#include <string>

#include "net/ClientSocket.h"
#include "net/SmtpMessage.h"

namespace qv {

class Clock;

// Splits a mail server setting: "HOST:PORT" is reached on that port, a plain
// host on port 25. False when the text holds no host.
bool SplitMailServer(const std::string& server, std::string& host, uint16_t& port);

// The header block's date text: "%a, %d %b %y %H:%M:%S %Z" of local time,
// with English day and month names whatever the locale.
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
    // Connect and reply bounds (tests shorten them).
    void SetTimeouts(SocketTimeouts timeouts) { timeouts_ = timeouts; }
    // The last reply as received.
    std::string LastReply() const { return std::string(reply_, replyLength_); }

    std::string Error = "OK";
    int32_t Connected = 0;
    int32_t Port = 25;
    std::string Mailer = "Velmor Mail";
    std::string Server;

private:
    void CloseSocket();
    bool Send(const std::string& text);

    Clock* clock_;
    SocketTimeouts timeouts_;
    int socket_ = -1;
    char reply_[1024]{};
    std::size_t replyLength_ = 0;
};

}  // namespace qv
