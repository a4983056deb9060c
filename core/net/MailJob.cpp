/*
 * Sends one mail job over a fresh socket. SendMailOnce checks both addresses, splits the server
 * setting, opens the socket and runs Exchange. Exchange checks the greeting, then walks HELO, MAIL
 * FROM, RCPT TO, DATA, the message and QUIT through OneShot. OneShot pairs each send with a reply
 * check on the single ReplyReader and ReplyBounds that Exchange created, and writes any failure
 * text into the job's Result. Result and Sent are the job's only outcome.
 */
#include "net/MailJob.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "net/SmtpConnection.h"
#include "net/SmtpText.h"

namespace qv {

namespace {

// Why the exchange ended; empty while it goes on.
class OneShot {
public:
    // Holds references only, so the job, reader and bounds must outlive it, as they do inside
    // Exchange.
    OneShot(MailJob& job, int socket, smtp::ReplyReader& reader, const smtp::ReplyBounds& bounds)
        : job_(job), socket_(socket), reader_(reader), bounds_(bounds) {}

    bool Send(const std::string& text, const char* sendFailure) {
        if (SendAll(socket_, text, bounds_.timeoutMs)) return true;
        job_.Result = sendFailure;
        return false;
    }

    // One reply, accepted when its code has the first digit `firstDigit` or
    // equals `exactCode`; with both 0 anything counts, a closed connection too.
    bool Expect(int firstDigit, int exactCode, const char* step, const char* receiveFailure) {
        std::string text;
        smtp::ReplyEnd end = reader_.Receive(socket_, text, bounds_);
        // Running past the exchange-wide deadline gets its own message, whatever step is waiting.
        if (end == smtp::ReplyEnd::ExchangeTooLong) {
            job_.Result = "The mail exchange took too long.";
            return false;
        }
        // A closed connection passes only when both arguments are 0, which only the QUIT step
        // uses.
        if (end != smtp::ReplyEnd::Complete &&
            !(end == smtp::ReplyEnd::Closed && !firstDigit && !exactCode)) {
            job_.Result = receiveFailure;
            return false;
        }
        // The reply is capped at 1024 characters before being quoted into Result.
        if (text.size() > 1024) text.resize(1024);
        int code = smtp::ReplyCode(text);
        // DATA passes exactCode 354, so "354 go ahead" is accepted and "250" is not. The other
        // steps pass firstDigit 2, which accepts any 2xx code.
        bool accepted = (!firstDigit && !exactCode) || (exactCode && code == exactCode) ||
                        (firstDigit && code / 100 == firstDigit);
        if (accepted) return true;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        std::string quoted;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A CR LF pair turns into one space, and a lone CR or LF also becomes a space: "550
            // a\r\n550 b" becomes "550 a 550 b".
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            quoted.push_back(text[i] == '\r' || text[i] == '\n' ? ' ' : text[i]);
        }
        text = quoted;
        job_.Result = std::string("Server refused ") + step + ": " + text;
        return false;
    }

private:
    MailJob& job_;
    int socket_;
    smtp::ReplyReader& reader_;
    const smtp::ReplyBounds& bounds_;
};

bool Exchange(MailJob& job, int socket, SocketTimeouts timeouts) {
    // One reader for the whole exchange, so that nothing a server sends early
    // is lost, and one bound for all of it.
    smtp::ReplyReader reader(1023);
    smtp::ReplyBounds bounds;
    bounds.timeoutMs = timeouts.replyMs;
    // The deadline is fixed once here, so every Receive of the exchange shares it.
    bounds.exchangeEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeouts.exchangeMs);
    // The greeting: only "220" lets the exchange go on.
    std::string greeting;
    smtp::ReplyEnd end = reader.Receive(socket, greeting, bounds);
    // Closed is let through here so the code check below can report whatever text arrived.
    if (end != smtp::ReplyEnd::Complete && end != smtp::ReplyEnd::Closed) {
        job.Result = "Didn't receive response.";
        return false;
    }
    const char* reply = greeting.c_str();
    int code = 0;
    // "%d" reads only the leading number. Text with no number leaves code 0, which is then
    // reported in the message.
    if (std::sscanf(reply, "%d", &code) != 1) code = 0;
    if (code != 220) {
        char text[1200];
        std::snprintf(text, sizeof text, "Couldn't decode response %s %d.", reply, code);
        job.Result = text;
        return false;
    }

    OneShot shot(job, socket, reader, bounds);
    const std::string from = smtp::OneLine(job.From.view());
    const std::string to = smtp::OneLine(job.To.view());
    if (!shot.Send("HELO " + LocalHostName(80) + "\r\n", "Couldn't send HELO.")) return false;
    if (!shot.Expect(2, 0, "HELO", "Didn't receive HELO response.")) return false;
    if (!shot.Send("MAIL FROM:<" + from + ">\r\n", "Couldn't send MAILFROM.")) return false;
    if (!shot.Expect(2, 0, "MAIL FROM", "Didn't get MAILFROM response.")) return false;
    if (!shot.Send("RCPT TO:<" + to + ">\r\n", "Couldn't send RCPT TO.")) return false;
    if (!shot.Expect(2, 0, "RCPT TO", "Didn't receive RCPT TO response.")) return false;
    if (!shot.Send("DATA\r\n", "Couldn't send DATA.")) return false;
    if (!shot.Expect(0, 354, "DATA", "Didn't get DATA response.")) return false;

    // Header lines, an empty line, the body with its line ends and leading
    // dots made safe, and the end mark.
    const std::string_view body = job.Body ? job.Body : "";
    const std::string subject = smtp::OneLine(job.Subject.view());
    std::string text = "From: " + from + "\r\nSubject: " + smtp::EncodeHeaderValue(subject) + "\r\n" +
                       smtp::MimeHeaderLines(subject, body) + "\r\n";
    text += smtp::StuffDots(body);
    // The body is followed by an empty line and then the line holding the lone dot that ends the
    // data.
    text += "\r\n\r\n.\r\n";
    if (!shot.Send(text, "Couldn't send BODY.")) return false;
    if (!shot.Expect(2, 0, "BODY", "Didn't get BODY response.")) return false;
    if (!shot.Send("QUIT\r\n", "Couldn't send QUIT.")) return false;
    if (!shot.Expect(0, 0, "QUIT", "Didn't receive QUIT response.")) return false;
    return true;
}

}  // namespace

void ResetMailJob(MailJob& job) {
    job.Subject.Clear();
    job.To.Clear();
    job.From.Clear();
    job.Server.Clear();
    job.Result.Clear();
    // Sent = 1 means no failure is recorded yet.
    job.Sent = 1;
}

void SendMailOnce(MailJob& job, SocketTimeouts timeouts) {
    // Addresses that could add to a command are refused before anything goes out.
    std::string why;
    // The || short-circuits, so To is not checked when From fails, and why holds the first
    // failure's reason.
    if (!smtp::CheckMailAddress(job.From.view(), why) || !smtp::CheckMailAddress(job.To.view(), why)) {
        job.Result = why;
        job.Sent = 0;
        return;
    }
    std::string host;
    uint16_t port = 25;
    // Presetting kUnknownHost makes a server text that cannot be split report "Unknown Host".
    int socket = kUnknownHost;
    if (SplitMailServer(job.Server.str(), host, port)) socket = OpenClientSocket(port, host, timeouts);
    if (socket < 0) {
        char text[400];
        // kNoSocket means the socket could not be created. Any other negative value except
        // kUnknownHost is reported as a failed connect.
        if (socket == kNoSocket)
            std::snprintf(text, sizeof text, "Couldn't Create Socket");
        else
            std::snprintf(text, sizeof text,
                          socket == kUnknownHost ? "Unknown Host %s" : "Couldn't Connect To %s",
                          job.Server.c_str());
        job.Result = text;
        job.Sent = 0;
        return;
    }
    bool ok = Exchange(job, socket, timeouts);
    // The socket is closed whether or not the exchange succeeded.
    CloseClientSocket(socket);
    // On failure, Result keeps the text the failing step wrote.
    if (ok) job.Result.Clear();
    job.Sent = ok ? 1 : 0;
}

}  // namespace qv
