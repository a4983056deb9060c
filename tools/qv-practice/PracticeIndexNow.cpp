/*
 * Answers IndexNow submissions for the practice server. Handle first applies the shared rate
 * limit. It then turns a GET query or a flat JSON POST body into a host, key, key location and URL
 * list, and hands them to Judge. Judge checks the key's format and that every URL and the key
 * location share the submitted host, then asks KeyFileHolds whether the key file really holds the
 * key. Key files are checked on this machine only: https locations are looked up in the server's
 * own key list through KeyFile, while http locations are fetched over loopback.
 */
#include "PracticeIndexNow.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "PracticeCommon.h"

namespace practice {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The parts of an http or https URL this endpoint needs.
struct UrlParts {
    bool https = false;
    std::string host;  // lower case, no port
    // The port from the URL, or 443 or 80 by scheme when the URL gives none.
    int port = 0;
    std::string path;  // with the query
};

bool SplitUrl(const std::string& url, UrlParts& parts) {
    std::string lower = Lower(url.substr(0, 8));
    std::size_t start;
    if (lower.rfind("http://", 0) == 0) {
        start = 7;
    } else if (lower.rfind("https://", 0) == 0) {
        start = 8;
        parts.https = true;
    } else {
        return false;
    }
    // The authority ends at the first '/', '?' or '#'; with none of them the path is "/".
    std::size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    parts.path = end == std::string::npos ? "/" : url.substr(end);
    if (parts.path[0] != '/') parts.path = "/" + parts.path;
    if (std::size_t hash = parts.path.find('#'); hash != std::string::npos) parts.path.resize(hash);
    parts.port = parts.https ? 443 : 80;
    // The last colon splits off the port; atoi yields 0 for non-digits, which the range check at
    // the end refuses.
    if (std::size_t colon = authority.rfind(':'); colon != std::string::npos) {
        parts.port = std::atoi(authority.c_str() + colon + 1);
        authority.resize(colon);
    }
    parts.host = Lower(authority);
    return !parts.host.empty() && parts.port > 0 && parts.port < 65536;
}

// Only these two spellings count as this machine, so no other host is ever contacted.
bool Loopback(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost";
}

// A plain GET to 127.0.0.1: the status and the body, within a few seconds.
bool FetchLoopback(int port, const std::string& path, int& status, std::string& body) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // HTTP/1.0 with Connection: close makes the server end the stream, and the read loop takes
    // that as the end of the answer.
    std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nUser-Agent: qv-practice-indexnow\r\nConnection: close\r\n\r\n";
    ok = ok &&
         ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    std::string answer;
    // Reads until the peer closes, a receive error, five seconds of silence on one wait, or at
    // least 64 KiB collected; the last read can pass that size by less than 4 KiB.
    while (ok && answer.size() < 64 * 1024) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 5000) <= 0) break;
        char buffer[4096];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::size_t headEnd = answer.find("\r\n\r\n");
    // Requires the blank line after the headers and at least the length of a status line such as
    // "HTTP/1.0 200".
    if (!ok || headEnd == std::string::npos || answer.size() < 12) return false;
    // The status is the number after the first space of the status line.
    status = std::atoi(answer.c_str() + answer.find(' ') + 1);
    body = answer.substr(headEnd + 4);
    return true;
}

// A small reader for the flat JSON object of the POST form: string members
// and arrays of strings. Anything else makes it fail.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : text_(text) {}
    // Reads one object. Members other than host, key, keyLocation and urlList are parsed and
    // dropped, and a repeated name keeps its last value. Only whitespace may follow the closing
    // brace. Numbers, booleans, null, nested objects or an array holding anything but strings make
    // it fail.
    bool Read(std::string& host, std::string& key, std::string& keyLocation, std::vector<std::string>& urls) {
        if (!Expect('{')) return false;
        // An empty object succeeds and leaves every output untouched, which Judge then refuses as
        // missing fields.
        if (Peek() == '}') return Expect('}') && AtEnd();
        do {
            std::string name;
            if (!String(name) || !Expect(':')) return false;
            if (Peek() == '[') {
                std::vector<std::string> list;
                if (!Array(list)) return false;
                if (name == "urlList") urls = std::move(list);
            } else {
                std::string value;
                if (!String(value)) return false;
                if (name == "host")
                    host = value;
                else if (name == "key")
                    key = value;
                else if (name == "keyLocation")
                    keyLocation = value;
            }
        } while (Accept(','));
        return Expect('}') && AtEnd();
    }

private:
    // Every token reader goes through Peek, which skips whitespace first, so whitespace may stand
    // between any two tokens.
    void Skip() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    char Peek() {
        Skip();
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    bool Accept(char c) {
        if (Peek() != c) return false;
        ++at_;
        return true;
    }
    // Same as Accept; the separate name only marks the places where the character is required.
    bool Expect(char c) { return Accept(c); }
    bool AtEnd() {
        Skip();
        return at_ == text_.size();
    }
    // Starts at the opening quote and decodes the standard escapes; raw characters, control
    // characters included, are kept as they are. An unknown escape or a missing closing quote
    // fails.
    bool String(std::string& out) {
        if (!Expect('"')) return false;
        while (at_ < text_.size()) {
            char c = text_[at_++];
            if (c == '"') return true;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (at_ >= text_.size()) return false;
            char e = text_[at_++];
            switch (e) {
                case '"':
                case '\\':
                case '/': out.push_back(e); break;
                case 'n': out.push_back('\n'); break;
                case 't': out.push_back('\t'); break;
                case 'r': out.push_back('\r'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'u': {
                    if (at_ + 4 > text_.size()) return false;
                    long code = std::strtol(text_.substr(at_, 4).c_str(), nullptr, 16);
                    at_ += 4;
                    out.push_back(code < 128 ? static_cast<char>(code) : '?');
                    break;
                }
                default: return false;
            }
        }
        return false;
    }
    bool Array(std::vector<std::string>& out) {
        if (!Expect('[')) return false;
        if (Accept(']')) return true;
        do {
            std::string value;
            if (!String(value)) return false;
            out.push_back(std::move(value));
        } while (Accept(','));
        return Expect(']');
    }

    // Only a reference, so the reader must not outlive the text it was built on; the temporary in
    // Handle is used within one expression.
    const std::string& text_;
    std::size_t at_ = 0;
};

// A key is 8 to 128 characters, each a letter, a digit or '-'.
bool ValidKey(const std::string& key) {
    if (key.size() < 8 || key.size() > 128) return false;
    for (char c : key)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

}  // namespace

// Keeps a sliding 60-second window over the times of accepted requests and drops expired entries
// first. A refused request is not recorded, so a retrying client is let in again once the oldest
// entry ages out. Example: with perMinute_ 3 and requests at 0, 10 and 20 s, one at 30 s gets 429
// and one at 61 s passes.
bool IndexNowEndpoint::OverRate() {
    // A limit of zero or less disables the check without taking the lock.
    if (perMinute_ <= 0) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    auto now = std::chrono::steady_clock::now();
    while (!recent_.empty() && now - recent_.front() >= std::chrono::seconds(60)) recent_.pop_front();
    if (static_cast<int>(recent_.size()) >= perMinute_) return true;
    recent_.push_back(now);
    return false;
}

bool IndexNowEndpoint::KeyFile(const std::string& path, std::string& text) const {
    for (const std::string& key : keys_) {
        // The whole path must match, so a query string or a different letter case does not find
        // the file.
        if (path == "/" + key + ".txt") {
            text = key;
            return true;
        }
    }
    return false;
}

// True only when the location points at this machine and the file there holds exactly the key.
bool IndexNowEndpoint::KeyFileHolds(const std::string& url, const std::string& key) const {
    UrlParts parts;
    if (!SplitUrl(url, parts) || !Loopback(parts.host)) return false;
    std::string text;
    if (parts.https) {
        // Over https only this server's own key files are known.
        return KeyFile(parts.path, text) && text == key;
    }
    int status = 0;
    if (!FetchLoopback(parts.port, parts.path, status, text)) return false;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return status == 200 && text == key;
}

// The checks run in a fixed order and the first failure decides the reply: missing fields 400, bad
// key 422, a URL that is not http or https 400, a URL of another host 422, a key location on
// another host 422, and a key not found 403. Host comparison ignores case because both sides are
// lower-cased.
IndexNowReply IndexNowEndpoint::Judge(const std::string& host, const std::string& key,
                                      const std::string& keyLocation, const std::vector<std::string>& urls) {
    if (host.empty() || key.empty() || urls.empty())
        return {400, "Bad request: host, key and URLs are needed"};
    if (!ValidKey(key)) return {422, "Key format is not valid"};
    UrlParts first;
    for (const std::string& url : urls) {
        UrlParts parts;
        if (!SplitUrl(url, parts)) return {400, "Bad request: not an http or https URL: " + url};
        if (parts.host != Lower(host)) return {422, "URL does not belong to the host: " + url};
        // The first URL decides the scheme, host and port of the default key location.
        if (first.host.empty()) first = parts;
    }
    std::string location = keyLocation;
    if (location.empty()) {
        bool defaultPort = first.port == (first.https ? 443 : 80);
        location = std::string(first.https ? "https://" : "http://") + first.host +
                   (defaultPort ? "" : ":" + std::to_string(first.port)) + "/" + key + ".txt";
    } else {
        UrlParts parts;
        // Only the host is compared, so a given location may use another scheme or port than the
        // URLs.
        if (!SplitUrl(location, parts) || parts.host != first.host)
            return {422, "Key location does not belong to the host"};
    }
    if (!KeyFileHolds(location, key)) return {403, "Key not valid: " + location + " does not hold the key"};
    return {200, "OK: " + std::to_string(urls.size()) + " URL(s) received"};
}

IndexNowReply IndexNowEndpoint::Handle(const std::string& method, const std::string& query,
                                       const std::string& body) {
    // Every request counts against the rate, even one that later gets 400 or 405.
    if (OverRate()) return {429, "Too many requests"};
    if (method == "GET") {
        std::string url = QueryParameter(query, "url");
        UrlParts parts;
        // For GET the host is taken from the URL itself, so the ownership check cannot fail. An
        // unparsable URL gets the placeholder "?" and, once the key checks pass, Judge refuses it
        // as not http or https.
        std::string host = SplitUrl(url, parts) ? parts.host : "";
        if (url.empty()) return {400, "Bad request: url is missing"};
        return Judge(host.empty() ? "?" : host, QueryParameter(query, "key"),
                     QueryParameter(query, "keyLocation"), {url});
    }
    if (method == "POST") {
        std::string host, key, keyLocation;
        std::vector<std::string> urls;
        // A syntax error anywhere in the body gives the same 400.
        if (!JsonReader(body).Read(host, key, keyLocation, urls))
            return {400, "Bad request: the JSON body is not valid"};
        return Judge(host, key, keyLocation, urls);
    }
    return {405, "Method not allowed"};
}

}  // namespace practice
