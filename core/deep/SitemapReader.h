#pragma once
// A sitemap file: the page addresses of a <urlset>, or the sitemap
// addresses of a <sitemapindex>.
#include <string>
#include <vector>

namespace qv {

struct SitemapContent {
    bool isIndex = false;
    std::vector<std::string> locations;  // <loc> texts, entities decoded, trimmed
};

SitemapContent ReadSitemap(const std::string& xml);

}  // namespace qv
