/*
 * Builds sitemaps.org XML from a deep run's pages and writes it to disk. WriteSitemap turns each
 * page into a url entry and fills urlset bodies until the URL count or the byte limit would be
 * passed. It then writes either one file, or numbered part files plus an index at the given path.
 * The index entries and the robots.txt line are URLs under the site root taken from siteUrl.
 */
#include "deep/Sitemap.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "deep/DeepElement.h"
#include "platform/Paths.h"

namespace qv {

namespace {

constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr const char* kNamespace = "http://www.sitemaps.org/schemas/sitemap/0.9";

std::string UrlEntry(const SitemapPage& page) {
    std::string entry = "  <url>\n    <loc>" + XmlEscape(page.url) + "</loc>\n";
    // A Last-Modified value that is not a full HTTP date gives no lastmod element, rather than a
    // wrong one.
    std::string lastmod = W3cDateFromHttpDate(page.lastModified);
    if (!lastmod.empty()) entry += "    <lastmod>" + lastmod + "</lastmod>\n";
    return entry + "  </url>\n";
}

// "scheme://authority/" of the site, from which the uploaded files answer.
std::string SiteRoot(const std::string& siteUrl) {
    std::size_t scheme = siteUrl.find("://");
    if (scheme == std::string::npos) return {};
    std::size_t end = siteUrl.find_first_of("/?#", scheme + 3);
    return siteUrl.substr(0, end) + "/";
}

}  // namespace

std::vector<SitemapPage> SitemapPagesOf(const std::vector<DeepElement>& pages) {
    std::vector<SitemapPage> out;
    out.reserve(pages.size());
    for (const DeepElement& page : pages) out.push_back({page.Url, page.LastModified});
    return out;
}

std::string W3cDateFromHttpDate(const std::string& httpDate) {
    std::tm tm{};
    // The format must use up the whole text, so trailing text fails. tm_year counts from 1900 and
    // tm_mon from 0, hence the additions below.
    const char* end = strptime(httpDate.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    if (!end || *end != '\0') return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d+00:00", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::string XmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

SitemapResult WriteSitemap(const std::vector<SitemapPage>& pages, const std::string& path,
                           const std::string& siteUrl, std::size_t maxUrls, std::size_t maxBytes) {
    SitemapResult result;
    const std::string open = std::string(kXmlHead) + "<urlset xmlns=\"" + kNamespace + "\">\n";
    const std::string close = "</urlset>\n";

    // The pages, cut into files by count and by size.
    std::vector<std::string> bodies;
    std::string body;
    std::size_t inBody = 0;
    for (const SitemapPage& page : pages) {
        std::string entry = UrlEntry(page);
        // An entry that would not fit in a file even on its own fails the whole run before
        // anything is written.
        if (open.size() + entry.size() + close.size() > maxBytes) {
            result.error = "The URL " + page.url + " is too long for a sitemap.";
            return result;
        }
        // The inBody guard keeps a part from ever being empty. With no pages at all, the result is
        // still one file holding an empty urlset.
        if (inBody > 0 &&
            (inBody == maxUrls || open.size() + body.size() + entry.size() + close.size() > maxBytes)) {
            bodies.push_back(open + body + close);
            body.clear();
            inBody = 0;
        }
        body += entry;
        ++inBody;
    }
    bodies.push_back(open + body + close);

    const std::string root = SiteRoot(siteUrl);
    const std::filesystem::path target(path);
    if (bodies.size() == 1) {
        if (!WriteWholeFile(path, bodies[0])) {
            result.error = "The sitemap " + path + " could not be written.";
            return result;
        }
        result.files.push_back(path);
    } else {
        const std::string stem = target.stem().string();
        // For "sitemap.xml" the parts are "sitemap1.xml", "sitemap2.xml" and so on. A path without
        // an extension gets ".xml" on its parts.
        const std::string extension =
            target.extension().string().empty() ? ".xml" : target.extension().string();
        std::string index = std::string(kXmlHead) + "<sitemapindex xmlns=\"" + kNamespace + "\">\n";
        result.files.push_back(path);
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            std::string name = stem + std::to_string(i + 1) + extension;
            std::string file = (target.parent_path() / name).string();
            // Parts are written before the index, so the index never names a file that failed. A
            // failure stops at once, leaving the earlier parts on disk and listed in result.files.
            if (!WriteWholeFile(file, bodies[i])) {
                result.error = "The sitemap " + file + " could not be written.";
                return result;
            }
            result.files.push_back(file);
            index += "  <sitemap>\n    <loc>" + XmlEscape(root + name) + "</loc>\n  </sitemap>\n";
        }
        index += "</sitemapindex>\n";
        if (!WriteWholeFile(path, index)) {
            result.error = "The sitemap index " + path + " could not be written.";
            return result;
        }
    }
    result.ok = true;
    // The line names the file at `path`, whether urlset or index, under the site root.
    result.robotsLine = "Sitemap: " + root + target.filename().string();
    return result;
}

}  // namespace qv
