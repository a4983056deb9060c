// The sitemap of a deep run's pages: valid against the sitemaps.org format
// (checked with xmllint and a schema written from the protocol), escaped,
// dated from Last-Modified, and split into an index past its limits.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "TempDir.h"
#include "deep/Sitemap.h"

namespace qv {
namespace {

using test::ReadFileOrEmpty;

// xmllint's verdict on `file` against the shipped schema: its exit status.
int Validate(const std::string& file, std::string& output) {
    // QV_SOURCE_DIR is a string literal joined with the neighbouring literals at compile time.
    // 2>&1 sends xmllint's messages into the same pipe, so a failing check prints why.
    std::string command =
        "xmllint --noout --schema " QV_SOURCE_DIR "/tests/deep/fixtures/sitemap.xsd '" + file + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    int status = pclose(pipe);
    // Returns -1 when popen fails or xmllint does not exit normally. Otherwise it returns
    // xmllint's exit status, where 0 means the file is valid against the schema.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only the complete HTTP date form converts, and it converts to UTC with "+00:00". A date missing
// its weekday and time, one with trailing text, and an empty string all give "".
TEST(SitemapTest, HttpDatesBecomeW3cDates) {
    EXPECT_EQ("2015-10-21T07:28:00+00:00", W3cDateFromHttpDate("Wed, 21 Oct 2015 07:28:00 GMT"));
    EXPECT_EQ("", W3cDateFromHttpDate("21 Oct 2015"));
    EXPECT_EQ("", W3cDateFromHttpDate("Wed, 21 Oct 2015 07:28:00 GMT trailing"));
    EXPECT_EQ("", W3cDateFromHttpDate(""));
}

// The three pages exercise escaping of & < > ' and ", a UTF-8 path, and one missing and one
// malformed date. The robots line names sitemap.xml at the root of the base URL's site, not under
// /shop/.
TEST(SitemapTest, OneFileOfEscapedPagesIsValid) {
    test::TempDir dir;
    std::vector<SitemapPage> pages = {
        {"https://www.example.com/", "Wed, 21 Oct 2015 07:28:00 GMT"},
        {"https://www.example.com/catalog?item=12&desc=<b>'vacation'\"", ""},
        {"https://www.example.com/caf\xc3\xa9.html", "not a date"},
    };
    SitemapResult result =
        WriteSitemap(pages, dir.File("sitemap.xml"), "https://www.example.com/shop/index.html");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(std::vector<std::string>{dir.File("sitemap.xml")}, result.files);
    EXPECT_EQ("Sitemap: https://www.example.com/sitemap.xml", result.robotsLine);
    std::string xml = ReadFileOrEmpty(dir.File("sitemap.xml"));
    EXPECT_NE(std::string::npos,
              xml.find("<loc>https://www.example.com/"
                       "catalog?item=12&amp;desc=&lt;b&gt;&apos;vacation&apos;&quot;</loc>"));
    EXPECT_NE(std::string::npos, xml.find("<lastmod>2015-10-21T07:28:00+00:00</lastmod>"));
    // Equal first and last positions mean there is exactly one lastmod. The line above already
    // shows that one exists, so npos cannot make the two match.
    EXPECT_EQ(xml.find("<lastmod>"), xml.rfind("<lastmod>")) << "only the page with a date has one";
    std::string output;
    EXPECT_EQ(0, Validate(dir.File("sitemap.xml"), output)) << output << xml;
}

// Seven pages at three per file need ceil(7 / 3) = 3 files: map1 holds pages 0 to 2, map2 holds 3
// to 5 and map3 holds page 6. The index itself, map.xml, is files[0], which makes four files in
// all. The index's loc entries use the base URL's root.
TEST(SitemapTest, PastTheLimitsAnIndexNamesNumberedFiles) {
    test::TempDir dir;
    std::vector<SitemapPage> pages;
    for (int i = 0; i < 7; ++i) pages.push_back({"https://ex.com/page" + std::to_string(i) + ".html", ""});
    SitemapResult byCount = WriteSitemap(pages, dir.File("map.xml"), "https://ex.com/", 3);
    ASSERT_TRUE(byCount.ok) << byCount.error;
    ASSERT_EQ(4u, byCount.files.size());
    EXPECT_EQ(dir.File("map3.xml"), byCount.files[3]);
    std::string index = ReadFileOrEmpty(dir.File("map.xml"));
    EXPECT_NE(std::string::npos, index.find("<sitemapindex"));
    for (const char* name : {"map1.xml", "map2.xml", "map3.xml"}) {
        EXPECT_NE(std::string::npos, index.find(std::string("<loc>https://ex.com/") + name + "</loc>"))
            << name;
        std::string output;
        EXPECT_EQ(0, Validate(dir.File(name), output)) << name << output;
    }
    std::string output;
    EXPECT_EQ(0, Validate(dir.File("map.xml"), output)) << output << index;
    EXPECT_NE(std::string::npos, ReadFileOrEmpty(dir.File("map3.xml")).find("page6.html"));

    // By size: each file stays under its byte limit.
    SitemapResult bySize = WriteSitemap(pages, dir.File("small.xml"), "https://ex.com/", 50000, 300);
    ASSERT_TRUE(bySize.ok) << bySize.error;
    ASSERT_GT(bySize.files.size(), 2u);
    for (size_t i = 1; i < bySize.files.size(); ++i) EXPECT_LE(ReadFileOrEmpty(bySize.files[i]).size(), 300u);

    // A target whose directories do not exist makes WriteSitemap report failure rather than
    // succeed.
    EXPECT_FALSE(WriteSitemap(pages, dir.File("none/deeper/map.xml"), "https://ex.com/").ok);
}

}  // namespace
}  // namespace qv
