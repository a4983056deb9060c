#pragma once
// Page addresses as a browser resolves them (libcurl's URL parser), written
// in one normal form so that two spellings of one page compare equal.
#include <optional>
#include <string>

namespace qv {

// An http or https URL in normal form: scheme and host in small letters, no
// default port, dot segments removed, doubled slashes made one, no fragment,
// "/" for an empty path. Nothing for anything else.
std::optional<std::string> NormalizePageUrl(const std::string& url);

// `link` resolved against `baseUrl` (an absolute http or https URL) and
// normalised; nothing for other schemes (mailto:, javascript:, data:, ftp:
// ...) and for what cannot be parsed.
std::optional<std::string> ResolveLink(const std::string& baseUrl, const std::string& link);

// The host of an http or https URL in small letters; empty when there is none.
std::string PageHost(const std::string& url);
// Scheme, host and port: "http://example.org:8080".
std::string PageOrigin(const std::string& url);
// Path and query, as robots.txt rules are matched against: "/a/b?x=1".
std::string PagePathAndQuery(const std::string& url);

// The host without a leading "www.", for comparing two hosts of one site.
std::string SiteHostKey(const std::string& host);
// Whether `url` lies on the site whose start page has `startHost`: http or
// https, the same host ignoring letter case and a leading "www.".
bool OnSite(const std::string& url, const std::string& startHost);

}  // namespace qv
