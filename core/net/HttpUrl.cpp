/*
 * Three separate URL splitters share one whitespace test. SplitHttpUrl matches http and https text
 * the way a chain of scanf patterns would, with ScanPort and ScanWord behaving like "%hu" and
 * "%s". CrackUrl takes any scheme apart by hand into scheme, host, port and object.
 * ResolveLocation hands the base and the location to libcurl's URL parser and reads back the
 * absolute result. None of them keeps state between calls, and each writes its outputs only after
 * the whole text has been accepted.
 */
#include "net/HttpUrl.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace qv {

namespace {

bool IsSpace(char c) {
    // The cast to unsigned char is needed because std::isspace is undefined for negative char
    // values other than EOF.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// "%hu" of scanf: leading white space, an optional "+", at least one digit.
// Refuses numbers above 65535 outright (`tooLarge`), since a wrapped port
// would reach some other service.
bool ScanPort(const std::string& s, std::size_t& pos, uint16_t& port, bool& tooLarge) {
    // The caller's pos moves only on success, so a failed scan leaves it at the ":" for the
    // fallback patterns.
    std::size_t i = pos;
    while (i < s.size() && IsSpace(s[i])) ++i;
    if (i < s.size() && s[i] == '+') ++i;
    std::size_t digits = i;
    unsigned long value = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        value = value * 10 + static_cast<unsigned long>(s[i] - '0');
        // The flag sticks once set. For "70000" it is raised at the fifth digit, when value
        // reaches 70000.
        if (value > 65535) tooLarge = true;
        ++i;
    }
    // No digit after the blanks and optional sign, as in "a:/x", fails without tooLarge, and the
    // caller then tries the host-only patterns.
    if (i == digits) return false;
    if (tooLarge) return false;
    port = static_cast<uint16_t>(value);
    pos = i;
    return true;
}

// "%s" of scanf: skips white space, then reads a non-empty run up to the next.
bool ScanWord(const std::string& s, std::size_t pos, std::string& word) {
    while (pos < s.size() && IsSpace(s[pos])) ++pos;
    std::size_t start = pos;
    while (pos < s.size() && !IsSpace(s[pos])) ++pos;
    if (pos == start) return false;
    word = s.substr(start, pos - start);
    return true;
}

}  // namespace

int SplitHttpUrl(const std::string& url, std::string& host, uint16_t& port, std::string& path) {
    bool secure = false;
    return SplitHttpUrl(url, host, port, path, secure);
}

int SplitHttpUrl(const std::string& url, std::string& host, uint16_t& port, std::string& path, bool& secure) {
    static const std::string kHttp = "http://";
    static const std::string kHttps = "https://";
    bool https = url.compare(0, kHttps.size(), kHttps) == 0;
    if (!https && url.compare(0, kHttp.size(), kHttp) != 0) return 0;
    const uint16_t defaultPort = https ? 443 : 80;
    // "%[^:/]": the host is the longest non-empty run without ":" and "/".
    std::size_t pos = https ? kHttps.size() : kHttp.size();
    std::size_t end = pos;
    while (end < url.size() && url[end] != ':' && url[end] != '/') ++end;
    if (end == pos || end - pos > kMaxHostLength) return 0;
    std::string foundHost = url.substr(pos, end - pos);

    // Patterns 1 and 2: ":" and a port, then a path or nothing.
    if (end < url.size() && url[end] == ':') {
        std::size_t after = end + 1;
        uint16_t foundPort = 0;
        bool tooLarge = false;
        if (ScanPort(url, after, foundPort, tooLarge)) {
            std::string foundPath;
            host = foundHost;
            port = foundPort;
            path = ScanWord(url, after, foundPath) ? foundPath : "/";
            secure = https;
            return 1;
        }
        // A port above 65535 rejects the whole URL. A port text with no digits falls through to
        // the default port below.
        if (tooLarge) return 0;
    }
    // Patterns 3 and 4: what follows the host is the path, on the scheme's port.
    std::string foundPath;
    host = foundHost;
    port = defaultPort;
    path = ScanWord(url, end, foundPath) ? foundPath : "/";
    secure = https;
    return 1;
}

bool CrackUrl(const std::string& text, CrackedUrl& out) {
    // Blanks around the text are not part of the URL.
    std::size_t first = 0, last = text.size();
    while (first < last && IsSpace(text[first])) ++first;
    while (last > first && IsSpace(text[last - 1])) --last;
    std::string url = text.substr(first, last - first);

    std::size_t sep = url.find("://");
    // sep == 0 means the scheme is empty, as in "://a".
    if (sep == std::string::npos || sep == 0) return false;
    std::string scheme = url.substr(0, sep);
    for (char& c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // scheme[0] exists because sep == 0 was already refused.
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;

    std::size_t pos = sep + 3;
    std::size_t authorityEnd = url.find_first_of("/?#", pos);
    if (authorityEnd == std::string::npos) authorityEnd = url.size();
    std::string authority = url.substr(pos, authorityEnd - pos);
    // The last "@" is used, so any "@" in the user part is dropped along with the rest of that
    // part.
    std::size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);

    std::string host;
    std::string portText;
    // A bracketed literal keeps its brackets: "[::1]:8080" gives host "[::1]" and port 8080.
    if (!authority.empty() && authority[0] == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(0, close + 1);
        std::string rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') return false;
            portText = rest.substr(1);
        }
    } else {
        std::size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1);
    }
    if (host.empty() || host.size() > kMaxHostLength) return false;

    uint16_t port = 0;
    // Schemes other than these three keep port 0 unless the text gives one.
    if (scheme == "http")
        port = 80;
    else if (scheme == "https")
        port = 443;
    else if (scheme == "ftp")
        port = 21;
    // An empty port text, as in "a:", keeps the scheme's default port.
    if (!portText.empty()) {
        unsigned long value = 0;
        for (char c : portText) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            value = value * 10 + static_cast<unsigned long>(c - '0');
            if (value > 65535) return false;
        }
        port = static_cast<uint16_t>(value);
    }

    std::string object = url.substr(authorityEnd);
    // The object keeps the query and any "#" part, and "?q" becomes "/?q".
    if (object.empty() || object[0] != '/') object.insert(0, "/");
    out.scheme = scheme;
    out.host = host;
    out.port = port;
    out.object = object;
    return true;
}

bool ResolveLocation(const std::string& base, const std::string& location, std::string& out) {
    std::size_t first = 0, last = location.size();
    while (first < last && IsSpace(location[first])) ++first;
    while (last > first && IsSpace(location[last - 1])) --last;
    if (first == last) return false;
    // The unique_ptr frees the handle on every return path below.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
    if (!url) return false;
    // The base must itself be an absolute URL that libcurl accepts, or nothing can be resolved
    // against it.
    if (curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return false;
    // Other schemes are resolved too, so that the caller can say which
    // scheme it refuses instead of calling the location unreadable.
    std::string relative = location.substr(first, last - first);
    // Setting a URL on a handle that already holds the base resolves it as a reference relative to
    // that base.
    if (curl_url_set(url.get(), CURLUPART_URL, relative.c_str(),
                     CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE) != CURLUE_OK)
        return false;
    char* text = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || !text) return false;
    out = text;
    // Text returned by curl_url_get must be released with curl_free.
    curl_free(text);
    return true;
}

}  // namespace qv
