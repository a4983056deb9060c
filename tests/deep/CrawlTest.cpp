// The crawl job against a small web site on loopback: which pages it lists,
// which it reads, and that no page is asked for twice.
#include <gtest/gtest.h>

#include <algorithm>

#include "SiteServer.h"
#include "deep/CrawlJob.h"
#include "platform/WakeSignal.h"

namespace qv {
namespace {

using test::SitePage;
using test::SiteServer;

// Runs a crawl job to its end; fails the test instead of hanging.
void RunCrawl(CrawlJob& job) {
    // The job keeps a pointer to this local signal, so the crawl thread must have ended, through
    // the Join below, before the function returns and the signal is destroyed.
    WakeSignal wake;
    job.Wake = &wake;
    job.Options.connectTimeoutMs = 2000;
    job.Options.timeoutMs = 5000;
    // The generation is read before the crawl starts, so the first wait compares against a value
    // taken before any wake the job can raise.
    uint64_t seen = wake.Generation();
    ASSERT_TRUE(StartCrawl(job));
    // Each round waits at most 100 ms, so 300 rounds bound the crawl at about 30 s, as the failure
    // text says; the loop leaves as soon as Done is set.
    for (int i = 0; i < 300 && !job.Done; ++i) {
        wake.WaitFor(seen, 100);
        seen = wake.Generation();
    }
    ASSERT_TRUE(job.Done) << "the crawl did not end within 30 s";
    job.Thread.Join();
}

// Keeps the order of job.Found, so comparing with an expected list also checks the order in which
// the pages were found.
std::vector<std::string> Urls(const CrawlJob& job) {
    std::vector<std::string> out;
    for (const FoundPage& p : job.Found) out.push_back(p.Url);
    return out;
}

// Returns the first page with exactly this URL, or nullptr; the pointer refers into job.Found and
// stays valid only while that vector is unchanged.
const FoundPage* Find(const CrawlJob& job, const std::string& url) {
    for (const FoundPage& p : job.Found)
        if (p.Url == url) return &p;
    return nullptr;
}

// Each test gets its own loopback server; U turns a path into an absolute URL on that server's
// port.
class CrawlTest : public ::testing::Test {
protected:
    std::string U(const std::string& path) { return site.Url(path); }
    SiteServer site;
};

TEST_F(CrawlTest, ListsTheSitesPagesAndReadsEachAtMostOnce) {
    // The port goes into robots.txt, the sitemaps and some links, because those carry absolute
    // URLs that must name this server.
    const std::string port = std::to_string(site.Port());
    // robots.txt closes /private/ to every agent and names a sitemap index, so the crawl has to
    // follow the index to the pages sitemap.
    site.Set("/robots.txt", SitePage{200, "text/plain",
                                     "User-agent: *\nDisallow: /private/\nSitemap: http://127.0.0.1:" + port +
                                         "/sitemap-index.xml\n",
                                     ""});
    // The start page is one long minified line.
    site.Set("/",
             "<html><head><title>Home</title></head><body><a href=a.html>A</a><a target=_top "
             "href='dir/b.html'>B</a><a href=\"http://127.0.0.1:" +
                 port + "/dir/c.html\">C</a><a href=\"http://localhost:" + port +
                 "/other.html\">other host</a><a href=\"https://elsewhere.example/x.html\">x</a>"
                 "<a href=\"mailto:me@example.org\">mail</a><a href=\"pic.png\"><img src=\"pic.png\"></a>"
                 "<a href=\"private/p.html\">private</a><a href=\"missing.html\">gone</a>"
                 "<a href=\"a.html#part\">A again</a><iframe src=\"/frame.html\"></iframe></body></html>");
    // The base element makes the relative b2.html resolve to /base/b2.html, and the Last-Modified
    // header is expected back word for word on the found page.
    site.Set("/a.html",
             SitePage{200, "text/html; charset=utf-8",
                      "<head><base href=\"/base/\"><title>Page A</title></head><a href=\"b2.html\">b2</a>"
                      "<a href=\"/\">home</a>",
                      "Last-Modified: Tue, 01 Dec 2026 10:00:00 GMT\r\n"});
    site.Set("/dir/b.html",
             "<title>B</title><a\nhref=\"../a.html\">a</a> <a href=\"sub/deep.html\">deep</a>");
    site.Set("/dir/c.html", "<title>C</title>");
    site.Set("/frame.html", "<title>Frame</title>");
    site.Set("/pic.png", SitePage{200, "image/png", std::string(5000, 'P'), ""});
    site.Set("/sitemap-index.xml", SitePage{200, "application/xml",
                                            "<sitemapindex><sitemap><loc>http://127.0.0.1:" + port +
                                                "/sitemap-pages.xml</loc></sitemap></sitemapindex>",
                                            ""});
    site.Set("/sitemap-pages.xml",
             SitePage{200, "application/xml",
                      "<urlset><url><loc>http://127.0.0.1:" + port +
                          "/from-sitemap.html</loc></url><url><loc>http://127.0.0.1:" + port +
                          "/private/x.html</loc></url><url><loc>http://127.0.0.1:" + port +
                          "/a.html</loc></url></urlset>",
                      ""});

    CrawlJob job;
    job.Url = U("/");
    RunCrawl(job);
    EXPECT_EQ("", job.Message);

    // Traced: the start page first, then its links in document order; the localhost link counts as
    // another host though it reaches the same server, and the external, mailto, disallowed and
    // fragment-only duplicate links are dropped. Links from the pages that were read follow, b2
    // from a.html and deep from b.html, and the sitemap's one new page comes last.
    std::vector<std::string> expected = {U("/"),
                                         U("/a.html"),
                                         U("/dir/b.html"),
                                         U("/dir/c.html"),
                                         U("/pic.png"),
                                         U("/missing.html"),
                                         U("/frame.html"),
                                         U("/base/b2.html"),
                                         U("/dir/sub/deep.html"),
                                         U("/from-sitemap.html")};
    EXPECT_EQ(expected, Urls(job));

    // The start page and the pages it links to are read; the rest waits for
    // its title.
    for (const char* read :
         {"/", "/a.html", "/dir/b.html", "/dir/c.html", "/pic.png", "/missing.html", "/frame.html"})
        EXPECT_TRUE(Find(job, U(read))->Read) << read;
    // Pages found one level down or in the sitemap are listed without being fetched; the request
    // count below confirms b2 was never asked for.
    for (const char* unread : {"/base/b2.html", "/dir/sub/deep.html", "/from-sitemap.html"})
        EXPECT_FALSE(Find(job, U(unread))->Read) << unread;
    const FoundPage* a = Find(job, U("/a.html"));
    EXPECT_EQ("Page A", a->Title);
    EXPECT_TRUE(a->Html);
    EXPECT_EQ("Tue, 01 Dec 2026 10:00:00 GMT", a->LastModified);
    EXPECT_FALSE(Find(job, U("/pic.png"))->Html);
    // A page answering 404 still counts as found and keeps its status.
    EXPECT_EQ(404, Find(job, U("/missing.html"))->HttpStatus);

    EXPECT_EQ(0, site.Requests("/private/p.html")) << "robots.txt disallows the folder";
    EXPECT_EQ(0, site.Requests("/base/b2.html"));
    // robots.txt, both sitemaps and each page are asked for at most once.
    EXPECT_EQ(1, site.MostRequestsForOnePath());
    // The job's request counter includes the robots.txt and sitemap fetches, so it must equal
    // everything the server saw.
    EXPECT_EQ(site.TotalRequests(), job.Requests);
}

// Robots answers 200, 404 and 403 let the crawl go on; 500 and 503 stop it before the start page
// is fetched, with nothing found and ERROR OPENING as the message. Two found pages means home plus
// page.html.
TEST_F(CrawlTest, RobotsAnswersDecideWhatMayBeRead) {
    struct Case {
        int robotsStatus;
        bool crawled;
    } cases[] = {{200, true}, {404, true}, {403, true}, {500, false}, {503, false}};
    for (const Case& c : cases) {
        // A fresh server for each case keeps the request counts of one status out of the next.
        SiteServer server;
        server.Set("/robots.txt",
                   SitePage{c.robotsStatus, "text/plain", "User-agent: *\nDisallow: /x/\n", ""});
        server.Set("/", "<title>Home</title><a href=\"/page.html\">p</a>");
        server.Set("/page.html", "<title>P</title>");
        CrawlJob job;
        job.Url = server.Url("/");
        RunCrawl(job);
        EXPECT_EQ(c.crawled ? 2u : 0u, job.Found.size()) << c.robotsStatus;
        EXPECT_EQ(c.crawled ? 1 : 0, server.Requests("/")) << c.robotsStatus;
        EXPECT_EQ(c.crawled ? "" : "ERROR OPENING", job.Message) << c.robotsStatus;
    }
}

TEST_F(CrawlTest, StartPageClosedByRobotsIsSaid) {
    // A group that names one agent with Disallow: / is expected to apply to this crawler, so the
    // start page is refused without being fetched.
    site.Set("/robots.txt", SitePage{200, "text/plain", "User-agent: quorvantix\nDisallow: /\n", ""});
    site.Set("/", "<title>Home</title>");
    CrawlJob job;
    job.Url = U("/");
    RunCrawl(job);
    EXPECT_EQ("disallowed by robots.txt", job.Message);
    EXPECT_TRUE(job.Found.empty());
    EXPECT_EQ(0, site.Requests("/"));
}

// No robots.txt is served, so the crawl falls back to /sitemap.xml; the entry on another host is
// left out.
TEST_F(CrawlTest, SitemapAtTheUsualPlaceWhenRobotsNamesNone) {
    site.Set("/", "<title>Home</title>");
    site.Set("/sitemap.xml",
             SitePage{200, "text/xml",
                      "<urlset><url><loc>" + U("/only-in-sitemap.html") +
                          "</loc></url><url><loc>http://elsewhere.example/x.html</loc></url></urlset>",
                      ""});
    CrawlJob job;
    job.Url = U("/");
    RunCrawl(job);
    EXPECT_EQ((std::vector<std::string>{U("/"), U("/only-in-sitemap.html")}), Urls(job));
}

// Ten links with MaxPages 4 leave home plus p0 to p2 found and LimitReached set; p0's body runs
// past 3 MiB, so its read is cut after the title and the link beyond the cut is never seen.
TEST_F(CrawlTest, BoundsCutWhatPassesThem) {
    std::string links;
    for (int i = 0; i < 10; ++i) links += "<a href=\"/p" + std::to_string(i) + ".html\">x</a>";
    site.Set("/", "<title>Home</title>" + links);
    std::string big =
        "<title>Big</title>" + std::string(3 * 1024 * 1024, 'x') + "<a href=\"/after-the-bound.html\">";
    site.Set("/p0.html", big);
    CrawlJob job;
    job.Url = U("/");
    job.MaxPages = 4;
    RunCrawl(job);
    EXPECT_EQ(4u, job.Found.size());
    EXPECT_TRUE(job.LimitReached);
    EXPECT_EQ(1, job.CutPages);
    EXPECT_TRUE(Find(job, U("/p0.html"))->Cut);
    EXPECT_EQ("Big", Find(job, U("/p0.html"))->Title);
    EXPECT_EQ(nullptr, Find(job, U("/after-the-bound.html")));
}

// 1900 div/p pairs nest 3800 elements, which must be read whole, and the script's a<b must not
// open a tag; the 300000 nested b tags end the read, so the link before them is found, the one
// after is not, and the page is marked Cut.
TEST_F(CrawlTest, DeeplyNestedPageIsReadOnAJobThread) {
    std::string nested;
    for (int i = 0; i < 1900; ++i) nested += "<div><p>";
    std::string tooDeep;
    for (int i = 0; i < 300000; ++i) tooDeep += "<b>";
    site.Set("/", "<title>Home</title><a href=\"/deep.html\">d</a><a href=\"/too-deep.html\">t</a>");
    site.Set("/deep.html",
             "<title>Deep</title><script>if (a<b) x();</script>" + nested + "<a href=\"/inside.html\">x</a>");
    site.Set("/too-deep.html", "<title>Too Deep</title><a href=\"/before.html\">b</a>" + tooDeep +
                                   "<a href=\"/after.html\">a</a>");
    CrawlJob job;
    job.Url = U("/");
    RunCrawl(job);
    // The start page's two links come first, then inside.html from deep.html, then before.html
    // from too-deep.html.
    std::vector<std::string> expected{U("/"), U("/deep.html"), U("/too-deep.html"), U("/inside.html"),
                                      U("/before.html")};
    EXPECT_EQ(expected, Urls(job));
    EXPECT_EQ("Deep", Find(job, U("/deep.html"))->Title);
    EXPECT_FALSE(Find(job, U("/deep.html"))->Cut);
    EXPECT_EQ("Too Deep", Find(job, U("/too-deep.html"))->Title);
    EXPECT_TRUE(Find(job, U("/too-deep.html"))->Cut);
    EXPECT_EQ(1, job.CutPages);
}

// An unparsable URL names itself in the message; a start page answering 500 gives ERROR OPENING,
// and in both cases nothing is found.
TEST_F(CrawlTest, FailuresNameTheirCause) {
    CrawlJob invalid;
    invalid.Url = "htp:/nothing";
    RunCrawl(invalid);
    EXPECT_EQ("htp:/nothing: invalid url", invalid.Message);
    EXPECT_TRUE(invalid.Found.empty());

    site.Set("/", SitePage{500, "text/html", "<title>Oops</title>", ""});
    site.Set("/robots.txt", SitePage{404, "text/plain", "", ""});
    CrawlJob broken;
    broken.Url = U("/");
    RunCrawl(broken);
    EXPECT_EQ("ERROR OPENING", broken.Message);
    EXPECT_TRUE(broken.Found.empty());
}

// The title is trimmed and its &quot; entities vanish; Rc is 1 when the server answered with an
// HTML page, including a 404 shown as Not Found, and 0 for a non-HTML type, a failed connection or
// an invalid URL, where HttpStatus stays 0 for the last two.
TEST_F(CrawlTest, TitleRetrievalReadsOnePage) {
    site.Set("/t.html", "<title>  A &quot;quoted&quot; title </title>");
    site.Set("/none.html", "<p>no title</p>");
    site.Set("/img.png", SitePage{200, "image/png", "PNG", ""});
    struct Case {
        std::string url;
        int rc;
        const char* result;
        long status;
    } cases[] = {
        {U("/t.html"), 1, "A quoted title", 200},
        {U("/none.html"), 1, "No Title", 200},
        {U("/img.png"), 0, "Not an HTML page", 200},
        {U("/gone.html"), 1, "Not Found", 404},
        {"http://127.0.0.1:1/x.html", 0, "Couldn't Connect To 127.0.0.1", 0},
        {"nonsense", 0, "nonsense: invalid url", 0},
    };
    for (const Case& c : cases) {
        WakeSignal wake;
        TitleJob job;
        job.Url = c.url;
        job.Wake = &wake;
        uint64_t seen = wake.Generation();
        StartTitleRetrieval(job);
        // The same wake-and-poll loop as RunCrawl, bounded here at 100 rounds, about 10 s.
        for (int i = 0; i < 100 && !job.Done; ++i) seen = (wake.WaitFor(seen, 100), wake.Generation());
        ASSERT_TRUE(job.Done) << c.url;
        // Joined before the next case, so the thread is done before wake, which the job points at,
        // goes out of scope.
        job.Thread.Join();
        EXPECT_EQ(c.rc, job.Rc) << c.url;
        EXPECT_EQ(c.result, job.Result) << c.url;
        EXPECT_EQ(c.status, job.HttpStatus) << c.url;
    }
}

}  // namespace
}  // namespace qv
