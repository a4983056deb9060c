#pragma once
// URL routines: the plain http URL splitter the socket users share, and the
// general splitter of the page transaction (any scheme, host, port, object).
#include <cstdint>
#include <string>

namespace qv {

constexpr std::size_t kMaxHostLength = 255;

// Splits an http or https URL (scheme in small letters) into host, port and
// path by four patterns in order: host:port+path, host:port, host+path,
// host. Port 80 (http) or 443 (https) and path "/" when absent. 1 when the
// text is such a URL, else 0. `secure` tells whether it was https.
int SplitHttpUrl(const std::string& url, std::string& host, uint16_t& port, std::string& path);
int SplitHttpUrl(const std::string& url, std::string& host, uint16_t& port, std::string& path, bool& secure);

// Splits "scheme://[user[:password]@]host[:port][object]". Scheme in small
// letters; port defaults by scheme (http 80, https 443, ftp 21, else 0);
// object is path and query, "/" when absent. False for anything without a
// scheme and a host, or with a port that is not a number up to 65535.
struct CrackedUrl {
    std::string scheme;
    std::string host;
    uint16_t port = 0;
    std::string object;
};
bool CrackUrl(const std::string& url, CrackedUrl& out);

// The absolute URL a redirect's location leads to, resolved against the URL
// that was asked as a browser does (RFC 3986): a path alone, "//host/x",
// "?q" and "../x" included. False when it cannot be resolved.
bool ResolveLocation(const std::string& base, const std::string& location, std::string& out);

}  // namespace qv
