// Batch runs against the practice server on fake time: the batch log, the
// profiles in their order, missing profiles, the end of the list, the error
// review and the debug lines.
#include <filesystem>
#include <fstream>

#include "../kwcheck/FakeBrowser.h"
#include "../submit/EngineFixture.h"
#include "batch/BatchDlg.h"
#include "batch/BatchRun.h"
#include "kwcheck/BrowserLookup.h"
#include "platform/WakeSignal.h"
#include "sitedb/SiteSelection.h"

namespace qv {
namespace {

using test::CountOf;
using test::ReadFileOrEmpty;

// Each test starts with two sites: "Good Engine", sent as a GET to /submit/good-engine, and
// "Broken Directory", sent as a POST to /missing/broken. Neither is selected, so only the site
// names in each profile choose where it submits. The browser setting gets a fixed name that the
// review test later changes.
class BatchRunTest : public test::EngineFixture {
protected:
    // Static, so one paced clock serves every test of this fixture and its time keeps running from
    // one test to the next.
    static test::PacedClock paced;
    BatchRunTest() : EngineFixture(paced) {
        AddHttpSite("Good Engine", "GET", "/submit/good-engine");
        AddHttpSite("Broken Directory", "POST", "/missing/broken");
        for (auto& s : program.sites) s->Selected = 0;
        RefreshSiteList(program);
        program.state.Global.Browser = "Internet Explorer";
    }

    // A profile of `url` that chooses `sites`; `deep` asks for a deep run.
    std::string Profile(const std::string& name, const std::string& url,
                        const std::vector<std::string>& sites, bool deep = false) {
        // The profile text is the header line, the URL and the shop's details, then fifteen blank
        // lines. Three option lines follow, the third being SHALLOW or, for a deep run,
        // DEEP::HTM*. The chosen site names and DATAEND end it.
        std::string p = "[Quorvantix Release Profile Storage]\r\n" + url + "\r\nExample Shop\r\n";
        p += "Hand-made widgets\r\nSmith\r\nAnn\r\nann@example-shop.com\r\nSmith & Sons\r\n1 Main St\r\n\r\n";
        p += "Springfield\r\nIL\r\n62701\r\n\r\n555-0100\r\n\r\nwidgets\r\n";
        for (int i = 2; i <= 16; ++i) p += "\r\n";
        p += deep ? "SAFE\r\nSMART\r\nDEEP::HTM*\r\n" : "SAFE\r\nSMART\r\nSHALLOW\r\n";
        for (const auto& s : sites) p += s + "\r\n";
        p += "DATAEND\r\n";
        const std::string path = dir.File(name);
        // Binary mode keeps the CRLF line ends as written.
        std::ofstream(path, std::ios::binary) << p;
        return path;
    }

    std::string RunList(const std::string& text) {
        // Written at the path handed to RunBatchList; the run deletes it afterwards, as the first
        // test checks.
        const std::string path = RunListPath(program.state.ProgramDir);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    BatchResult Run(const std::string& runListText, BatchOptions options = {}) {
        return RunBatchList(program, program.threadWindow, RunList(runListText), options);
    }

    std::vector<std::string> BatchLogs() {
        std::vector<std::string> found;
        // Keeps only names that begin with "BatchLog-"; rfind at position 0 is a prefix test.
        for (auto& e : std::filesystem::directory_iterator(program.state.LogsDir))
            if (e.path().filename().string().rfind("BatchLog-", 0) == 0) found.push_back(e.path().string());
        return found;
    }
};
test::PacedClock BatchRunTest::paced;

TEST_F(BatchRunTest, ProfilesRunInListOrderAndAMissingOneIsPassedOver) {
    const std::string first = Profile("first.qv2", "http://first.example/", {"Good Engine"});
    const std::string second = Profile("second <&>.qv2", "http://second.example/", {"Good Engine"});
    const std::string missing = dir.File("missing.qv2");
    // Taken before the run, because the batch log is named and dated from this moment.
    const TimePoint start = paced.Now();
    BatchResult result = Run("NOERROR\r\n" + first + "\r\n" + missing + "\r\n" + second + "\r\nDATAEND\r\n");

    ASSERT_EQ(3u, result.Profiles.size());
    EXPECT_TRUE(result.Profiles[0].Submitted);
    // The missing profile is not loaded, yet the list goes on: the third entry is still submitted.
    EXPECT_FALSE(result.Profiles[1].Loaded);
    EXPECT_TRUE(result.Profiles[2].Submitted);
    EXPECT_EQ(1, result.Profiles[2].Run.good);
    ASSERT_EQ(1u, ui.messages.size()) << "the loader's own message for the missing profile";
    EXPECT_NE(std::string::npos, ui.messages[0].text.find(missing));
    EXPECT_EQ(2, CountOf(server.Log(), "/submit/good-engine"));
    EXPECT_FALSE(FileExists(RunListPath(program.state.ProgramDir))) << "the run list is deleted";
    // After the run, no profile is left set to run and ShowBatchErrors is back at 1, here after a
    // NOERROR header.
    EXPECT_EQ("NULL", program.state.RunProfile);
    EXPECT_EQ(1, program.state.ShowBatchErrors);

    const std::string expectedPath = BatchLogPath(program.state.LogsDir, start);
    EXPECT_EQ((std::vector<std::string>{expectedPath}), BatchLogs());
    // %m%d%H%M puts the month, day, hour and minute, two digits each, after "BatchLog-".
    EXPECT_EQ("BatchLog-" + Clock::FormatLocal("%m%d%H%M", start) + ".HTM", FileNameOf(expectedPath));
    const std::string log = ReadFileOrEmpty(expectedPath);
    const std::string head =
        "<HTML>\n<BODY BGCOLOR=#C0C0C0 LINK=#FF0000 VLINK=#FF0000 ALINK=#FF0000>\n"
        "<TITLE>BATCH: Submission Log</TITLE>\n<CENTER><B>Submission Log File created on " +
        Clock::FormatLocal("%A, %B %d, %Y", start) + " at " + Clock::FormatLocal("%H:%M", start) +
        "</B></CENTER><BR><HR>\n<TABLE BORDER=ALL CELLSPACING=1 CELLPADDING=1>\n";
    EXPECT_EQ(0u, log.find(head)) << log;
    // The first profile's rows, its closing row, then the second's.
    const size_t firstRows = log.find("<TR><TD><B>" + first + "</B>");
    const size_t secondRows = log.find("<TR><TD><B>" + dir.File("second &lt;&amp;&gt;.qv2") + "</B>");
    ASSERT_NE(std::string::npos, firstRows) << log;
    ASSERT_NE(std::string::npos, secondRows) << "paths from data are escaped\n" << log;
    EXPECT_LT(firstRows, secondRows);
    EXPECT_NE(std::string::npos, log.find("<TR>\n", firstRows));
    // Two closing rows, one after the first profile's rows; the missing profile adds neither rows
    // nor its path.
    EXPECT_EQ(2, CountOf(log, "<TR>\n"));
    EXPECT_EQ(std::string::npos, log.find(missing));
    const size_t end = log.find("</TABLE>\n<BR><B>BATCH: Submission Total Time: ");
    ASSERT_NE(std::string::npos, end);
    EXPECT_GT(end, secondRows);
    // The log ends with </BODY> and </HTML>, each followed by a line feed, 16 characters in all,
    // and the total-time line comes after the last profile's rows.
    EXPECT_EQ(log.size() - 16, log.find("</BODY>\n</HTML>\n"));
}

// Runs of different URLs have logs of different names: a batch of them never
// waits for a new minute, while a profile run again in the same minute does.
TEST_F(BatchRunTest, ProfilesOfDifferentUrlsRunWithoutWaitingForANewMinute) {
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::seconds>(paced.Now().time_since_epoch());
    // Sleeps to one second past the next minute: at 45 seconds past, it sleeps (60 - 45 + 1) s =
    // 16 s, and at exactly 0 it sleeps 61 s.
    paced.fake.SleepMs((60 - sinceEpoch.count() % 60 + 1) * 1000);  // one second into a fresh minute
    const TimePoint start = paced.Now();
    const std::string stamp = "-" + Clock::FormatLocal("%m%d%H%M", start) + ".HTM";
    std::string list = "NOERROR\r\n";
    for (const char* host : {"one", "two", "three"})
        list += Profile(std::string(host) + ".qv2", std::string("http://") + host + ".example/",
                        {"Good Engine"}) +
                "\r\n";
    BatchResult result = Run(list + "DATAEND\r\n");
    ASSERT_EQ(3u, result.Profiles.size());
    for (const BatchProfileResult& profile : result.Profiles) {
        EXPECT_TRUE(profile.Submitted) << profile.Path;
        // Every submit log carries the start minute's stamp, so all three profiles ran within that
        // minute.
        EXPECT_TRUE(profile.Run.submitLog.ends_with(stamp)) << profile.Run.submitLog;
    }
    EXPECT_LT(paced.Now() - start, std::chrono::seconds(30)) << "the batch waited between its profiles";

    const std::string again = dir.File("one.qv2");
    BatchResult repeated = Run("NOERROR\r\n" + again + "\r\n" + again + "\r\nDATAEND\r\n");
    ASSERT_EQ(2u, repeated.Profiles.size());
    EXPECT_NE(repeated.Profiles[0].Run.submitLog, repeated.Profiles[1].Run.submitLog)
        << "the same URL twice: the second run waits for a new minute";
}

TEST_F(BatchRunTest, AnEmptyLineEndsTheListAndTwoBatchesInAMinuteShareOneLog) {
    const std::string first = Profile("first.qv2", "http://first.example/", {"Good Engine"});
    const std::string after = Profile("after.qv2", "http://after.example/", {"Good Engine"});
    // The empty line after the first path ends the list. The profile after it is never read,
    // giving one request in total.
    Run("ERROR\r\n" + first + "\r\n\r\n" + after + "\r\nDATAEND\r\n");
    EXPECT_EQ(1, CountOf(server.Log(), "/submit/good-engine"));

    // A run does not wait for a new minute at its end: the two batches below
    // begin on a minute of their own.
    const auto second =
        std::chrono::duration_cast<std::chrono::seconds>(paced.Now().time_since_epoch()).count();
    // Advances to the next minute boundary: at 37 seconds past it adds 23 s, and at 0 it adds a
    // full 60 s.
    paced.fake.Advance(std::chrono::seconds(60 - second % 60));
    const TimePoint start = paced.Now();
    Run("ERROR\r\nDATAEND\r\n");
    Run("NOERROR\r\nDATAEND\r\n");
    // Both empty batches start in that minute, so both append to the same log file: two complete
    // HTML documents, each with an empty table and a zero total.
    const std::string log = ReadFileOrEmpty(BatchLogPath(program.state.LogsDir, start));
    EXPECT_EQ(2, CountOf(log, "<HTML>")) << log;
    EXPECT_EQ(2, CountOf(log, "</HTML>"));
    EXPECT_EQ(2, CountOf(log, "<TABLE BORDER=ALL CELLSPACING=1 CELLPADDING=1>\n</TABLE>\n"))
        << "an empty table in each";
    EXPECT_EQ(2, CountOf(log, "Total Time: 0 hours 0 minutes and 0 seconds\n"));
}

TEST(BatchTotalTime, HoursAreNotReducedByDays) {
    struct Case {
        int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "0 hours 0 minutes and 0 seconds"},
        {59, "0 hours 0 minutes and 59 seconds"},
        {3599, "0 hours 59 minutes and 59 seconds"},
        {25 * 3600 + 3 * 60 + 4, "25 hours 3 minutes and 4 seconds"},
        {49 * 3600, "49 hours 0 minutes and 0 seconds"},
    };
    // Hours are counted whole, not reduced by days: 90184 seconds is 25*3600 + 3*60 + 4, shown as
    // 25 hours 3 minutes and 4 seconds.
    for (const auto& c : cases)
        EXPECT_EQ(std::string("<BR><B>BATCH: Submission Total Time: ") + c.text + "\n",
                  BatchTotalTimeLine(c.seconds));
}

TEST_F(BatchRunTest, ErrorLogsAreReviewedUnlessTheToggleWasDownOrNoBrowserIsFound) {
    test::FakeBrowser browser(dir.path());
    // For this test, the environment variable points the default-browser lookup at the FakeBrowser
    // program.
    test::ScopedEnv useBrowser(kDefaultBrowserVariable, browser.Path());
    struct Case {
        const char* header;
        const char* browser;
        bool review;
        bool couldNotFind;
    } cases[] = {
        {"ERROR", "Internet Explorer", true, false},
        {"NOERROR", "Internet Explorer", false, false},
        {"ERROR", "Mosaic", false, true},
    };
    int n = 0;
    // With an ERROR header and the known browser, the error logs are reviewed in the error list
    // dialog. NOERROR skips the review, and an unknown browser name skips it with a could-not-find
    // message naming it.
    for (const auto& c : cases) {
        ++n;
        program.state.Global.Browser = c.browser;
        // Profile a uses only the broken site, b only the good one and d both, so a and d give the
        // two error logs and b gives none. The case number in each host keeps the log names of the
        // cases apart.
        const std::string a =
            Profile("a.qv2", "http://a" + std::to_string(n) + ".example/", {"Broken Directory"});
        const std::string b = Profile("b.qv2", "http://b" + std::to_string(n) + ".example/", {"Good Engine"});
        const std::string d = Profile("d.qv2", "http://d" + std::to_string(n) + ".example/",
                                      {"Good Engine", "Broken Directory"});
        std::vector<ErrorLogEntry> reviewed;
        ui.modalKinds.clear();
        ui.messages.clear();
        if (c.review)
            ui.QueueDialog([&](DialogModel& dialog) {
                // The queued dialog is the error list: copying its ErrorLogList captures the logs
                // offered for review, then Cancel closes it.
                reviewed = static_cast<CErrorListDlg&>(dialog).ErrorLogList;
                return IDCANCEL;
            });
        BatchResult result =
            Run(std::string(c.header) + "\r\n" + a + "\r\n" + b + "\r\n" + d + "\r\nDATAEND\r\n");
        ASSERT_EQ(2u, result.ErrorLogs.size()) << n;
        EXPECT_NE(std::string::npos, result.ErrorLogs[0].Path.find("a" + std::to_string(n) + ".example"));
        EXPECT_NE(std::string::npos, result.ErrorLogs[1].Path.find("d" + std::to_string(n) + ".example"));
        EXPECT_TRUE(FileExists(result.ErrorLogs[0].Path));
        const bool shown = !ui.modalKinds.empty();
        EXPECT_EQ(c.review, shown) << n;
        if (c.review) {
            ASSERT_EQ(2u, reviewed.size());
            EXPECT_EQ(result.ErrorLogs[1].Path, reviewed[1].Path);
        }
        EXPECT_EQ(c.couldNotFind, !ui.messages.empty() && ui.messages[0].text == "Could Not Find Mosaic")
            << n;
        // Whatever the case, the run leaves no error log path, no errors counted and
        // ShowBatchErrors at 1.
        EXPECT_EQ("NULL", program.state.ErrorLogPath);
        EXPECT_EQ(0, program.state.ErrorsFound);
        EXPECT_EQ(1, program.state.ShowBatchErrors);
    }
}

TEST_F(BatchRunTest, FullLogTracesTheBatchAndAHeaderlessListStartsWithAProfile) {
    program.state.FullLog = 1;
    program.state.DebugLog = 1;
    const std::string first = Profile("first.qv2", "http://first.example/", {"Good Engine"});
    const std::string second = Profile("second.qv2", "http://second.example/", {"Good Engine"});
    const std::string runList = RunListPath(program.state.ProgramDir);
    // No header line: the first line is read as a profile path, so both profiles are submitted.
    Run(first + "\r\n" + second + "\r\nDATAEND\r\n");
    EXPECT_EQ(2, CountOf(server.Log(), "/submit/good-engine"));

    std::vector<std::string> batchLines;
    std::ifstream in(program.state.DebugLogPath, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        for (const char* what : {": Opening Batch Temp File ", ": Loading Profile ", ": Submitting Profile ",
                                 ": End of Data", ": Done Submitting Profiles", ": Preparing to show"})
            if (line.size() > 8 && line.compare(8, std::string(what).size(), what) == 0)
                batchLines.push_back(line.substr(10));
    }
    // In order: the run list opened, the first profile loaded, each profile submitted, then the
    // end of data and the end of submitting.
    EXPECT_EQ((std::vector<std::string>{
                  "Opening Batch Temp File " + runList + "\r", "Loading Profile " + first + "\r",
                  "Submitting Profile " + first + "\r", "Submitting Profile " + second + "\r",
                  "End of Data\r", "Done Submitting Profiles\r"}),
              batchLines);
}

TEST_F(BatchRunTest, DeepProfilesGoToTheDeepRun) {
    const std::string deep = Profile("deep.qv2", "http://deep.example/", {"Good Engine"}, true);
    const std::string list = "ERROR\r\n" + deep + "\r\nDATAEND\r\n";
    // Without a deepRun option, a deep profile is not submitted and a message names it.
    BatchResult without = Run(list);
    ASSERT_EQ(1u, without.Profiles.size());
    EXPECT_FALSE(without.Profiles[0].Submitted);
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_NE(std::string::npos, ui.messages[0].text.find(deep)) << "the profile not submitted is named";

    std::vector<std::string> handed;
    BatchOptions options;
    // The deep-run hook receives the program with RunProfile set to the profile's path and
    // PageTypes taken from the part after "DEEP::", here "HTM*". The RunSummary it fills becomes
    // the profile's Run.
    options.deepRun = [&](Program& p, CThreadWindowDlg&, RunSummary& run) {
        handed.push_back(p.state.RunProfile + " " + p.state.Global.PageTypes);
        run.total = 7;
        return true;
    };
    BatchResult with = Run(list, options);
    EXPECT_EQ((std::vector<std::string>{deep + " HTM*"}), handed);
    EXPECT_TRUE(with.Profiles[0].Submitted);
    EXPECT_EQ(7, with.Profiles[0].Run.total);
    EXPECT_EQ(0, CountOf(server.Log(), "/submit/good-engine")) << "no shallow run for a deep profile";
}

TEST_F(BatchRunTest, TheButtonRunsWhatTheDialogListed) {
    const std::string first = Profile("first.qv2", "http://first.example/", {"Good Engine"});
    // A stale run list is written first. It must be deleted before the dialog opens, so the run
    // uses only what the dialog lists.
    std::ofstream(RunListPath(program.state.ProgramDir)) << "ERROR\r\n/a/stale.qv2\r\nDATAEND\r\n";
    ui.QueueDialog([&](DialogModel& dialog) {
        auto& batch = static_cast<CBatchDlg&>(dialog);
        EXPECT_EQ(RunListPath(program.state.ProgramDir), batch.RunListPath);
        EXPECT_FALSE(FileExists(batch.RunListPath)) << "an old run list is gone before the dialog opens";
        batch.AddEntry(first, "first.qv2");
        // IDOK on the dialog writes the run list that the batch then reads.
        batch.OnCommand(IDOK);
        return IDOK;
    });
    BatchResult result = OnBatchSubmission(program, program.threadWindow, {});
    ASSERT_EQ(1u, result.Profiles.size());
    EXPECT_EQ(first, result.Profiles[0].Path);
    EXPECT_TRUE(result.Profiles[0].Submitted);

    // Cancelling the dialog starts no batch and leaves no profile set to run.
    ui.QueueDialog([](DialogModel&) { return IDCANCEL; });
    BatchResult cancelled = OnBatchSubmission(program, program.threadWindow, {});
    EXPECT_FALSE(cancelled.Started);
    EXPECT_EQ("NULL", program.state.RunProfile);
}

}  // namespace
}  // namespace qv
