/*
 * Talks SMTP over one blocking socket. Connect opens the socket, reads the 220 greeting and sends
 * HELO. SendMail checks the addresses, lets PrepareMessage build the header and normalize the
 * body, then calls Transmit, which runs MAIL, RCPT, DATA and the message. Disconnect sends QUIT
 * and closes the socket. Every reply goes through ReadReply, which uses the reader_, reply_ and
 * exchangeEnd_ that Connect resets, and compares the code with the kReplyRows row the caller
 * names. Failures leave their text in Error, and SendMail and Transmit do nothing until Connect
 * has set Connected.
 */
#include "net/SmtpConnection.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "net/SmtpText.h"
#include "platform/Clock.h"

namespace qv {

namespace {

// One row pairs the reply code a step expects with the Error text used when another code arrives.
struct ReplyRowInfo {
    int code;
    const char* text;
};
// The row order matches the ReplyRow values 0 to 3, so an enum value indexes this table directly.
constexpr ReplyRowInfo kReplyRows[] = {
    {250, "SMTP server error"},
    {220, "SMTP server not available"},
    {354, "SMTP server not ready for data"},
    {221, "SMTP server didn't terminate session"},
};

bool EndsWithCrLf(const std::string& text) {
    return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

std::string Trim(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

}  // namespace

// "relay:587" gives host "relay" and port 587. "relay:0", "relay:abc" and "relay:123456" keep the
// whole text as the host, on port 25.
bool SplitMailServer(const std::string& server, std::string& host, uint16_t& port) {
    std::string text = Trim(server);
    std::size_t colon = text.rfind(':');
    // At most five characters after the last colon can count as a port.
    if (colon != std::string::npos && colon + 1 < text.size() && text.size() - colon - 1 <= 5) {
        unsigned long value = 0;
        bool digits = true;
        for (std::size_t i = colon + 1; i < text.size(); ++i) {
            digits = digits && std::isdigit(static_cast<unsigned char>(text[i]));
            if (digits) value = value * 10 + static_cast<unsigned long>(text[i] - '0');
        }
        if (digits && value >= 1 && value <= 65535) {
            // ":587" has a valid port but no host, so it is refused.
            if (colon == 0) return false;
            host = text.substr(0, colon);
            port = static_cast<uint16_t>(value);
            return true;
        }
    }
    if (text.empty()) return false;
    host = text;
    port = 25;
    return true;
}

std::string FormatMailDate(TimePoint when) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    // localtime_r is the POSIX form, and it fills the tm_gmtoff field used below.
    localtime_r(&t, &local);
    char buffer[128];
    // tm_gmtoff is in seconds east of UTC. For example, -18000 becomes -300 minutes and prints as
    // "-0500".
    long offset = local.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    // Day and month names come from the tables above, so the locale never changes them. The "% 7"
    // and "% 12" keep both indexes in range.
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  kDays[local.tm_wday % 7], local.tm_mday, kMonths[local.tm_mon % 12], local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, sign, offset / 60, offset % 60);
    return buffer;
}

CSmtpConnection::CSmtpConnection(const std::string& server, int port, Clock* clock)
    : Port(port), Server(server), clock_(clock) {}

CSmtpConnection::~CSmtpConnection() {
    // Disconnect sends QUIT first. The CloseSocket call after it does nothing, because socket_ is
    // already -1 by then.
    if (Connected) Disconnect();
    CloseSocket();
}

void CSmtpConnection::CloseSocket() {
    if (socket_ >= 0) CloseClientSocket(socket_);
    // Setting -1 marks "no socket", so a second call closes nothing.
    socket_ = -1;
}

bool CSmtpConnection::Send(const std::string& text) {
    // The per-reply time-out also bounds each send.
    return SendAll(socket_, text, timeouts_.replyMs);
}

bool CSmtpConnection::ReadReply(int row) {
    smtp::ReplyBounds bounds;
    bounds.timeoutMs = timeouts_.replyMs;
    bounds.exchangeEnd = exchangeEnd_;
    bounds.stop = stop_;
    switch (reader_.Receive(socket_, reply_, bounds)) {
        case smtp::ReplyEnd::Complete: break;
        case smtp::ReplyEnd::Closed: Error = "Socket Error: the server closed the connection"; return false;
        case smtp::ReplyEnd::TimedOut:
            Error = "Socket Error: no reply from the server within " + std::to_string(timeouts_.replyMs) +
                    " milliseconds";
            return false;
        case smtp::ReplyEnd::ExchangeTooLong:
            Error = "Socket Error: the mail exchange took longer than " +
                    std::to_string(timeouts_.exchangeMs) + " milliseconds";
            return false;
        case smtp::ReplyEnd::Stopped: Error = "Process Stopped"; return false;
        case smtp::ReplyEnd::Failed: Error = "Socket Error"; return false;
    }
    // A row outside 0 to 3 falls back to row 0. A reply of "550 no" checked against kReplyOk sets
    // Error to "550:SMTP server error".
    const ReplyRowInfo& expected = kReplyRows[row >= 0 && row <= 3 ? row : 0];
    int code = smtp::ReplyCode(reply_);
    if (code == expected.code) return true;
    char text[128];
    std::snprintf(text, sizeof text, "%d:%s", code, expected.text);
    Error = text;
    return false;
}

bool CSmtpConnection::Connect() {
    if (Connected) return true;
    // Presetting kConnectFailed makes a Port outside 1 to 65535 report "Unable to connect to
    // server".
    int fd = kConnectFailed;
    if (Port >= 1 && Port <= 65535) fd = OpenClientSocket(static_cast<uint16_t>(Port), Server, timeouts_);
    if (fd == kNoSocket) {
        Error = "Unable to create the socket.";
        return false;
    }
    if (fd < 0) {
        Error = "Unable to connect to server";
        return false;
    }
    socket_ = fd;
    // A fresh reader drops any bytes left over from an earlier connection.
    reader_ = smtp::ReplyReader();
    // A single deadline spans the session from here through QUIT.
    exchangeEnd_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeouts_.exchangeMs);
    if (!ReadReply(kReplyGreeting)) {
        // "Process Stopped" is kept so the caller can tell a stop request apart from a silent
        // server.
        if (Error != "Process Stopped") Error = "Server didn't respond.";
        CloseSocket();
        return false;
    }
    // The send result is not checked here. A failed send shows up as the reply error in ReadReply.
    Send("HELO " + LocalHostName(80) + "\r\n");
    if (!ReadReply(kReplyOk)) {
        CloseSocket();
        return false;
    }
    Connected = 1;
    return true;
}

bool CSmtpConnection::Disconnect() {
    if (!Connected) return true;
    Send("QUIT\r\n");
    // The socket is closed and Connected cleared even when the QUIT reply is wrong. The return
    // value reports only that reply.
    bool ok = ReadReply(kReplyQuit);
    CloseSocket();
    Connected = 0;
    return ok;
}

bool CSmtpConnection::SendMail(CSmtpMessage& message) {
    if (!Connected) {
        Error = "Must be connected";
        return false;
    }
    // Addresses are checked before the message is changed. PrepareMessage must run before Transmit
    // because it builds the Header that Transmit sends.
    if (!CheckAddresses(message)) return false;
    if (!PrepareMessage(message)) return false;
    return Transmit(message);
}

bool CSmtpConnection::PrepareMessage(CSmtpMessage& message) {
    // The header is built first, so PrepareHeader sees the body as the caller gave it.
    if (!PrepareHeader(message)) return false;
    message.Body = smtp::NormalizeLineEnds(message.Body);
    // The trailing CR LF makes the "\r\n.\r\n" sent by Transmit put the dot on a line of its own.
    if (!EndsWithCrLf(message.Body)) message.Body += "\r\n";
    return true;
}

bool CSmtpConnection::PrepareHeader(CSmtpMessage& message) {
    if (message.RecipientCount() == 0) {
        Error = "No Recipients";
        return false;
    }
    std::string to;
    for (int i = 0; i < message.RecipientCount(); ++i) {
        std::string address, name;
        message.RecipientAt(i, address, name);
        if (i > 0) to += ",";
        // Recipients ("a@x", "Ann") and ("b@y", "") give "Ann<a@x>,<b@y>".
        to += smtp::OneLine(name) + "<" + smtp::OneLine(address) + ">";
    }
    // The date is also stored in the message, so the caller can read back the date the header
    // carries.
    message.Date = (clock_ ? *clock_ : DefaultClock()).Now();
    message.Header =
        "Date: " + FormatMailDate(message.Date) + "\r\nFrom: " + smtp::OneLine(message.From) +
        "\r\nTo: " + to + "\r\nSubject: " + smtp::EncodeHeaderValue(smtp::OneLine(message.Subject)) + "\r\n" +
        smtp::MimeHeaderLines(message.Subject, message.Body) + "X-Mailer: <" + Mailer + ">\r\n\r\n";
    return true;
}

bool CSmtpConnection::CheckAddresses(const CSmtpMessage& message) {
    std::string why;
    if (!smtp::CheckMailAddress(message.From, why)) {
        Error = why;
        return false;
    }
    for (int i = 0; i < message.RecipientCount(); ++i) {
        std::string address, name;
        message.RecipientAt(i, address, name);
        if (!smtp::CheckMailAddress(address, why)) {
            Error = why;
            return false;
        }
    }
    return true;
}

bool CSmtpConnection::Transmit(CSmtpMessage& message) {
    if (!Connected) {
        Error = "Must be connected";
        return false;
    }
    // Checked again because Transmit is public and can be called without going through SendMail.
    if (!CheckAddresses(message)) return false;
    Send("MAIL From: <" + smtp::OneLine(message.From) + ">\r\n");
    if (!ReadReply(kReplyOk)) return false;
    // A refused recipient does not stop the message; its refusal stays in
    // Error even when the message then goes through.
    for (int i = 0; i < message.RecipientCount(); ++i) {
        std::string address, name;
        message.RecipientAt(i, address, name);
        Send("RCPT TO: <" + smtp::OneLine(address) + ">\r\n");
        ReadReply(kReplyOk);
    }
    Send("DATA\r\n");
    if (!ReadReply(kReplyData)) return false;
    // The header already ends with an empty line, so the body follows it directly.
    Send(message.Header);
    Send(StuffBody(message));
    Send("\r\n.\r\n");
    // The whole message counts as sent only when the final reply is 250.
    return ReadReply(kReplyOk);
}

std::string CSmtpConnection::StuffBody(const CSmtpMessage& message) const {
    return smtp::StuffDots(message.Body);
}

}  // namespace qv
