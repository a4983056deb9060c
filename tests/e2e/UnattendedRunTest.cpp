// Starts build/quorvantix with "/PROFILE=" in a fresh working directory made
// from build/run/, against the practice server on free loopback ports, and
// checks what the server received and what the program wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "PracticeServer.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace qv {
namespace {

using test::ReadFileOrEmpty;

// The key whose file the practice site offers.
constexpr const char* kPracticeKey = "e2e-practice-key-42";

// Each search resumes after the inserted text (at + to.size()), so replacement text that itself
// contains `from` is not replaced again. For example, replacing "a" with "aa" in "a" gives "aa"
// and stops.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Runs a command line (the test's own fixed strings) and collects its output.
int RunCommand(const std::string& command, std::string& output) {
    // The command runs through the shell. fread collects raw bytes, so the output keeps whatever
    // the program printed. The status follows the same rule as the sitemap test's check: -1 for no
    // pipe or an abnormal end, otherwise the exit status.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lists only the top level of dir. The extension comparison includes the dot and is
// case-sensitive, so ".HTM" does not match "report.htm".
std::vector<std::string> FilesIn(const std::string& dir, const std::string& extension) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == extension) out.push_back(e.path().string());
    return out;
}

// Each test gets a fresh practice server and working directory. SetUp gives the program in that
// directory its runtime files and configuration, all pointing at this server's ports.
class UnattendedRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Running());
        // These three runtime files are copied from build/run. The sites database and
        // sysconfig.qvs are written below with their addresses rewritten.
        for (const char* f : {"messages.cat", "SImage.qvb", "icon.ico"})
            fs::copy_file(std::string(QV_BINARY_DIR "/run/") + f, work.File(f));
        std::string port = std::to_string(server.HttpPort());
        // The shipped targets, moved to the server's port.
        std::string sites = ReplaceAll(ReadFileOrEmpty(QV_SOURCE_DIR "/data/sites.txt"), "127.0.0.1:8642",
                                       "127.0.0.1:" + port);
        sites = ReplaceAll(sites, "127.0.0.1:8643", "127.0.0.1:" + std::to_string(server.HttpsPort()));
        // The practice authority is trusted through the file beside the configuration.
        fs::copy_file(server.CaFile(), work.File("extra-ca.pem"));
        std::ofstream(work.File("sites.txt"), std::ios::binary) << sites;
        std::string out;
        // The program reads the encoded database. qv-sitedb turns the edited sites.txt into
        // sites.enc, and a non-zero status stops the test with qv-sitedb's output.
        ASSERT_EQ(0, RunCommand(std::string(QV_BINARY_DIR "/qv-sitedb encode ") + work.File("sites.txt") +
                                    " " + work.File("sites.enc") + " 2>&1",
                                out))
            << out;
        std::string branding = ReplaceAll(ReadFileOrEmpty(QV_BINARY_DIR "/run/sysconfig.qvs"),
                                          "127.0.0.1:2525", server.SmtpServer());
        std::ofstream(work.File("sysconfig.qvs"), std::ios::binary) << branding;
    }

    // Builds a profile line by line with CRLF endings: the header, the URL, the site name (left
    // empty when complete is false), contact details, 14 empty lines, the three mode lines, one
    // line per site and DATAEND. Later tests edit "SHALLOW\r\n" and the URL line by exact text, so
    // those lines must keep this form.
    void WriteProfile(const std::string& path, const std::vector<std::string>& siteLines,
                      bool complete = true, const std::string& url = "http://www.example-shop.com/") {
        std::string p = "[Quorvantix Release Profile Storage]\r\n" + url + "\r\n";
        p += complete ? "Example Shop\r\n" : "\r\n";
        p += "Hand-made widgets\r\nSmith\r\nAnn\r\nann@example-shop.com\r\nSmith & Sons\r\n1 Main St\r\n\r\n";
        p += "Springfield\r\nIL\r\n62701\r\n\r\n555-0100\r\n\r\n";
        p += "widgets\r\nC++\r\n";
        // i runs from 3 to 16 inclusive, which writes 14 empty lines.
        for (int i = 3; i <= 16; ++i) p += "\r\n";
        p += "SAFE\r\nSMART\r\nSHALLOW\r\n";
        for (const auto& s : siteLines) p += s + "\r\n";
        p += "DATAEND\r\n";
        std::ofstream(path, std::ios::binary) << p;
    }

    int RunProgram(const std::string& profile, std::string& output) {
        return RunWithArgument("/PROFILE=" + profile, output);
    }

    // The program with one argument (a test's own path without quotes in it).
    int RunWithArgument(const std::string& argument, std::string& output) {
        return RunWithArguments({argument}, output);
    }
    // The command runs in the working directory with the display variables removed, so the program
    // finds no display. Loopback is listed in no_proxy, so the practice server is still reached
    // directly. Each argument is wrapped in single quotes.
    int RunWithArguments(const std::vector<std::string>& arguments, std::string& output) {
        // The shipped database also lists public IndexNow endpoints: should a
        // test ever pick one, it meets a dead proxy on this machine instead.
        std::string command = "cd '" + work.path() +
                              "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                              "http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 " +
                              "no_proxy=127.0.0.1,localhost " + QV_BINARY_DIR "/quorvantix";
        for (const std::string& argument : arguments) command += " '" + argument + "'";
        return RunCommand(command + " 2>&1", output);
    }

    // The server is started with kPracticeKey, so the site offers the key file that the IndexNow
    // tests expect.
    test::PracticeServer server{2000, {"--indexnow-key", kPracticeKey}};
    test::TempDir work;
};

// The profile lists eleven lines, one of them "NULL", and the run reports ten sites. Only Practice
// Missing Directory fails. The checks then cover the requests over http and https, the escaping of
// form values, the mail target, one HTML report named after the profile's host, and a failure
// profile that lists only the failed site.
TEST_F(UnattendedRunTest, SubmitsTheProfileAndWritesLogsReportAndFailureProfile) {
    std::string profile = work.File("shop profile.qv2");
    WriteProfile(profile, {"Practice Search Alpha", "Practice Search Beta", "Practice Search Gamma", "NULL",
                           "Practice Missing Directory", "Practice Redirecting Engine",
                           "Practice Announce List", "Practice General Guestbook", "Practice Secure Search",
                           "Practice Engine Moved To HTTPS", "Practice Secure Directory"});
    std::string output;
    int code = RunProgram(profile, output);
    EXPECT_EQ(0, code) << output;
    EXPECT_NE(std::string::npos, output.find("10 sites, 9 good, 1 failed; submission log ")) << output;

    std::string received = server.Log();
    EXPECT_NE(std::string::npos, received.find("/submit/search-alpha")) << received;
    EXPECT_NE(std::string::npos, received.find("/submit/search-beta"));
    // Over https: a form page and its form, a target moved from http, and a GET.
    for (const char* secure :
         {"GET /form/search-secure", "POST /submit/search-secure", "POST /to-https/search-tohttps",
          "GET /submit/search-tohttps", "GET /submit/dir-secure?"})
        EXPECT_NE(std::string::npos, received.find(secure)) << secure << "\n" << received;
    // The space becomes +, & becomes %26 and each + becomes %2B, as form encoding requires.
    EXPECT_NE(std::string::npos, received.find("Smith+%26+Sons")) << "form values are escaped";
    EXPECT_NE(std::string::npos, received.find("C%2B%2B"));
    EXPECT_NE(std::string::npos, received.find("@practice.quorvantix.example")) << "the mail target";
    EXPECT_EQ(std::string::npos, received.find("search-delta")) << "a site not in the profile";

    auto logs = FilesIn(work.File("LOGS"), ".HTM");
    ASSERT_EQ(1u, logs.size());
    std::string report = ReadFileOrEmpty(logs[0]);
    EXPECT_NE(std::string::npos, report.find("Practice Search Alpha"));
    EXPECT_NE(std::string::npos, logs[0].find("www.example-shop.com-"));
    auto failureProfiles = FilesIn(work.File("ERRORS"), ".qv2");
    ASSERT_EQ(1u, failureProfiles.size());
    std::string failed = ReadFileOrEmpty(failureProfiles[0]);
    EXPECT_NE(std::string::npos, failed.find("\r\nPractice Missing Directory\r\n"));
    EXPECT_EQ(std::string::npos, failed.find("Practice Search Alpha"));
    EXPECT_TRUE(fs::exists(work.File("spider.cfg")));
}

// A profile file that cannot be opened, and a profile whose only site is not in the database, both
// end with status 1. The second writes no report to LOGS.
TEST_F(UnattendedRunTest, RefusedOrMissingProfilesEndWithoutARun) {
    std::string output;
    EXPECT_EQ(1, RunProgram(work.File("missing.qv2"), output));
    EXPECT_NE(std::string::npos, output.find("could not be opened.  The File may be busy or locked."))
        << output;

    std::string gone = work.File("gone.qv2");
    WriteProfile(gone, {"A Site That Is Not There"});
    output.clear();
    EXPECT_EQ(1, RunProgram(gone, output));
    EXPECT_NE(std::string::npos, output.find("SITES: No Sites Selected for Submit")) << output;
    EXPECT_TRUE(FilesIn(work.File("LOGS"), ".HTM").empty());
}

// The batch file starts with an ERROR line, then gives a full path and a name line for each
// profile, and ends with DATAEND. The shop has two good sites. The club has one good and one
// failing site. The missing profile counts as a profile but adds no sites, which gives "3
// profiles, 4 sites, 3 good, 1 failed".
TEST_F(UnattendedRunTest, BatchRunsItsProfilesAndPassesOverAMissingOne) {
    const std::string shop = work.File("shop.qv2");
    const std::string club = work.File("club.qv2");
    const std::string missing = work.File("missing.qv2");
    WriteProfile(shop, {"Practice Search Alpha", "Practice Search Beta"}, true,
                 "http://www.example-shop.com/");
    WriteProfile(club, {"Practice Search Alpha", "Practice Missing Directory"}, true,
                 "http://club.example.org/");
    const std::string batch = work.File("weekly.spb");
    std::ofstream(batch, std::ios::binary) << "ERROR\r\n" + shop + "\r\nshop.qv2\r\n" + missing +
                                                  "\r\nmissing.qv2\r\n" + club +
                                                  "\r\nclub.qv2\r\nDATAEND\r\n";
    std::string output;
    EXPECT_EQ(0, RunWithArgument("/BATCH=" + batch, output)) << output;

    // Profiles run in the order of their names: club, missing, shop.
    const size_t clubLine = output.find(club + ": 2 sites, 1 good, 1 failed; submission log ");
    const size_t missingLine = output.find(missing + ": not submitted, the profile could not be loaded.");
    const size_t shopLine = output.find(shop + ": 2 sites, 2 good, 0 failed; submission log ");
    ASSERT_NE(std::string::npos, clubLine) << output;
    ASSERT_NE(std::string::npos, missingLine) << output;
    ASSERT_NE(std::string::npos, shopLine) << output;
    // The output lines appear in name order, club, missing and shop, not in the order the batch
    // file lists them.
    EXPECT_LT(clubLine, missingLine);
    EXPECT_LT(missingLine, shopLine);
    EXPECT_NE(std::string::npos, output.find(missing + " could not be opened.")) << "the loader names it";
    const std::string total =
        "3 profiles, 4 sites, 3 good, 1 failed; batch log " + work.File("LOGS/BatchLog-");
    ASSERT_NE(std::string::npos, output.find(total)) << output;
    const auto failureProfiles = FilesIn(work.File("ERRORS"), ".qv2");
    ASSERT_EQ(1u, failureProfiles.size()) << "only the club had a failure";
    EXPECT_NE(std::string::npos, failureProfiles[0].find("club.example.org-"));
    // The batch run leaves no BATCH.TMP in the working directory once it ends.
    EXPECT_FALSE(fs::exists(work.File("BATCH.TMP")));
    EXPECT_EQ(std::string::npos, output.find("closed unattended")) << "no error review without a person";

    std::string batchLog;
    for (const std::string& f : FilesIn(work.File("LOGS"), ".HTM"))
        if (fs::path(f).filename().string().rfind("BatchLog-", 0) == 0) batchLog = ReadFileOrEmpty(f);
    ASSERT_FALSE(batchLog.empty());
    // The batch log's header must sit at offset 0. Below, "</BODY>\n</HTML>\n" is 7 + 1 + 7 + 1 =
    // 16 characters, so finding it at size() - 16 proves it ends the file.
    EXPECT_EQ(0u, batchLog.find("<HTML>\n<BODY BGCOLOR=#C0C0C0 LINK=#FF0000 VLINK=#FF0000 ALINK=#FF0000>\n"));
    const size_t clubRows =
        batchLog.find("<TR><TD><B>" + club + "</B><BR>\n<TR><TD><I>http://club.example.org/");
    const size_t shopRows = batchLog.find("<TR><TD><B>" + shop + "</B><BR>\n");
    ASSERT_NE(std::string::npos, clubRows) << batchLog;
    ASSERT_NE(std::string::npos, shopRows) << batchLog;
    EXPECT_LT(clubRows, shopRows);
    // A profile that could not be loaded gets no rows in the batch log.
    EXPECT_EQ(std::string::npos, batchLog.find(missing));
    EXPECT_NE(std::string::npos, batchLog.find("</TABLE>\n<BR><B>BATCH: Submission Total Time: "));
    EXPECT_EQ(batchLog.size() - 16, batchLog.find("</BODY>\n</HTML>\n"));
    std::string received = server.Log();
    EXPECT_NE(std::string::npos, received.find("club.example.org")) << received;
}

TEST_F(UnattendedRunTest, ABatchFileThatCannotBeReadEndsWithStatusOne) {
    const std::string notBatch = work.File("notes.spb");
    std::ofstream(notBatch, std::ios::binary) << "my profiles\r\nDATAEND\r\n";
    // One file does not exist. The other lacks the ERROR line that a working batch file starts
    // with. Each must end with status 1, its own message and no batch log.
    struct Case {
        std::string file;
        std::string says;
    } cases[] = {
        {work.File("absent.spb"),
         "No batch: the batch file " + work.File("absent.spb") + " could not be read."},
        {notBatch, "No batch: The file " + notBatch + " is not a batch file"},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(1, RunWithArgument("/BATCH=" + c.file, output)) << output;
        EXPECT_NE(std::string::npos, output.find(c.says)) << output;
    }
    EXPECT_TRUE(FilesIn(work.File("LOGS"), ".HTM").empty()) << "no batch log";
}

// The profile's URL becomes the server's /site/ page, and the key lines are appended after
// DATAEND. The run must send a GET to /indexnow with the page URL percent-encoded plus the key,
// and the server must then fetch /<key>.txt.
TEST_F(UnattendedRunTest, AProfileWithAKeySubmitsThroughIndexNow) {
    std::string profile = work.File("indexnow.qv2");
    WriteProfile(profile, {"Practice IndexNow", "Practice Search Alpha"});
    std::string text =
        ReplaceAll(ReadFileOrEmpty(profile), "http://www.example-shop.com/", server.Url("/site/"));
    text += std::string("INDEXNOW-KEY:") + kPracticeKey + "\r\nINDEXNOW-KEYLOCATION:\r\n";
    std::ofstream(profile, std::ios::binary) << text;

    std::string output;
    EXPECT_EQ(0, RunProgram(profile, output)) << output;
    EXPECT_NE(std::string::npos, output.find("2 sites, 2 good, 0 failed")) << output;
    std::string received = server.Log();
    EXPECT_NE(std::string::npos,
              received.find(std::string("GET /indexnow?url=http%3A%2F%2F127.0.0.1%3A") +
                            std::to_string(server.HttpPort()) + "%2Fsite%2F&key=" + kPracticeKey))
        << received;
    EXPECT_NE(std::string::npos, received.find(std::string("GET /") + kPracticeKey + ".txt"))
        << "the key file";

    // A key the site does not offer: the endpoint's 403 is logged with its
    // meaning. (Another page, so the run's log names differ from the first.)
    text = ReplaceAll(ReplaceAll(text, kPracticeKey, "not-the-uploaded-key"), "/site/\r\n",
                      "/site/about.html\r\n");
    std::ofstream(profile, std::ios::binary) << text;
    output.clear();
    EXPECT_EQ(0, RunProgram(profile, output)) << output;
    EXPECT_NE(std::string::npos, output.find("2 sites, 1 good, 1 failed")) << output;
    std::string errors;
    for (const std::string& file : FilesIn(work.File("ERRORS"), ".HTM")) errors += ReadFileOrEmpty(file);
    EXPECT_NE(std::string::npos, errors.find("Key not valid (key file not found or not matching)")) << errors;
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A profile saved with "Deep Submission" down: the unattended run crawls the
// practice web site, keeps every page found and submits each; as every page
// has logs of its own, no run waits for a new minute.
TEST_F(UnattendedRunTest, DeepProfileSubmitsEveryPageAndEndsRightAfterTheLast) {
    // Replacing the mode line "SHALLOW" turns the same profile into a deep run starting at the
    // practice site's /web/.
    std::string profile = work.File("deep.qv2");
    WriteProfile(profile, {"Practice Search Alpha"});
    std::string text = ReplaceAll(ReadFileOrEmpty(profile), "SHALLOW\r\n", "DEEP::HTM* \r\n");
    text = ReplaceAll(text, "http://www.example-shop.com/\r\n", server.Url("/web/") + "\r\n");
    std::ofstream(profile, std::ios::binary) << text;

    std::string output;
    int code = -1;
    std::atomic<bool> ended{false};
    // The program runs on its own thread, so this thread can watch the server's output while the
    // run goes on. code and output are read only after join(), and ended is atomic because both
    // threads use it during the run.
    std::thread program([&] {
        code = RunProgram(profile, output);
        ended = true;
    });
    // The moment the tenth page's submission was answered.
    auto lastAnswer = std::chrono::steady_clock::now();
    int seen = 0;
    // Every 20 ms this thread counts the "/submit/search-alpha" lines the server has printed so
    // far. lastAnswer moves each time the count changes, and ends at the moment the last
    // submission appeared.
    while (!ended) {
        std::string printed = server.Output();
        int count = 0;
        for (size_t at = printed.find("/submit/search-alpha"); at != std::string::npos;
             at = printed.find("/submit/search-alpha", at + 1))
            ++count;
        if (count != seen) lastAnswer = std::chrono::steady_clock::now();
        seen = count;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    program.join();
    // This measures the time from the last new submission line to the moment the loop saw the
    // program end. It includes up to one 20 ms poll.
    auto afterLast = std::chrono::steady_clock::now() - lastAnswer;

    EXPECT_EQ(0, code) << output;
    EXPECT_NE(std::string::npos, output.find("10 pages, 10 sites, 10 good, 0 failed")) << output;
    // Ten submissions means one for each page the crawl finds. Fewer would show that a page was
    // dropped between crawling and submitting.
    EXPECT_EQ(10, seen) << server.Output();
    EXPECT_LT(afterLast, std::chrono::seconds(5)) << "the run waited after its last page";
    std::string received = server.Log();
    for (const char* page :
         {"%2Fweb%2Fabout.html", "%2Fweb%2Fnews%2Farchive.html", "%2Fweb%2Fproducts%2Fspecs%2Fsheet.html"})
        EXPECT_NE(std::string::npos, received.find(page)) << page;
    EXPECT_EQ(std::string::npos, received.find("%2Fweb%2Fprivate")) << "robots.txt closes the folder";
    // Each page writes its own report, so ten pages leave ten HTM files in LOGS.
    EXPECT_EQ(10u, FilesIn(work.File("LOGS"), ".HTM").size()) << "one report per page";
}

// With a key and a deep mode, the run must send all ten pages to IndexNow in a single POST whose
// urlList begins with the start page, and send no GET for any page. /SITEMAP writes a sitemap of
// the same ten pages that xmllint accepts against the same schema the sitemap tests use.
TEST_F(UnattendedRunTest, DeepRunSendsItsPagesToIndexNowInOnePostAndWritesTheSitemap) {
    std::string profile = work.File("deep-indexnow.qv2");
    WriteProfile(profile, {"Practice IndexNow", "Practice Search Alpha"});
    std::string text = ReplaceAll(ReadFileOrEmpty(profile), "SHALLOW\r\n", "DEEP::HTM* \r\n");
    text = ReplaceAll(text, "http://www.example-shop.com/\r\n", server.Url("/web/") + "\r\n");
    text += std::string("INDEXNOW-KEY:") + kPracticeKey + "\r\nINDEXNOW-KEYLOCATION:\r\n";
    std::ofstream(profile, std::ios::binary) << text;

    std::string output;
    EXPECT_EQ(0, RunWithArguments({"/PROFILE=" + profile, "/SITEMAP=" + work.File("sitemap.xml")}, output));
    EXPECT_NE(std::string::npos, output.find("10 pages, 10 sites, 10 good, 0 failed")) << output;
    EXPECT_NE(std::string::npos, output.find("IndexNow 1 of 1 endpoints accepted")) << output;
    EXPECT_NE(
        std::string::npos,
        output.find("(Sitemap: http://127.0.0.1:" + std::to_string(server.HttpPort()) + "/sitemap.xml)"))
        << output;

    std::string received = server.Log();
    size_t post = received.find("POST /indexnow");
    ASSERT_NE(std::string::npos, post) << received;
    // Searching again after the first match finds any second POST. None may exist.
    EXPECT_EQ(std::string::npos, received.find("POST /indexnow", post + 1)) << "one request for every page";
    EXPECT_EQ(std::string::npos, received.find("GET /indexnow")) << "no request per page";
    EXPECT_NE(std::string::npos, received.find("\"urlList\":[\"" + server.Url("/web/")));

    std::string sitemap = ReadFileOrEmpty(work.File("sitemap.xml"));
    int locs = 0;
    // Each "<loc>" counts one page. The run found ten pages and the sitemap names each one once.
    for (size_t at = sitemap.find("<loc>"); at != std::string::npos; at = sitemap.find("<loc>", at + 1))
        ++locs;
    EXPECT_EQ(10, locs) << sitemap;
    std::string lint;
    EXPECT_EQ(0, RunCommand("xmllint --noout --schema " QV_SOURCE_DIR "/tests/deep/fixtures/sitemap.xsd '" +
                                work.File("sitemap.xml") + "' 2>&1",
                            lint))
        << lint;
}

}  // namespace
}  // namespace qv
