// qv-net: one page transaction, or one mail, exactly as the program sends
// it, with every field of the outcome printed.
#include <curl/curl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DeepCommands.h"
#include "net/HttpTransaction.h"
#include "net/MailJob.h"
#include "net/SmtpConnection.h"
#include "net/TlsTrust.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "state/TransactionRecord.h"

namespace {

// Printed to standard error with exit status 2 when the command is missing or unknown, and to
// standard output with status 0 for a first argument of --help or -h.
const char* const kUsage =
    "usage:\n"
    "  qv-net fetch URL [--method M] [--data BODY] [--headers TEXT] [--read]\n"
    "                   [--timeout-ms T] [--logs DIR]\n"
    "  qv-net mail --server HOST[:PORT] --from A --to B [--to C ...] --subject S\n"
    "              --body-file F [--timeout-ms T]\n"
    "  qv-net mail-once --server HOST[:PORT] --from A --to B --subject S\n"
    "                   --body-file F [--timeout-ms T]\n"
    "  qv-net crawl URL\n"
    "  qv-net robots ROBOTS_FILE URL [--agent NAME]\n"
    "crawl prints the pages a deep run would list, one per line: the URL, a\n"
    "tab, the title. robots prints \"allowed\" or \"disallowed\" for the URL\n"
    "under the file's rules for NAME (default Quorvantix).\n"
    "fetch prints the transaction record as NAME=value lines (carriage return,\n"
    "line feed and backslash written as \\r, \\n and \\\\). URL may be http or\n"
    "https; https trusts the system's certificate authorities and those in the\n"
    "PEM file that $QUORVANTIX_EXTRA_CA names. In --headers TEXT and\n"
    "--data BODY the two-character sequences \\r and \\n stand for those bytes;\n"
    "header lines are given \"\\r\\n\" ends. Exit status: 0 success, 1 failure,\n"
    "2 wrong use.\n";

// positional keeps the bare words in their order. values keeps every occurrence of each option in
// order, so repeated --to options add up. read is the only option that takes no value.
struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> values;
    bool read = false;
};

// Parsing starts at `first`; main passes 2 to skip the program name and the command. An option
// listed in kWithValue takes the next argv entry even when that entry begins with "--", so "--data
// --read" makes the body the text "--read". Any other word that starts with "--" is wrong use.
// Everything else, "-h" included, becomes positional.
bool Parse(int argc, char** argv, int first, Arguments& out) {
    static const char* const kWithValue[] = {"--method",  "--data",     "--headers", "--timeout-ms",
                                             "--logs",    "--server",   "--from",    "--to",
                                             "--subject", "--body-file", "--agent"};
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--read") {
            out.read = true;
            continue;
        }
        bool known = false;
        for (const char* name : kWithValue) known = known || a == name;
        if (known) {
            // A value option at the end of argv has nothing to take, so parsing stops here instead
            // of reading past argv.
            if (i + 1 >= argc) {
                std::fprintf(stderr, "qv-net: %s needs a value\n", a.c_str());
                return false;
            }
            out.values[a].push_back(argv[++i]);
        } else if (a.starts_with("--")) {
            std::fprintf(stderr, "qv-net: unknown option %s\n", a.c_str());
            return false;
        } else {
            out.positional.push_back(a);
        }
    }
    return true;
}

// When an option repeats, the last occurrence wins: "--method GET --method POST" gives POST.
// `otherwise` applies only when the option never appeared, so an explicitly empty value stays
// empty.
std::string Value(const Arguments& a, const std::string& name, const std::string& otherwise = "") {
    auto it = a.values.find(name);
    return it == a.values.end() ? otherwise : it->second.back();
}

// "\r" and "\n" typed as two characters become the bytes.
std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a backslash followed by r or n is replaced. Other backslashes, and a lone backslash
        // at the end, stay as typed, so the four typed characters a, backslash, t, b come out
        // unchanged.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n')) {
            out.push_back(text[i + 1] == 'r' ? '\r' : '\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Header lines end in "\r\n", whatever was typed.
std::string HeaderLines(const std::string& typed) {
    std::string text = Unescape(typed);
    std::string out;
    // Every carriage return is dropped and every line feed becomes "\r\n". Typed "\r\n", typed
    // "\n" and real CR LF bytes therefore all end up as one line end, and a lone "\r" disappears.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') continue;
        if (text[i] == '\n')
            out += "\r\n";
        else
            out.push_back(text[i]);
    }
    // The last line gets its "\r\n" if it lacks one, so "A: 1\nB: 2" becomes "A: 1\r\nB: 2\r\n".
    // Empty input stays empty, which means no extra headers are sent.
    if (!out.empty() && !out.ends_with("\r\n")) out += "\r\n";
    return out;
}

// Backslash is doubled so the output can be read back without confusion: a real line feed prints
// as backslash-n, while the text backslash-n prints as two backslashes and n.
std::string Escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out.push_back(c);
    }
    return out;
}

// An absent or empty option leaves `ms` untouched, and callers start it at 0. Trailing characters,
// negative numbers and anything above 86,400,000 (24 hours) are rejected. An overflowing number
// becomes LONG_MAX through strtol, so it fails the range check too.
bool ParseTimeout(const Arguments& a, long& ms) {
    std::string text = Value(a, "--timeout-ms");
    if (text.empty()) return true;
    char* end = nullptr;
    ms = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || ms < 0 || ms > 24L * 3600 * 1000) {
        std::fprintf(stderr, "qv-net: bad --timeout-ms %s\n", text.c_str());
        return false;
    }
    return true;
}

int Fetch(const Arguments& a) {
    // The URL must be the only positional word.
    if (a.positional.size() != 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    long timeoutMs = 0;
    if (!ParseTimeout(a, timeoutMs)) return 2;
    auto record = std::make_unique<qv::TransactionRecord>();
    // The HTTP part of the record is reset first; only then are the fields taken from the command
    // line filled in.
    qv::ResetHttpPart(*record);
    record->HTTP_URL = a.positional[0];
    record->HTTP_METHOD = Value(a, "--method", "GET");
    record->HTTP_POSTDATA = Unescape(Value(a, "--data"));
    record->HTTP_HEADERS = HeaderLines(Value(a, "--headers"));
    record->HTTP_READPAGE = a.read ? 1 : 0;
    // The time-out is split into seconds and milliseconds: 2500 ms gives 2 and 500. Without
    // --timeout-ms both fields are 0.
    record->HTTP_TIMEOUT_SEC = static_cast<int32_t>(timeoutMs / 1000);
    record->HTTP_TIMEOUT_MSEC = static_cast<int32_t>(timeoutMs % 1000);
    std::string logs = Value(a, "--logs");
    // The log directory is created only when --logs was given. If it cannot be created, the run
    // counts as wrong use (status 2) before any network traffic.
    if (!logs.empty() && !qv::EnsureDirectory(logs)) {
        std::fprintf(stderr, "qv-net: cannot create %s\n", logs.c_str());
        return 2;
    }

    qv::RunHttpTransaction(*record, logs, qv::DefaultClock());

    // Numeric fields are printed as they are. Text fields go through Escape so that each field
    // stays on a single NAME=value line.
    std::printf("HTTP_RC=%d\n", record->HTTP_RC);
    std::printf("HTTP_HTTP_RC=%u\n", record->HTTP_HTTP_RC);
    std::printf("HTTP_HOST=%s\n", Escape(record->HTTP_HOST.view()).c_str());
    std::printf("HTTP_MESSAGE=%s\n", Escape(record->HTTP_MESSAGE.view()).c_str());
    std::printf("HTTP_HTTP_STATUS=%s\n", Escape(record->HTTP_HTTP_STATUS.view()).c_str());
    std::printf("HTTP_HEADERS=%s\n", Escape(record->HTTP_HEADERS.view()).c_str());
    std::printf("HTTP_PAGE=%s\n", Escape(record->HTTP_PAGE.view()).c_str());
    // The worker's verdict: the success flag kept and a status below 400.
    return record->HTTP_RC == 1 && record->HTTP_HTTP_RC < 400 ? 0 : 1;
}

// Without --body-file the body stays empty, and that is accepted.
bool ReadBody(const Arguments& a, std::string& body) {
    std::string path = Value(a, "--body-file");
    if (path.empty()) return true;
    if (!qv::ReadWholeFile(path, body)) {
        std::fprintf(stderr, "qv-net: cannot read %s\n", path.c_str());
        return false;
    }
    return true;
}

// --server, --from and --to must have a non-empty last value; --subject may be left out.
// Positional words are refused because mail takes everything through options.
bool MailArguments(const Arguments& a, qv::SocketTimeouts& timeouts, std::string& body) {
    for (const char* needed : {"--server", "--from", "--to"}) {
        if (Value(a, needed).empty()) {
            std::fprintf(stderr, "qv-net: %s is required\n", needed);
            return false;
        }
    }
    if (!a.positional.empty()) {
        std::fprintf(stderr, "qv-net: unexpected argument %s\n", a.positional[0].c_str());
        return false;
    }
    long timeoutMs = 0;
    if (!ParseTimeout(a, timeoutMs)) return false;
    // A positive time-out replaces both SocketTimeouts fields. A value of 0, or no option at all,
    // keeps the defaults of SocketTimeouts.
    if (timeoutMs > 0) timeouts = {static_cast<int>(timeoutMs), static_cast<int>(timeoutMs)};
    return ReadBody(a, body);
}

// Prints one "Name=1|0 Error=..." line after each SMTP step, with the connection's Error text
// escaped.
void Step(const char* name, bool result, const qv::CSmtpConnection& connection) {
    std::printf("%s=%d Error=%s\n", name, result ? 1 : 0, Escape(connection.Error).c_str());
}

int Mail(const Arguments& a) {
    qv::SocketTimeouts timeouts;
    std::string body;
    if (!MailArguments(a, timeouts, body)) return 2;
    std::string host;
    // 25 is the value the port keeps unless SplitMailServer sets another one from HOST[:PORT].
    uint16_t port = 25;
    if (!qv::SplitMailServer(Value(a, "--server"), host, port)) {
        std::fprintf(stderr, "qv-net: bad --server\n");
        return 2;
    }
    qv::CSmtpMessage message;
    message.From = Value(a, "--from");
    message.Subject = Value(a, "--subject");
    message.Body = body;
    // Each --to becomes a recipient. at() cannot throw here because MailArguments already required
    // --to.
    for (const std::string& to : a.values.at("--to")) message.AddRecipient(to);

    qv::CSmtpConnection connection(host, port);
    connection.SetTimeouts(timeouts);
    bool connected = connection.Connect();
    Step("Connect", connected, connection);
    bool sent = false;
    // SendMail and Disconnect run only after a successful Connect. Disconnect's result is printed
    // but does not change the exit status.
    if (connected) {
        sent = connection.SendMail(message);
        Step("SendMail", sent, connection);
        bool closed = connection.Disconnect();
        Step("Disconnect", closed, connection);
    }
    return connected && sent ? 0 : 1;
}

// Unlike mail, this path uses only the last --to, through Value, and hands the whole exchange to
// SendMailOnce.
int MailOnce(const Arguments& a) {
    qv::SocketTimeouts timeouts;
    std::string body;
    if (!MailArguments(a, timeouts, body)) return 2;
    qv::MailJob job;
    qv::ResetMailJob(job);
    job.Server = Value(a, "--server");
    job.From = Value(a, "--from");
    job.To = Value(a, "--to");
    job.Subject = Value(a, "--subject");
    job.Body = body.c_str();
    qv::SendMailOnce(job, timeouts);
    std::printf("Sent=%d\n", job.Sent);
    std::printf("Result=%s\n", Escape(job.Result.view()).c_str());
    return job.Sent ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    Arguments arguments;
    if (!Parse(argc, argv, 2, arguments)) return 2;
    // With SIGPIPE ignored, writing to a socket the peer has closed returns an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    // libcurl is initialised once before any command runs and cleaned up after the command
    // returns.
    curl_global_init(CURL_GLOBAL_ALL);
    // https trusts the system's authorities and those of $QUORVANTIX_EXTRA_CA.
    qv::SetExtraTrustedCertificates(qv::FindExtraTrustedCertificates(""));
    std::string command = argv[1];
    // Stays 2 (wrong use) when the command is unknown.
    int rc = 2;
    if (command == "fetch")
        rc = Fetch(arguments);
    else if (command == "mail")
        rc = Mail(arguments);
    else if (command == "mail-once")
        rc = MailOnce(arguments);
    else if (command == "crawl")
        rc = CrawlCommand(arguments.positional);
    else if (command == "robots")
        rc = RobotsCommand(arguments.positional, Value(arguments, "--agent"));
    else
        std::fputs(kUsage, stderr);
    curl_global_cleanup();
    return rc;
}
