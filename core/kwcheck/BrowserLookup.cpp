/*
 * Finds the programs used to open web pages and folders, and prepares the text handed to them.
 * Lookup maps a browser key to an environment variable which, when set, decides alone. Otherwise
 * the default-browser key tries $BROWSER and then xdg-open, and the Firefox key tries firefox and
 * then firefox-esr. FindBrowser falls back from Firefox to the default browser; an empty path
 * means nothing was found.
 */
#include "kwcheck/BrowserLookup.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/Process.h"

namespace qv {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// $BROWSER is a colon-separated list of commands ("firefox:w3m", "firefox %s");
// the first one whose program is installed wins. Only the program is taken:
// the document is always passed as an argument of its own.
std::string FromBrowserVariable() {
    const std::string list = Environment("BROWSER");
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(':', start);
        // "firefox %s:w3m" is tried as "firefox" and then as "w3m". Blank entries are skipped.
        if (end == std::string::npos) end = list.size();
        std::string entry = list.substr(start, end - start);
        std::size_t first = entry.find_first_not_of(" \t");
        if (first != std::string::npos) {
            std::size_t last = entry.find_first_of(" \t", first);
            std::string found =
                FindExecutable(entry.substr(first, last == std::string::npos ? last : last - first));
            if (!found.empty()) return found;
        }
        start = end + 1;
    }
    return {};
}

std::string Lookup(const std::string& key) {
    const char* variable = key == kDefaultBrowserKey ? kDefaultBrowserVariable
                           : key == kFirefoxKey      ? kFirefoxVariable
                                                     : nullptr;
    if (!variable) return {};
    // A set variable is not checked against the other candidates. If its program is not found, the
    // result is empty.
    if (const char* chosen = std::getenv(variable)) return FindExecutable(chosen);
    std::vector<std::string> names;
    if (key == kDefaultBrowserKey) {
        std::string fromVariable = FromBrowserVariable();
        if (!fromVariable.empty()) return fromVariable;
        names = {"xdg-open"};
    } else {
        names = {"firefox", "firefox-esr"};
    }
    for (const std::string& name : names) {
        std::string found = FindExecutable(name);
        if (!found.empty()) return found;
    }
    return {};
}

}  // namespace

// Only these two names map to a key. Any other name gives an empty key, which Lookup turns into an
// empty path.
std::string BrowserKeyFor(const std::string& browser) {
    if (browser == "Internet Explorer") return kDefaultBrowserKey;
    if (browser == "Netscape Navigator") return kFirefoxKey;
    return {};
}

int FindBrowser(const std::string& key, std::string& browserPath) {
    browserPath = Lookup(key);
    // A named browser that is not installed gives way to the desktop's
    // default one rather than to no page at all.
    if (browserPath.empty() && key == kFirefoxKey) browserPath = Lookup(kDefaultBrowserKey);
    return browserPath.empty() ? 0 : 1;
}

int FindFileManager(std::string& path) {
    const char* chosen = std::getenv(kFileManagerVariable);
    path = FindExecutable(chosen ? chosen : "xdg-open");
    return path.empty() ? 0 : 1;
}

bool IsWebAddress(const std::string& text) {
    auto begins = [&text](std::string_view scheme) {
        if (text.size() < scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return false;
        return true;
    };
    return begins("http://") || begins("https://");
}

std::string DocumentArgument(const std::string& path) {
    if (path.empty()) return {};
    std::error_code error;
    // A relative path is made absolute against the current directory, and its "." and ".." parts
    // are removed. "docs/../a.html" in "/home/u" gives "/home/u/a.html".
    std::filesystem::path whole = std::filesystem::absolute(path, error);
    return error ? std::string() : whole.lexically_normal().string();
}

std::string PercentEncode(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // The c < 128 test keeps letters above ASCII from passing as unreserved characters.
        if (std::isalnum(c) && c < 128) {
            out += static_cast<char>(c);
        } else if (c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Every other byte becomes "%" followed by two capital hex digits, so a blank (0x20)
            // gives "%20".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace qv
