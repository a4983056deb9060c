// How a page is read: its links whatever the layout and quoting, its base
// element and its title; how links resolve; robots.txt rules; sitemaps.
#include <gtest/gtest.h>

#include "deep/PageReader.h"
#include "deep/Robots.h"
#include "deep/SiteUrl.h"
#include "deep/SitemapReader.h"

namespace qv {
namespace {

using Links = std::vector<std::string>;

// ReadPage returns the raw link values in document order, unresolved. Links are taken from a href,
// area href, frame src and iframe src, whatever the case, quoting or line breaks. An img src, a
// link href, an area with nohref and an anchor with only a name give no link.
TEST(PageReaderTest, FindsEveryLinkWhateverTheLayout) {
    struct Case {
        const char* name;
        const char* html;
        Links links;
    } cases[] = {
        {"several on one minified line",
         "<html><body><a href=\"a.html\">A</a><a class=x href='b.html'>B</a><A "
         "HREF=c.html>C</A></body></html>",
         {"a.html", "b.html", "c.html"}},
        {"a tag over two lines",
         "<a\n  target=\"_top\"\n  href=\"two/lines.html\">x</a>",
         {"two/lines.html"}},
        {"unquoted value before another attribute", "<a href=a.htm target=_blank>x</a>", {"a.htm"}},
        {"image map", "<map><area href=\"/map.html\"><area nohref></map>", {"/map.html"}},
        {"frames",
         "<html><head></head><frameset><frame src=\"f.html\"><frame src=g.html></frameset></html>",
         {"f.html", "g.html"}},
        {"iframe in a body",
         "<body><iframe src=\"/in.html\"></iframe><img src=\"pic.png\"></body>",
         {"/in.html"}},
        {"an anchor without href is no link", "<a name=\"top\">x</a><link href=\"s.css\">", {}},
    };
    // On failure, the case name is printed next to the differing vectors.
    for (const Case& c : cases) EXPECT_EQ(c.links, ReadPage(c.html).links) << c.name;
}

// With two base elements, only the first one's href is kept. The second ("/other/") is ignored.
TEST(PageReaderTest, BaseElementIsKept) {
    PageContent page =
        ReadPage("<head><base href=\"http://example.org/docs/\"><base href=\"/other/\"></head>");
    EXPECT_EQ("http://example.org/docs/", page.base);
}

// The title is decoded as the checklist shows it. Named and numeric entities become characters,
// and non-breaking spaces become ordinary spaces. Runs of whitespace collapse to one space and the
// ends are trimmed. Double quotes are removed. UTF-8 bytes pass through unchanged. The first title
// element wins. A title inside svg does not count. An empty title element still sets hasTitle.
TEST(PageReaderTest, TitleAsTheChecklistShowsIt) {
    struct Case {
        const char* html;
        bool hasTitle;
        const char* title;
    } cases[] = {
        {"<title>Tom &amp; Jerry&#39;s &lt;Shop&gt;</title>", true, "Tom & Jerry's <Shop>"},
        {"<title>\n  Spread\n\tover   lines \n</title>", true, "Spread over lines"},
        {"<title>The \"Best\" Shop</title>", true, "The Best Shop"},
        {"<title>1.&nbsp;AUTHORS&#160;&nbsp; and more</title>", true, "1. AUTHORS and more"},
        {"<title>Caf\xC3\xA9 &eacute;t\xC3\xA9</title>", true, "Caf\xC3\xA9 \xC3\xA9t\xC3\xA9"},
        {"<title></title>", true, ""},
        {"<html><body>no title here</body></html>", false, ""},
        {"<title>First</title><title>Second</title>", true, "First"},
        {"<body><svg><title>Icon</title></svg></body>", false, ""},
    };
    for (const Case& c : cases) {
        PageContent page = ReadPage(c.html);
        EXPECT_EQ(c.hasTitle, page.hasTitle) << c.html;
        EXPECT_EQ(c.title, page.title) << c.html;
    }
}

// ResolveLink resolves a link the way a browser does. It handles relative paths, dot segments and
// repeated slashes, and drops fragments. A query-only link keeps the base path. The scheme and
// host are lowercased, and the default ports 80 and 443 are dropped while port 8080 is kept. A
// scheme-relative link takes the base's scheme, and surrounding whitespace is trimmed. Any scheme
// other than http or https gives no URL.
TEST(SiteUrlTest, LinksResolveAsInABrowser) {
    struct Case {
        const char* base;
        const char* link;
        const char* expected;  // nullptr: ignored
    } cases[] = {
        {"http://example.org/dir/index.htm", "about.htm", "http://example.org/dir/about.htm"},
        {"http://example.org/index.htm", "sub/a.htm", "http://example.org/sub/a.htm"},
        {"http://example.org/dir/page.htm", "./docs/", "http://example.org/dir/docs/"},
        {"http://example.org/dir/page.htm", "docs/", "http://example.org/dir/docs/"},
        {"http://example.org/a/b/c.html", "../../up.html", "http://example.org/up.html"},
        {"http://example.org/a/", "/x//y///z.html", "http://example.org/x/y/z.html"},
        {"http://example.org/a/", "b.html#part", "http://example.org/a/b.html"},
        {"http://example.org/a/", "#top", "http://example.org/a/"},
        {"http://example.org/a/", "?page=2", "http://example.org/a/?page=2"},
        {"http://example.org/", "HTTP://EXAMPLE.ORG:80/Case.html", "http://example.org/Case.html"},
        {"http://example.org/", "https://example.org:443/s.html", "https://example.org/s.html"},
        {"http://example.org/", "//cdn.example.net/x.html", "http://cdn.example.net/x.html"},
        {"http://example.org/", "http://example.org:8080/p.html", "http://example.org:8080/p.html"},
        {"http://example.org/", "  spaced.html\n", "http://example.org/spaced.html"},
        {"http://example.org/", "mailto:me@example.org", nullptr},
        {"http://example.org/", "javascript:void(0)", nullptr},
        {"http://example.org/", "data:text/html,hi", nullptr},
        {"http://example.org/", "ftp://example.org/file", nullptr},
        {"http://example.org/", "tel:+15550100", nullptr},
    };
    for (const Case& c : cases) {
        std::optional<std::string> url = ResolveLink(c.base, c.link);
        // value_or("(none)") turns a missing result into a readable mismatch instead of throwing
        // bad_optional_access.
        if (c.expected)
            EXPECT_EQ(c.expected, url.value_or("(none)")) << c.link;
        else
            EXPECT_FALSE(url) << c.link << " gave " << *url;
    }
}

TEST(SiteUrlTest, OnSiteComparesWholeHostsIgnoringCaseAndWww) {
    struct Case {
        const char* url;
        const char* startHost;
        bool onSite;
    } cases[] = {
        {"http://example.org/a", "example.org", true},
        {"https://WWW.Example.org/a", "example.org", true},
        {"http://example.org/a", "www.example.org", true},
        {"http://shop.example.org/a", "example.org", false},
        {"http://example.org.evil.net/a", "example.org", false},
        {"http://ample.org/a", "example.org", false},
        {"ftp://example.org/a", "example.org", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.onSite, OnSite(c.url, c.startHost)) << c.url;
}

TEST(RobotsTest, RulesForOurAgent) {
    const std::string file =
        "# comments are ignored\n"
        "User-agent: *\n"
        "Disallow: /\n"
        "\n"
        "User-agent: otherbot\n"
        "User-Agent: QUORVANTIX/2.0\n"
        "Disallow: /private/\n"
        "Allow: /private/open\n"
        "Disallow: /*.pdf$\n"
        "Disallow: /tie\n"
        "Allow: /tie\n"
        "Disallow: /%7ejoe/\n"
        "Sitemap: http://example.org/sitemap-a.xml\n";
    RobotsRules rules = RobotsRules::Parse(file);
    struct Case {
        const char* path;
        bool allowed;
    } cases[] = {
        {"/", true},
        {"/index.html", true},
        {"/private/", false},
        {"/private/secret.html", false},
        {"/private/open/a.html", true},
        {"/docs/a.pdf", false},
        {"/docs/a.pdf?x=1", true},
        {"/tie.html", true},
        {"/%7Ejoe/home.html", false},
        {"/robots.txt", true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.allowed, rules.Allowed(c.path)) << c.path;
    EXPECT_EQ(std::vector<std::string>{"http://example.org/sitemap-a.xml"}, rules.Sitemaps());
}

// When no group names our agent, the * group applies, and an empty "Disallow:" adds no
// restriction. With neither a named group nor a * group, everything is allowed. DisallowAll
// refuses everything. Parse's second argument sets the agent name. Even under "Disallow: /",
// /robots.txt itself stays allowed.
TEST(RobotsTest, StarGroupWhenNoGroupNamesUs) {
    RobotsRules rules = RobotsRules::Parse(
        "User-agent: otherbot\nDisallow: /\n\nUser-agent: *\nDisallow: /cgi-bin/\n"
        "Disallow:\n");
    EXPECT_TRUE(rules.Allowed("/page.html"));
    EXPECT_FALSE(rules.Allowed("/cgi-bin/x"));
    EXPECT_TRUE(RobotsRules::Parse("User-agent: otherbot\nDisallow: /\n").Allowed("/page.html"));
    EXPECT_FALSE(RobotsRules::DisallowAll().Allowed("/page.html"));
    EXPECT_TRUE(RobotsRules::Parse("User-agent: other\nDisallow: /\n", "other").Allowed("/robots.txt"));
    EXPECT_FALSE(RobotsRules::Parse("User-agent: other\nDisallow: /\n", "other").Allowed("/x"));
}

// The path holds 5000 'a's and no 'b', so the pattern cannot match. A matcher that tried every way
// to split the string among ten wildcards would take far too long here. The test relies on the
// matcher finishing quickly.
TEST(RobotsTest, ManyWildcardsStayQuick) {
    RobotsRules rules = RobotsRules::Parse("User-agent: *\nDisallow: /*a*a*a*a*a*a*a*a*a*a*b$\n");
    EXPECT_TRUE(rules.Allowed("/" + std::string(5000, 'a')));
}

// ReadSitemap trims each loc, decodes &amp;, unwraps CDATA and ignores lastmod. A namespace prefix
// such as sm: is accepted. A sitemapindex root sets isIndex. A document that is not a sitemap
// yields no locations.
TEST(SitemapReaderTest, PagesAndIndexes) {
    SitemapContent set = ReadSitemap(
        "<?xml version=\"1.0\"?><urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
        "<url><loc> http://example.org/a.html?x=1&amp;y=2 </loc><lastmod>2024-01-01</lastmod></url>\n"
        "<url><loc><![CDATA[http://example.org/b.html]]></loc></url></urlset>");
    EXPECT_FALSE(set.isIndex);
    EXPECT_EQ((std::vector<std::string>{"http://example.org/a.html?x=1&y=2", "http://example.org/b.html"}),
              set.locations);
    SitemapContent index = ReadSitemap(
        "<sm:sitemapindex xmlns:sm=\"http://www.sitemaps.org/schemas/sitemap/0.9\"><sm:sitemap>"
        "<sm:loc>http://example.org/s1.xml</sm:loc></sm:sitemap></sm:sitemapindex>");
    EXPECT_TRUE(index.isIndex);
    EXPECT_EQ(std::vector<std::string>{"http://example.org/s1.xml"}, index.locations);
    EXPECT_TRUE(ReadSitemap("<html>not a sitemap</html>").locations.empty());
}

}  // namespace
}  // namespace qv
