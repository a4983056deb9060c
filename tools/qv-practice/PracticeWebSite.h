#pragma once
// The practice web site a deep run can crawl: nested folders, relative and
// absolute links, a minified page, a folder that robots.txt closes, a
// sitemap, an image link, and a "Not Found" page answered with 404.
#include <cstdint>
#include <string>

namespace practice {

struct WebAnswer {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::string location;  // where a redirect leads
};

// The answer for `path` when it belongs to the web site (/web/..., the
// robots.txt and the sitemap); false otherwise. `port` is where this server
// answers, for the absolute links.
bool ServeWebSite(const std::string& path, uint16_t port, WebAnswer& answer);

}  // namespace practice
