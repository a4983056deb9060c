#include "deep/SiteUrl.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace qv {

namespace {

struct UrlHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Gives nothing when libcurl lacks the part or reports an error. The text libcurl hands out is
// copied and then freed with curl_free.
std::optional<std::string> Part(CURLU* handle, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(handle, part, &text, flags) != CURLUE_OK || !text) return std::nullopt;
    std::string out = text;
    curl_free(text);
    return out;
}

bool HttpScheme(const std::string& scheme) {
    std::string s = Lower(scheme);
    return s == "http" || s == "https";
}

// A browser drops blanks around an attribute's URL and tabs and line ends
// inside it.
std::string StripLink(const std::string& link) {
    std::string out;
    for (char c : link)
        if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
    auto blank = [](char c) { return c == ' ' || c == '\f'; };
    std::size_t begin = 0, end = out.size();
    while (begin < end && blank(out[begin])) ++begin;
    while (end > begin && blank(out[end - 1])) --end;
    return out.substr(begin, end - begin);
}

// The scheme a link names, small letters; empty for a relative link.
std::string LinkScheme(const std::string& link) {
    if (link.empty() || !std::isalpha(static_cast<unsigned char>(link[0]))) return {};
    for (std::size_t i = 1; i < link.size(); ++i) {
        char c = link[i];
        if (c == ':') return Lower(link.substr(0, i));
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    }
    return {};
}

std::optional<std::string> Normalize(CURLU* handle) {
    std::optional<std::string> scheme = Part(handle, CURLUPART_SCHEME);
    std::optional<std::string> host = Part(handle, CURLUPART_HOST);
    if (!scheme || !HttpScheme(*scheme) || !host || host->empty()) return std::nullopt;
    std::string path = Part(handle, CURLUPART_PATH).value_or("/");
    std::string collapsed;
    // A slash right after another slash is dropped, so "/a//b/" becomes "/a/b/".
    for (char c : path)
        if (!(c == '/' && !collapsed.empty() && collapsed.back() == '/')) collapsed.push_back(c);
    if (collapsed.empty() || collapsed[0] != '/') collapsed.insert(collapsed.begin(), '/');
    std::string out = Lower(*scheme) + "://" + Lower(*host);
    if (std::optional<std::string> port = Part(handle, CURLUPART_PORT, CURLU_NO_DEFAULT_PORT))
        out += ":" + *port;
    out += collapsed;
    if (std::optional<std::string> query = Part(handle, CURLUPART_QUERY)) out += "?" + *query;
    return out;
}

UrlHandle Parse(const std::string& url) {
    UrlHandle handle(curl_url());
    if (!handle) return handle;
    // Blanks and other bytes a browser would escape are escaped, not refused.
    if (curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), CURLU_URLENCODE) != CURLUE_OK) handle.reset();
    return handle;
}

}  // namespace

std::optional<std::string> NormalizePageUrl(const std::string& url) {
    // The scheme is checked before parsing, so only absolute http or https text gets through. A
    // relative link has no scheme here and is refused.
    if (!HttpScheme(LinkScheme(url))) return std::nullopt;
    UrlHandle handle = Parse(url);
    if (!handle) return std::nullopt;
    return Normalize(handle.get());
}

std::optional<std::string> ResolveLink(const std::string& baseUrl, const std::string& link) {
    std::string stripped = StripLink(link);
    std::string scheme = LinkScheme(stripped);
    if (!scheme.empty() && !HttpScheme(scheme)) return std::nullopt;
    UrlHandle handle = Parse(baseUrl);
    if (!handle) return std::nullopt;
    // A link that is only a fragment names the page itself.
    std::string target = stripped.substr(0, stripped.find('#'));
    // A link such as "#top" names the page itself. Normalize never writes a fragment, so the base
    // URL's own fragment is dropped too.
    if (target.empty()) return Normalize(handle.get());
    // Setting a relative URL on a handle that holds an absolute one makes libcurl resolve it
    // against that URL.
    if (curl_url_set(handle.get(), CURLUPART_URL, target.c_str(), CURLU_URLENCODE) != CURLUE_OK)
        return std::nullopt;
    return Normalize(handle.get());
}

std::string PageHost(const std::string& url) {
    UrlHandle handle = Parse(url);
    if (!handle) return {};
    return Lower(Part(handle.get(), CURLUPART_HOST).value_or(""));
}

std::string PageOrigin(const std::string& url) {
    UrlHandle handle = Parse(url);
    if (!handle) return {};
    // A missing scheme gives "http", and a missing host gives an empty host after "://".
    std::string out = Lower(Part(handle.get(), CURLUPART_SCHEME).value_or("http")) + "://" +
                      Lower(Part(handle.get(), CURLUPART_HOST).value_or(""));
    if (std::optional<std::string> port = Part(handle.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT))
        out += ":" + *port;
    return out;
}

std::string PagePathAndQuery(const std::string& url) {
    UrlHandle handle = Parse(url);
    // A URL that cannot be parsed is matched as the root "/".
    if (!handle) return "/";
    std::string out = Part(handle.get(), CURLUPART_PATH).value_or("/");
    if (out.empty()) out = "/";
    if (std::optional<std::string> query = Part(handle.get(), CURLUPART_QUERY)) out += "?" + *query;
    return out;
}

std::string SiteHostKey(const std::string& host) {
    std::string key = Lower(host);
    if (key.starts_with("www.")) key.erase(0, 4);
    return key;
}

bool OnSite(const std::string& url, const std::string& startHost) {
    if (!HttpScheme(LinkScheme(url))) return false;
    std::string host = PageHost(url);
    return !host.empty() && SiteHostKey(host) == SiteHostKey(startHost);
}

}  // namespace qv
