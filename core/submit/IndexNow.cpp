/*
 * Builds the parts of an IndexNow submission: key checks and generation, the GET URL for one page,
 * the key file's URL, JSON batch bodies grouped by host, the reading of an endpoint's status, and
 * the check of a fetched key file. Origin and UrlHost parse only http and https URLs, so any other
 * scheme gives empty results that callers see as no host or no key file.
 */
#include "submit/IndexNow.h"

#include <sys/random.h>

#include <cctype>
#include <cstdint>

#include "kwcheck/BrowserLookup.h"

namespace qv {

namespace {

std::string JsonString(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// "scheme://authority" of an http or https URL, scheme in lower case; empty
// when the URL has neither scheme or no host.
std::string Origin(const std::string& url) {
    std::size_t schemeEnd = 0;
    if (StartsWithNoCase(url, "http://"))
        schemeEnd = 7;
    else if (StartsWithNoCase(url, "https://"))
        schemeEnd = 8;
    else
        return {};
    std::size_t end = url.find_first_of("/?#", schemeEnd);
    std::string authority =
        url.substr(schemeEnd, end == std::string::npos ? std::string::npos : end - schemeEnd);
    if (authority.empty()) return {};
    return (schemeEnd == 7 ? "http://" : "https://") + authority;
}

}  // namespace

bool ValidIndexNowKey(std::string_view key) {
    if (key.size() < 8 || key.size() > 128) return false;
    for (char c : key)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

std::string GenerateIndexNowKey() {
    uint8_t bytes[16];
    std::size_t got = 0;
    // getrandom may return fewer bytes than asked, so the loop keeps filling; an error or a zero
    // return gives an empty key, never a partly random one.
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) return {};
        got += static_cast<std::size_t>(n);
    }
    static const char kHex[] = "0123456789abcdef";
    std::string key;
    for (uint8_t b : bytes) {
        key += kHex[b >> 4];
        key += kHex[b & 15];
    }
    return key;
}

std::string PercentEncodeComponent(std::string_view text) {
    return PercentEncode(text);
}

std::string IndexNowGetUrl(const std::string& endpoint, const std::string& pageUrl, const std::string& key,
                           const std::string& keyLocation) {
    // An endpoint that already has a query gets its parameters after "&" instead of a second "?".
    std::string url = endpoint + (endpoint.find('?') == std::string::npos ? "?" : "&");
    url += "url=" + PercentEncodeComponent(pageUrl) + "&key=" + PercentEncodeComponent(key);
    if (!keyLocation.empty()) url += "&keyLocation=" + PercentEncodeComponent(keyLocation);
    return url;
}

std::string IndexNowKeyFileUrl(const std::string& siteUrl, const std::string& key,
                               const std::string& keyLocation) {
    // A given key location is returned as is, without being checked against the site's host.
    if (!keyLocation.empty()) return keyLocation;
    std::string origin = Origin(siteUrl);
    return origin.empty() ? std::string() : origin + "/" + key + ".txt";
}

std::string UrlHost(const std::string& url) {
    std::string origin = Origin(url);
    if (origin.empty()) return {};
    std::string host = origin.substr(origin.find("://") + 3);
    if (std::size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
    if (!host.empty() && host[0] == '[') {
        std::size_t close = host.find(']');
        host = host.substr(0, close == std::string::npos ? std::string::npos : close + 1);
    } else if (std::size_t colon = host.find(':'); colon != std::string::npos) {
        host.resize(colon);
    }
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host;
}

IndexNowVerdict JudgeIndexNowStatus(int status) {
    switch (status) {
        case 200: return {true, true, "URL submitted"};
        case 202: return {true, true, "key validation pending"};
        case 400: return {true, false, "Bad request"};
        case 403: return {true, false, "Key not valid (key file not found or not matching)"};
        case 422: return {true, false, "URL does not belong to the host or key does not match"};
        case 429: return {true, false, "Too many requests (try again later)"};
        default: return {};
    }
}

std::vector<std::string> IndexNowJsonBodies(const std::string& host, const std::string& key,
                                            const std::string& keyLocation,
                                            const std::vector<std::string>& urls) {
    std::vector<std::string> ofHost;
    for (const std::string& url : urls)
        if (UrlHost(url) == host) ofHost.push_back(url);
    std::vector<std::string> bodies;
    // Example: 25000 matching URLs give three bodies holding 10000, 10000 and 5000 URLs.
    for (std::size_t first = 0; first < ofHost.size(); first += kIndexNowUrlsPerRequest) {
        std::string body = "{\"host\":" + JsonString(host) + ",\"key\":" + JsonString(key);
        if (!keyLocation.empty()) body += ",\"keyLocation\":" + JsonString(keyLocation);
        body += ",\"urlList\":[";
        std::size_t last = std::min(ofHost.size(), first + kIndexNowUrlsPerRequest);
        // Commas go only between entries, so each urlList stays valid JSON.
        for (std::size_t i = first; i < last; ++i) body += (i > first ? "," : "") + JsonString(ofHost[i]);
        body += "]}";
        bodies.push_back(std::move(body));
    }
    return bodies;
}

bool KeyFileMatches(std::string_view body, std::string_view key) {
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
    return !key.empty() && body == key;
}

}  // namespace qv
