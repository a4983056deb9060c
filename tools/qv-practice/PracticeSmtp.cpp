// The SMTP side: a sink that accepts any sender and recipient and records
// the envelope and the data of every mail.
#include <cctype>
#include <string>
#include <vector>

#include "PracticeSides.h"

namespace practice {

namespace {

// Limits passed to ReadUntil: 4 KiB for one command line, 10 MiB for the whole DATA section.
constexpr std::size_t kLineLimit = 4096;
constexpr std::size_t kDataLimit = 10 * 1024 * 1024;

// The text before the first space or colon, upper-cased, so "mail FROM:<a@b>" and "MAIL" both give
// MAIL.
std::string Verb(const std::string& line) {
    std::string verb = line.substr(0, line.find_first_of(" :"));
    for (char& c : verb) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return verb;
}

// The address between "<" and ">", or what follows the colon.
std::string AddressOf(const std::string& line) {
    // Example: "RCPT TO:<a@b> SIZE=1" gives "a@b"; "MAIL FROM: a@b" has no brackets and gives
    // "a@b", together with anything else that follows on the line.
    std::size_t open = line.find('<');
    std::size_t close = line.find('>', open == std::string::npos ? 0 : open);
    if (open != std::string::npos && close != std::string::npos)
        return line.substr(open + 1, close - open - 1);
    std::size_t colon = line.find(':');
    std::string rest = colon == std::string::npos ? "" : line.substr(colon + 1);
    while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    return rest;
}

// The message as sent: the leading dot the client added to lines that begin
// with a dot is taken away again, and line ends become "\n" for the log.
std::string Unstuff(const std::string& data) {
    std::string out;
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t end = data.find("\r\n", pos);
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(pos, end - pos);
        // Only one dot is removed, so "..x" becomes ".x". A trailing CRLF adds no empty last line,
        // because the loop ends at the end of the data.
        if (!line.empty() && line[0] == '.') line.erase(0, 1);
        out += line + "\n";
        pos = end + 2;
    }
    return out;
}

}  // namespace

// Runs one session per call. The greeting is sent first, and if it fails the session ends; later
// replies are sent without checking their result. The loop ends when a line cannot be read, or on
// QUIT. HELO or EHLO resets the whole envelope, MAIL starts a new one, RCPT needs a MAIL before
// it, and DATA needs at least one RCPT.
void ServeSmtp(Connection& connection, Recorder& recorder) {
    if (!connection.Send("220 qv-practice SMTP sink ready\r\n")) return;
    std::string helo;
    std::string from;
    std::vector<std::string> envelope;
    std::vector<std::string> recipients;
    std::string line;
    while (connection.ReadUntil("\n", kLineLimit, line)) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        std::string verb = Verb(line);
        if (verb == "HELO" || verb == "EHLO") {
            // The greeting line is kept across mails and leads each recorded text.
            helo = line;
            from.clear();
            recipients.clear();
            envelope.clear();
            connection.Send("250 qv-practice\r\n");
        } else if (verb == "MAIL") {
            from = AddressOf(line);
            recipients.clear();
            // The envelope keeps the raw command lines for the log, starting with MAIL.
            envelope = {line};
            connection.Send("250 2.1.0 Ok\r\n");
        } else if (verb == "RCPT") {
            if (envelope.empty()) {
                connection.Send("503 5.5.1 MAIL first\r\n");
                continue;
            }
            recipients.push_back(AddressOf(line));
            envelope.push_back(line);
            connection.Send("250 2.1.5 Ok\r\n");
        } else if (verb == "DATA") {
            if (recipients.empty()) {
                connection.Send("503 5.5.1 RCPT first\r\n");
                continue;
            }
            connection.Send("354 End data with <CR><LF>.<CR><LF>\r\n");
            // A first line of "." ends an empty message at once; otherwise the
            // data runs up to a line that holds a single dot.
            std::string message;
            // The end marker "\r\n.\r\n" needs a line end before the dot, which an empty message
            // lacks, so this case is caught first.
            if (connection.StartsWith(".\r\n")) {
                connection.ReadBytes(3, message);
                message.clear();
            } else {
                // A failed read here ends the session with no reply. Otherwise the last three
                // bytes, the final line's ".\r\n", are cut, so the message keeps its own last line
                // end.
                if (!connection.ReadUntil("\r\n.\r\n", kDataLimit, message)) return;
                message.resize(message.size() - 3);
            }
            std::string text = (helo.empty() ? std::string() : helo + "\n");
            for (const std::string& e : envelope) text += e + "\n";
            text += "DATA\n" + Unstuff(message);
            recorder.Record("SMTP mail " + NowText() + " from " + connection.Peer(), text);
            std::string to;
            for (const std::string& r : recipients) to += (to.empty() ? "" : ", ") + r;
            // The size is that of the message before unstuffing, still with CRLF line ends.
            recorder.Print("SMTP mail from <" + from + "> to " + to + " (" + std::to_string(message.size()) +
                           " bytes)");
            // Clears the envelope for the next mail; the greeting stays.
            envelope.clear();
            recipients.clear();
            from.clear();
            connection.Send("250 2.0.0 Ok: queued\r\n");
        } else if (verb == "RSET") {
            envelope.clear();
            recipients.clear();
            from.clear();
            connection.Send("250 2.0.0 Ok\r\n");
        } else if (verb == "NOOP") {
            connection.Send("250 2.0.0 Ok\r\n");
        } else if (verb == "VRFY") {
            connection.Send("252 2.0.0 Cannot verify, send some mail\r\n");
        } else if (verb == "QUIT") {
            connection.Send("221 2.0.0 Bye\r\n");
            return;
        } else {
            connection.Send("502 5.5.2 Command not recognized\r\n");
        }
    }
}

}  // namespace practice
