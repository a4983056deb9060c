// Starts build/quorvantix with "/PROFILE=" in a fresh working directory made
// from build/run/, against the practice server on free loopback ports, and
// checks what the server received and what the program wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PracticeServer.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace qv {
namespace {

using test::ReadFileOrEmpty;

// The key whose file the practice site offers.
constexpr const char* kPracticeKey = "e2e-practice-key-42";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Runs a command line (the test's own fixed strings) and collects its output.
int RunCommand(const std::string& command, std::string& output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> FilesIn(const std::string& dir, const std::string& extension) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == extension) out.push_back(e.path().string());
    return out;
}

class UnattendedRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Running());
        for (const char* f : {"messages.cat", "SImage.qvb", "icon.ico"})
            fs::copy_file(std::string(QV_BINARY_DIR "/run/") + f, work.File(f));
        std::string port = std::to_string(server.HttpPort());
        // The shipped targets, moved to the server's port.
        std::string sites = ReplaceAll(ReadFileOrEmpty(QV_SOURCE_DIR "/data/sites.txt"), "127.0.0.1:8642",
                                       "127.0.0.1:" + port);
        std::ofstream(work.File("sites.txt"), std::ios::binary) << sites;
        std::string out;
        ASSERT_EQ(0, RunCommand(std::string(QV_BINARY_DIR "/qv-sitedb encode ") + work.File("sites.txt") +
                                    " " + work.File("sites.enc") + " 2>&1",
                                out))
            << out;
        std::string branding = ReplaceAll(ReadFileOrEmpty(QV_BINARY_DIR "/run/sysconfig.qvs"),
                                          "127.0.0.1:2525", server.SmtpServer());
        std::ofstream(work.File("sysconfig.qvs"), std::ios::binary) << branding;
    }

    void WriteProfile(const std::string& path, const std::vector<std::string>& siteLines,
                      bool complete = true) {
        std::string p = "[Quorvantix Release Profile Storage]\r\nhttp://www.example-shop.com/\r\n";
        p += complete ? "Example Shop\r\n" : "\r\n";
        p += "Hand-made widgets\r\nSmith\r\nAnn\r\nann@example-shop.com\r\nSmith & Sons\r\n1 Main St\r\n\r\n";
        p += "Springfield\r\nIL\r\n62701\r\n\r\n555-0100\r\n\r\n";
        p += "widgets\r\nC++\r\n";
        for (int i = 3; i <= 16; ++i) p += "\r\n";
        p += "SAFE\r\nSMART\r\nSHALLOW\r\n";
        for (const auto& s : siteLines) p += s + "\r\n";
        p += "DATAEND\r\n";
        std::ofstream(path, std::ios::binary) << p;
    }

    int RunProgram(const std::string& profile, std::string& output) {
        // The shipped database also lists public IndexNow endpoints: should a
        // test ever pick one, it meets a dead proxy on this machine instead.
        std::string command =
            "cd '" + work.path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
            "http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 " +
            "no_proxy=127.0.0.1,localhost " + QV_BINARY_DIR "/quorvantix '/PROFILE=" + profile + "' 2>&1";
        return RunCommand(command, output);
    }

    test::PracticeServer server{2000, {"--indexnow-key", kPracticeKey}};
    test::TempDir work;
};

TEST_F(UnattendedRunTest, SubmitsTheProfileAndWritesLogsReportAndFailureProfile) {
    std::string profile = work.File("shop profile.qv2");
    WriteProfile(profile, {"Practice Search Alpha", "Practice Search Beta", "Practice Search Gamma", "NULL",
                           "Practice Missing Directory", "Practice Redirecting Engine",
                           "Practice Announce List", "Practice General Guestbook"});
    std::string output;
    int code = RunProgram(profile, output);
    EXPECT_EQ(0, code) << output;
    EXPECT_NE(std::string::npos, output.find("7 sites, 6 good, 1 failed; submission log ")) << output;

    std::string received = server.Log();
    EXPECT_NE(std::string::npos, received.find("/submit/search-alpha")) << received;
    EXPECT_NE(std::string::npos, received.find("/submit/search-beta"));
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
