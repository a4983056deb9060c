// What a user sees before a deep run: qv-net crawl over the practice web
// site lists the pages with their titles, and qv-net robots says what a
// robots.txt allows.
#include <gtest/gtest.h>

#include <fstream>

#include "ChildProcess.h"
#include "PracticeServer.h"
#include "QvNetToolFixture.h"
#include "TempDir.h"
#include "platform/Paths.h"

namespace qv {
namespace {

// Run, which runs the qv-net tool and returns its exit status, and dir_ both come from
// QvNetToolFixture. This fixture adds nothing to them.
class PracticeSiteCrawlTest : public test::QvNetToolFixture {};

// The crawl output must match exactly: one "URL<tab>title" line per page, in the listed order. The
// server's request log is checked separately: the robots.txt-closed folder is never requested,
// missing.html is fetched and answered 404 but is not listed, and each of the named paths is
// fetched exactly once.
TEST_F(PracticeSiteCrawlTest, CrawlListsThePagesADeepRunWouldSubmit) {
    test::PracticeServer server;
    ASSERT_TRUE(server.Running());
    std::string out;
    ASSERT_EQ(0, Run({"crawl", server.Url("/web")}, out)) << out;
    auto u = [&](const char* path) { return server.Url(path); };
    // The home page and the pages it links to (read), then what those link
    // to, then the sitemap's page that nothing links to.
    const std::pair<const char*, const char*> pages[] = {
        {"/web/", "Practice Web - Home"},
        {"/web/about.html", "Notes from the Team"},
        {"/web/products/", "Practice Web - Products"},
        {"/web/contact.html", "Practice Web - Contact"},
        {"/web/products/widgets.html", "Practice Web - Widgets"},
        {"/web/news/", "Practice Web - News"},
        {"/web/products/gadgets.html", "Practice Web - Gadgets & Gizmos"},
        {"/web/faq.html", "Practice Web - Questions"},
        {"/web/products/specs/sheet.html", "Practice Web - Data Sheet"},
        {"/web/news/archive.html", "Practice Web - News Archive"},
    };
    std::string expected;
    // The expected text is built from the table, so the order of the pages array is the order the
    // crawl must print.
    for (const auto& [path, title] : pages) expected += u(path) + "\t" + title + "\n";
    EXPECT_EQ(expected, out);
    std::string requests = server.Output();
    EXPECT_EQ(std::string::npos, requests.find("/web/private/")) << "robots.txt closes the folder";
    EXPECT_NE(std::string::npos, requests.find("GET /web/missing.html -> 404")) << requests;
    // Each path ends with a space so that "/web/ " does not also match "/web/about.html".
    // images/logo.png is among the paths requested once, although it is not one of the listed
    // pages.
    for (const char* path : {"/web/ ", "/web/about.html ", "/web/products/ ", "/web/products/gadgets.html ",
                             "/web/products/specs/sheet.html ", "/web/images/logo.png "}) {
        // Searching again from first + 1 finds any second request for the same path. That would
        // mean a page was fetched twice.
        std::size_t first = requests.find(path);
        EXPECT_NE(std::string::npos, first) << path;
        EXPECT_EQ(std::string::npos, requests.find(path, first + 1)) << path << " was read twice";
    }

    // Port 1 on loopback has nothing listening. The tool reports ERROR OPENING and exits with 1.
    // With no URL at all it exits with 2.
    EXPECT_EQ(1, Run({"crawl", "http://127.0.0.1:1/"}, out));
    EXPECT_NE(std::string::npos, out.find("ERROR OPENING")) << out;
    EXPECT_EQ(2, Run({"crawl"}, out));
}

// The robots.txt groups are matched by agent name regardless of case ("PickyBot" picks the
// pickybot group). Without --agent, the * group applies. "Allow: /open$" matches only the exact
// path /open, so /open/x falls back to "Disallow: /".
TEST_F(PracticeSiteCrawlTest, RobotsSaysAllowedOrDisallowed) {
    std::string file = dir_.File("robots.txt");
    std::ofstream(file)
        << "User-agent: *\nDisallow: /private/\n\nUser-agent: pickybot\nDisallow: /\nAllow: /open$\n";
    struct Case {
        std::vector<std::string> arguments;
        const char* answer;
    } cases[] = {
        {{"http://example.org/private/a.html"}, "disallowed\n"},
        {{"http://example.org/public.html"}, "allowed\n"},
        {{"http://example.org/public.html", "--agent", "PickyBot"}, "disallowed\n"},
        {{"http://example.org/open", "--agent", "pickybot"}, "allowed\n"},
        {{"http://example.org/open/x", "--agent", "pickybot"}, "disallowed\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"robots", file};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::string out;
        // The exit status is 0 for both answers. The verdict is carried only by the printed word.
        EXPECT_EQ(0, Run(arguments, out)) << c.arguments[0];
        EXPECT_EQ(c.answer, out) << c.arguments[0];
    }
    std::string out;
    // A robots file that does not exist gives exit status 1.
    EXPECT_EQ(1, Run({"robots", dir_.File("none.txt"), "http://example.org/"}, out));
}

}  // namespace
}  // namespace qv
