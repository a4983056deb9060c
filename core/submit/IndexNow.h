#pragma once
// IndexNow: one request tells the search engines that share it about new or
// changed pages. The key proves the pages' owner: it sits in a text file on
// the site ("<key>.txt" at the root, or at the key location given).
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr const char* kIndexNowMethod = "INDEXNOW";
inline constexpr const char* kIndexNowKeyCheckMessage =
    "SITE INFORMATION: An IndexNow key (8 to 128 letters, digits or \"-\") must be specified for the "
    "IndexNow "
    "targets";
// At most this many URLs go in one request.
constexpr std::size_t kIndexNowUrlsPerRequest = 10000;

// 8 to 128 characters of a-z, A-Z, 0-9 and "-".
bool ValidIndexNowKey(std::string_view key);

// A new key of 32 hexadecimal characters from the system's secure random
// source; empty when that source failed.
std::string GenerateIndexNowKey();

// Percent-encodes everything but the unreserved characters of RFC 3986, so
// the text can stand as one query value.
std::string PercentEncodeComponent(std::string_view text);

// endpoint?url=<page>&key=<key>[&keyLocation=<location>]
std::string IndexNowGetUrl(const std::string& endpoint, const std::string& pageUrl, const std::string& key,
                           const std::string& keyLocation);

// Where the key file is looked for: the key location when one is given, else
// "<key>.txt" at the root of the site's URL; empty when the site's URL has no
// http or https host.
std::string IndexNowKeyFileUrl(const std::string& siteUrl, const std::string& key,
                               const std::string& keyLocation);

// The host of an http or https URL, in lower case and without a port; empty
// when there is none.
std::string UrlHost(const std::string& url);

// How an endpoint's answer is judged. `handled` is false for a status the
// protocol gives no meaning to: the ordinary rule of every target applies.
struct IndexNowVerdict {
    bool handled = false;
    bool success = false;
    std::string meaning;
};
IndexNowVerdict JudgeIndexNowStatus(int status);

// The JSON bodies of the batch form: the URLs of `host` only, at most
// kIndexNowUrlsPerRequest in each body; none when no URL is left.
std::vector<std::string> IndexNowJsonBodies(const std::string& host, const std::string& key,
                                            const std::string& keyLocation,
                                            const std::vector<std::string>& urls);

// The key file's text compared with the key: a trailing line end, as editors
// leave one, does not count.
bool KeyFileMatches(std::string_view body, std::string_view key);

}  // namespace qv
