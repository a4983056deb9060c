#pragma once
// The sitemap of the pages a deep run found (sitemaps.org protocol): one
// `urlset` file, or numbered files and a sitemap index past the limits.
#include <cstddef>
#include <string>
#include <vector>

namespace qv {

struct SitemapPage {
    std::string url;
    std::string lastModified;  // the page's Last-Modified answer; may be empty
};

// A file may hold at most this many URLs and bytes.
constexpr std::size_t kSitemapMaxUrls = 50000;
constexpr std::size_t kSitemapMaxBytes = 50u * 1024 * 1024;

// "Wed, 21 Oct 2015 07:28:00 GMT" -> "2015-10-21T07:28:00+00:00"; empty for
// a text that is not an HTTP date.
std::string W3cDateFromHttpDate(const std::string& httpDate);

// Escapes the five characters XML gives a meaning to.
std::string XmlEscape(const std::string& text);

struct SitemapResult {
    bool ok = false;
    std::string error;               // why nothing (or not everything) was written
    std::vector<std::string> files;  // what was written, the one to name first
    std::string robotsLine;          // "Sitemap: <URL>" for robots.txt
};

struct DeepElement;
// The sitemap entries of a deep run's pages.
std::vector<SitemapPage> SitemapPagesOf(const std::vector<DeepElement>& pages);

// Writes the pages to `path`. When they do not fit one file, `path` becomes a
// sitemap index and the pages go to numbered files beside it ("sitemap1.xml",
// "sitemap2.xml" for "sitemap.xml"). `siteUrl` gives the site's root, where
// the files are meant to be uploaded, for the index's and robots.txt's URLs.
// `maxUrls` and `maxBytes` can be made smaller for tests.
SitemapResult WriteSitemap(const std::vector<SitemapPage>& pages, const std::string& path,
                           const std::string& siteUrl, std::size_t maxUrls = kSitemapMaxUrls,
                           std::size_t maxBytes = kSitemapMaxBytes);

}  // namespace qv
