#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "EngineFixture.h"
#include "logs/LogNames.h"
#include "net/ClientSocket.h"
#include "submit/RunSubmission.h"
#include "submit/SubmissionWorker.h"
#include "submit/ThreadWindow.h"

namespace qv {
namespace {

using test::CountOf;
using test::EngineFixture;
using test::ReadFileOrEmpty;

std::string OnlyFileIn(const std::string& dir, const std::string& extension) {
    std::string found;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == extension) found = e.path().string();
    return found;
}

class RunSubmissionTest : public EngineFixture {
protected:
    // The most threads the window ever showed.
    int maxThreads = 0;
    void WatchThreads() {
        ui.onPump = [this] {
            std::string t = program.threadWindow.GetForm().Text(twc::Threads);
            if (!t.empty()) maxThreads = std::max(maxThreads, std::stoi(t));
        };
    }
};

TEST_F(RunSubmissionTest, MixedRunIsCountedLoggedAndReported) {
    std::vector<std::string> failing;
    for (int i = 0; i < 20; ++i)
        AddHttpSite("SE Good " + std::to_string(i), i % 2 ? "POST" : "GET", "/submit/g" + std::to_string(i));
    for (int i = 0; i < 4; ++i)
        AddHttpSite("WN Moved " + std::to_string(i), "GET", "/moved/m" + std::to_string(i));
    for (int i = 0; i < 6; ++i)
        failing.push_back(
            AddHttpSite("DR Missing " + std::to_string(i), "POST", "/missing/x" + std::to_string(i)).Name());
    failing.push_back(AddHttpSite("LP Nowhere", "GET", "http://127.0.0.1:1/refused").Name());
    failing.push_back(AddHttpSite("LP Bad Method", "get", "/submit/bad").Name());
    failing.push_back(AddHttpSite("LP Unknown Host", "GET", "http://no-such-host.invalid/submit").Name());
    failing.push_back(AddHttpSite("AW Too Slow", "GET", "/slow/too-slow").Name());
    for (int i = 0; i < 8; ++i) AddMailSite("mail" + std::to_string(i));
    // One site that is not chosen stays untouched.
    AddHttpSite("SE Not Chosen", "GET", "/submit/notchosen").Selected = 0;

    RunSubmission(program, program.threadWindow, 42);

    CThreadWindowDlg& win = program.threadWindow;
    EXPECT_EQ("  32", win.GetForm().Text(twc::Good));
    EXPECT_EQ("  10", win.GetForm().Text(twc::Failure));
    EXPECT_EQ("   0", win.GetForm().Text(twc::ToGo));
    EXPECT_EQ("76.19", win.GetForm().Text(twc::Success));

    std::string submitLog = ReadFileOrEmpty(OnlyFileIn(program.state.LogsDir, ".HTM"));
    std::string errorPath = OnlyFileIn(program.state.ErrorsDir, ".HTM");
    std::string errorLog = ReadFileOrEmpty(errorPath);
    EXPECT_EQ(32, CountOf(submitLog, "SUCCESSFUL:<TD>"));
    EXPECT_EQ(10, CountOf(submitLog, "FAILED:</FONT><TD>"));
    for (const auto& name : failing) {
        EXPECT_NE(std::string::npos, errorLog.find("<A NAME=\"" + name + "\">" + name + "<TD>")) << name;
        EXPECT_NE(std::string::npos, submitLog.find(errorPath + "#" + name + "\">FAILED:")) << name;
    }
    EXPECT_NE(std::string::npos, errorPath.find("www.example-shop.com-index.htm-"));

    // The failure profile lists exactly the failed sites.
    std::string profile = ReadFileOrEmpty(OnlyFileIn(program.state.ErrorsDir, ".qv2"));
    for (const auto& name : failing)
        EXPECT_NE(std::string::npos, profile.find("\r\n" + name + "\r\n")) << name;
    EXPECT_EQ(std::string::npos, profile.find("SE Good"));
    EXPECT_NE(std::string::npos, profile.find("DATAEND"));

    std::string received = server.Log();
    EXPECT_EQ(std::string::npos, received.find("notchosen"));
    EXPECT_NE(std::string::npos, received.find("/submit/g19"));
    // The recipient is the address alone, without the "mailto:" of the link form.
    EXPECT_NE(std::string::npos, received.find("<mail7@practice.quorvantix.example>")) << received;
    EXPECT_EQ(std::string::npos, received.find("mailto:mail7"));

    // After the run: no marks, the slots free, the state text idle.
    EXPECT_EQ(0, SelectedCount());
    for (auto& s : program.sites) EXPECT_EQ(0, s->Failed);
    EXPECT_EQ("IDLE", program.state.RunState);
    EXPECT_EQ(0, program.state.SubmissionActive.load());
    EXPECT_EQ(0, program.state.ErrorsFound);  // interactive: the review is offered instead
}

// Ten slots, eleven sites: the last one takes a slot freed by a success and
// fails in the library, before any status arrives.
TEST_F(RunSubmissionTest, AReusedSlotCarriesNoStatusOfTheSiteBefore) {
    program.state.Global.ConnectionSpeed = 28;
    for (int i = 0; i < 10; ++i)
        AddHttpSite("SE Good " + std::to_string(i), "GET", "/submit/r" + std::to_string(i));
    AddHttpSite("LP Refused", "GET", "http://127.0.0.1:1/refused");
    RunSummary run = RunSubmission(program, program.threadWindow, 11);
    EXPECT_EQ(10, run.good);
    EXPECT_EQ(1, run.failed);
    const std::string errorLog = ReadFileOrEmpty(OnlyFileIn(program.state.ErrorsDir, ".HTM"));
    const size_t line = errorLog.find("<A NAME=\"LP Refused\">");
    ASSERT_NE(std::string::npos, line) << errorLog;
    const std::string detail = errorLog.substr(line, errorLog.find('\n', line) - line);
    EXPECT_EQ(std::string::npos, detail.find("Status Code is 200")) << detail;
}

TEST_F(RunSubmissionTest, SlotCountFollowsTheSpeedAndTheNumberOfSites) {
    struct Case {
        int speed, sites, expected;
    } cases[] = {{28, 40, 10}, {256, 3, 3}};
    for (const auto& c : cases) {
        program.sites.Clear();
        program.state.Global.ConnectionSpeed = c.speed;
        for (int i = 0; i < c.sites; ++i)
            AddHttpSite("s" + std::to_string(i), "GET",
                        "/slow/s" + std::to_string(i) + "?" + std::to_string(c.speed));
        maxThreads = 0;
        WatchThreads();
        // Slow targets keep every slot busy; abort once the run is under way.
        int pumps = 0;
        auto watch = ui.onPump;
        ui.onPump = [&] {
            watch();
            if (++pumps == 5) program.threadWindow.GetForm().SetChecked(twc::Abort, true);
        };
        RunSubmission(program, program.threadWindow, c.sites);
        EXPECT_EQ(c.expected, maxThreads) << c.speed << "/" << c.sites;
    }
}

TEST_F(RunSubmissionTest, AbortStopsNewSitesAndWritesTheStopLine) {
    program.state.Global.ConnectionSpeed = 28;
    for (int i = 0; i < 40; ++i)
        AddHttpSite("site " + std::to_string(i), "GET", "/submit/a" + std::to_string(i));
    int pumps = 0;
    ui.onPump = [&] {
        if (++pumps == 2) program.threadWindow.GetForm().SetChecked(twc::Abort, true);
    };
    RunSubmission(program, program.threadWindow, 40);
    std::string received = server.Log();
    EXPECT_LE(CountOf(received, "/submit/a"), 20);
    std::string submitLog = ReadFileOrEmpty(OnlyFileIn(program.state.LogsDir, ".HTM"));
    EXPECT_LT(CountOf(submitLog, "SUCCESSFUL:<TD>"), 40);
    std::string errorLog = ReadFileOrEmpty(OnlyFileIn(program.state.ErrorsDir, ".HTM"));
    for (int i = 0; i < kSlotCount; ++i) EXPECT_EQ(1, program.transactions[i].Control.KILLVAR.load());
    const std::string stopRow = "<FONT COLOR=#0000FF> Submission Stopped Successfully</FONT>\n";
    EXPECT_NE(std::string::npos, errorLog.find(stopRow + "</TABLE>\n"));
    EXPECT_EQ("IDLE", program.state.RunState);
}

TEST_F(RunSubmissionTest, PauseHoldsCollectionUntilReleased) {
    program.state.Global.ConnectionSpeed = 28;
    for (int i = 0; i < 40; ++i) AddHttpSite("p" + std::to_string(i), "GET", "/submit/p" + std::to_string(i));
    Form& win = program.threadWindow.GetForm();
    int pumps = 0;
    std::string toGoWhenPaused;
    bool changedWhilePaused = false;
    bool pauseFlagSeen = false;
    ui.onPump = [&] {
        ++pumps;
        if (pumps == 2) {
            win.SetChecked(twc::Pause, true);
            toGoWhenPaused = win.Text(twc::ToGo);
        } else if (pumps > 2 && pumps < 400 && win.Checked(twc::Pause)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (win.Text(twc::ToGo) != toGoWhenPaused) changedWhilePaused = true;
            if (program.transactions[0].Control.PAUSE) pauseFlagSeen = true;
        } else if (pumps == 400) {
            win.SetChecked(twc::Pause, false);
        }
    };
    RunSubmission(program, program.threadWindow, 40);
    EXPECT_FALSE(changedWhilePaused);
    EXPECT_TRUE(pauseFlagSeen);
    EXPECT_GE(pumps, 400);
    EXPECT_EQ("   0", win.Text(twc::ToGo));
    EXPECT_EQ(0, program.transactions[0].Control.PAUSE.load());
}

TEST_F(RunSubmissionTest, AbortPressedWhilePausedEndsThePauseAndAborts) {
    program.state.Global.ConnectionSpeed = 28;
    for (int i = 0; i < 40; ++i) AddHttpSite("q" + std::to_string(i), "GET", "/submit/q" + std::to_string(i));
    Form& win = program.threadWindow.GetForm();
    int pumps = 0;
    bool releasedByTest = false;
    ui.onPump = [&] {
        ++pumps;
        if (pumps == 2) win.SetChecked(twc::Pause, true);
        if (pumps == 5) win.SetChecked(twc::Abort, true);
        if (pumps == 3000 && win.Checked(twc::Pause)) {
            win.SetChecked(twc::Pause, false);  // so that a failing test ends
            releasedByTest = true;
        }
    };
    RunSummary summary = RunSubmission(program, program.threadWindow, 40);
    EXPECT_FALSE(releasedByTest) << "the pause went on after ABORT";
    EXPECT_LT(summary.done, 40);
    EXPECT_EQ(summary.done, summary.good + summary.failed);
    std::string errorLog = ReadFileOrEmpty(OnlyFileIn(program.state.ErrorsDir, ".HTM"));
    EXPECT_NE(std::string::npos, errorLog.find("Submission Stopped Successfully</FONT>\n</TABLE>\n"));
    for (int i = 0; i < kSlotCount; ++i) EXPECT_EQ(1, program.transactions[i].Control.KILLVAR.load());
}

// The request goes out whole up to its limits (an URL of 8,192 bytes, a body
// of 1 MB); a larger one fails its site with a clear text and is not sent.
TEST_F(RunSubmissionTest, RequestsAreSentWholeOrFailedWhenTooLarge) {
    struct Case {
        const char* name;
        const char* method;
        std::size_t urlBytes;   // 0: a short URL
        std::size_t bodyBytes;  // 0: the fixture's body
        const char* error;      // nullptr: sent whole and counted good
    } cases[] = {
        {"Long URL", "GET", kMaxRequestUrlBytes, 0, nullptr},
        {"Too Long URL", "GET", kMaxRequestUrlBytes + 1, 0, "Request Too Large: the URL has 8193 bytes"},
        {"Large Body", "POST", 0, kMaxRequestBodyBytes, nullptr},
        {"Too Large Body", "POST", 0, kMaxRequestBodyBytes + 1,
         "Request Too Large: the form data has 1048577 bytes"},
    };
    for (const auto& c : cases) {
        program.sites.Clear();
        for (const std::string& d : {program.state.LogsDir, program.state.ErrorsDir})
            for (auto& e : std::filesystem::directory_iterator(d)) std::filesystem::remove(e.path());
        std::string tag = "t" + std::to_string(&c - cases);
        SiteRecord& site = AddHttpSite(c.name, c.method, "/submit/" + tag);
        if (c.urlBytes) {
            site.RequestUrl += "?v=";
            site.RequestUrl += std::string(c.urlBytes - site.RequestUrl.size() - 3, 'u') + "END";
        }
        if (c.bodyBytes) site.RequestBody = "v=" + std::string(c.bodyBytes - 5, 'b') + "END";
        ASSERT_EQ(c.urlBytes ? c.urlBytes : site.RequestUrl.size(), site.RequestUrl.size());

        RunSummary summary = RunSubmission(program, program.threadWindow, 1);
        std::string received = server.Log();
        std::string errorLog = ReadFileOrEmpty(OnlyFileIn(program.state.ErrorsDir, ".HTM"));
        if (!c.error) {
            EXPECT_EQ(1, summary.good) << c.name << errorLog.substr(0, 2000);
            std::string sent = c.urlBytes ? site.RequestUrl.substr(site.RequestUrl.find("/submit/"))
                                          : site.RequestBody.substr(site.RequestBody.size() - 200);
            EXPECT_NE(std::string::npos, received.find(sent)) << c.name << " was not sent whole";
        } else {
            EXPECT_EQ(1, summary.failed) << c.name;
            EXPECT_NE(std::string::npos, errorLog.find(c.error)) << c.name;
            EXPECT_EQ(std::string::npos, received.find("/submit/" + tag)) << c.name << " was sent";
        }
    }
}

// A name look-up that lasts until released: a wait that a stop request does
// not end (every wait for a server does), so that a worker is left running.
std::atomic<bool> lookupReleased{false};
int LookupUntilReleased(const std::string&, uint32_t& address) {
    for (int i = 0; i < 2500 && !lookupReleased; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    address = htonl(INADDR_LOOPBACK);
    return 0;
}

class LingeringLookup {
public:
    LingeringLookup() {
        lookupReleased = false;
        SetResolveHookForTests(LookupUntilReleased);
    }
    ~LingeringLookup() {
        Release();
        SetResolveHookForTests(nullptr);
    }
    void Release() { lookupReleased = true; }
};

// A mail server that takes connections and never says a word, until closed.
class SilentServer {
public:
    SilentServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 8);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The acceptor keeps its own copy of the socket: Close changes the member.
        acceptor_ = std::thread([this, listening = listener_] {
            for (;;) {
                int fd = accept(listening, nullptr, nullptr);
                if (fd < 0) return;
                std::lock_guard<std::mutex> lock(mutex_);
                clients_.push_back(fd);
            }
        });
    }
    ~SilentServer() { Close(); }
    // Ends every conversation: a waiting client reads the end of the stream.
    void Close() {
        if (listener_ < 0) return;
        // The shutdown ends the acceptor's wait; the socket is closed only after
        // it has gone, so its number cannot be reused under it.
        shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        close(listener_);
        listener_ = -1;
        std::lock_guard<std::mutex> lock(mutex_);
        for (int fd : clients_) close(fd);
        clients_.clear();
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> clients_;
};

class TimeWatchTest : public EngineFixture {
protected:
    explicit TimeWatchTest(Clock& clock = paced, FakeClock& fake = paced.fake)
        : EngineFixture(clock), fakeClock(fake) {}
    static test::PacedClock paced;
    FakeClock& fakeClock;

    void ClearLogs() {
        for (const std::string& d : {program.state.LogsDir, program.state.ErrorsDir})
            for (auto& e : std::filesystem::directory_iterator(d)) std::filesystem::remove(e.path());
    }

    // Each site given up on has its failure row, its error line and its entry
    // in the failure profile, and the counts add up.
    void ExpectGivenUpSitesLogged(const std::vector<std::string>& names, const RunSummary& summary) {
        std::string submitLog = ReadFileOrEmpty(OnlyFileIn(program.state.LogsDir, ".HTM"));
        std::string errorPath = OnlyFileIn(program.state.ErrorsDir, ".HTM");
        std::string errorLog = ReadFileOrEmpty(errorPath);
        std::string profile = ReadFileOrEmpty(OnlyFileIn(program.state.ErrorsDir, ".qv2"));
        for (const auto& name : names) {
            EXPECT_EQ(1, CountOf(submitLog, "#" + name + "\">FAILED:</FONT><TD>" + name + "\r\n")) << name;
            EXPECT_EQ(1,
                      CountOf(errorLog, "<A NAME=\"" + name + "\">" + name + "<TD>Thread Terminated</A>\n"))
                << name << "\n"
                << errorLog;
            EXPECT_EQ(1, CountOf(profile, "\r\n" + name + "\r\n")) << name;
        }
        EXPECT_EQ(summary.total, summary.done);
        EXPECT_EQ(summary.done, summary.good + summary.failed);
        EXPECT_EQ(summary.done, CountOf(submitLog, "<TR><TD>SUCCESSFUL:") + CountOf(submitLog, "\">FAILED:"));
        EXPECT_EQ("   0", program.threadWindow.GetForm().Text(twc::ToGo));
    }

    // Moves the fake time to one second past the start of a minute, so that
    // a test knows which minute its runs fall in.
    void ToStartOfAMinute() {
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(fakeClock.Now().time_since_epoch());
        fakeClock.Advance(std::chrono::seconds(61 - seconds.count() % 60));
    }
};
test::PacedClock TimeWatchTest::paced;

TEST_F(TimeWatchTest, SlowWorkerIsMarkedStoppedAndGivenUpOn) {
    struct Case {
        int htmlLog;
        int lingerAtMinute;  // 0: never marked lingering
        int terminateAtMinute;
    } cases[] = {{0, 0, 2}, {1, 2, 3}};
    for (const auto& c : cases) {
        program.sites.Clear();
        program.state.HtmlLog = c.htmlLog;
        SilentServer silent;
        LingeringLookup lookup;
        program.state.Global.SmtpServer = silent.Address();
        const std::string name = "Silent " + std::to_string(c.htmlLog);
        AddMailSite(name);
        TimePoint start = fakeClock.Now();
        int firstLinger = -1, firstTerminate = -1;
        ui.onPump = [&] {
            auto& control = program.transactions[0].Control;
            int minute = static_cast<int>(
                std::chrono::duration_cast<std::chrono::seconds>(fakeClock.Now() - start).count() / 60);
            if (firstLinger < 0 && control.Status == "Thread Lingering") firstLinger = minute;
            if (firstTerminate < 0 && control.Status == "Thread Terminated") firstTerminate = minute;
        };
        RunSummary summary = RunSubmission(program, program.threadWindow, 1);
        ui.onPump = nullptr;
        TransactionRecord& r = program.transactions[0];
        EXPECT_EQ(c.terminateAtMinute, firstTerminate) << c.htmlLog;
        EXPECT_EQ(c.lingerAtMinute ? c.lingerAtMinute : -1, firstLinger) << c.htmlLog;
        EXPECT_EQ("Thread Terminated", r.ErrorNote);
        EXPECT_EQ(1, r.Control.KILLVAR.load());
        // Given up on: the run is over while the worker still waits for the
        // server, and its site is logged and counted as failed all the same.
        EXPECT_EQ(1, r.Control.WorkerRunning.load());
        EXPECT_EQ(1, summary.failed);
        ExpectGivenUpSitesLogged({name}, summary);
        EXPECT_EQ(name, r.SITE_NAME.str()) << "the record of a running worker is left alone";
        lookup.Release();
        silent.Close();
        for (int i = 0; i < 500 && r.Control.WorkerRunning; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(0, r.Control.WorkerRunning.load());
        ClearLogs();
    }
}

TEST_F(TimeWatchTest, NextRunWaitsForAWorkerLeftRunning) {
    SilentServer silent;
    LingeringLookup lookup;
    program.state.Global.SmtpServer = silent.Address();
    AddMailSite("Silent");
    RunSubmission(program, program.threadWindow, 1);
    ASSERT_EQ(1, program.transactions[0].Control.WorkerRunning.load());
    // The next run must not hand slot 0 to another site while that worker lives.
    AddHttpSite("SE Next", "GET", "/submit/next");
    program.sites[0].Selected = 0;
    bool reusedEarly = false;
    bool closed = false;
    int pumps = 0;
    ui.onPump = [&] {
        if (!closed && program.transactions[0].SITE_NAME == "SE Next") reusedEarly = true;
        if (++pumps == 20) {
            lookup.Release();
            silent.Close();
            closed = true;
        }
    };
    RunSubmission(program, program.threadWindow, 1);
    EXPECT_FALSE(reusedEarly);
    EXPECT_NE(std::string::npos, server.Log().find("/submit/next"));
}

TEST_F(TimeWatchTest, UnattendedRunRecordsErrorsAndDoesNotWaitAtItsEnd) {
    program.state.RunProfile = "DEEP";
    AddHttpSite("Broken", "GET", "/missing/b");
    TimePoint start = fakeClock.Now();
    RunSubmission(program, program.threadWindow, 1);
    EXPECT_EQ(1, program.state.ErrorsFound);
    EXPECT_EQ(OnlyFileIn(program.state.ErrorsDir, ".HTM"), program.state.ErrorLogPath);
    EXPECT_LT(fakeClock.Now() - start, std::chrono::seconds(50));
}

// Two unattended runs in one minute: the second waits for the next minute
// only when the first has taken its log names (same URL), so that each run
// writes logs of its own.
TEST_F(TimeWatchTest, UnattendedRunWaitsForANewMinuteOnlyWhenItsLogNamesAreTaken) {
    program.state.RunProfile = "DEEP";
    struct Case {
        const char* secondUrl;
        bool waits;
    } cases[] = {{"http://www.example-shop.com/index.htm", true},
                 {"http://www.example-shop.com/other.htm", false}};
    for (const auto& c : cases) {
        ClearLogs();
        ToStartOfAMinute();
        program.MainForm().SetText(ctl::Url, "http://www.example-shop.com/index.htm");
        AddHttpSite(std::string("First ") + c.secondUrl, "GET", "/submit/first");
        TimePoint start = fakeClock.Now();
        RunSubmission(program, program.threadWindow, 1);
        TimePoint firstEnd = fakeClock.Now();
        EXPECT_LT(firstEnd - start, std::chrono::seconds(50)) << "no run waits at its end";

        program.MainForm().SetText(ctl::Url, c.secondUrl);
        AddHttpSite(std::string("Second ") + c.secondUrl, "GET", "/submit/second");
        RunSubmission(program, program.threadWindow, 1);
        TimePoint secondEnd = fakeClock.Now();

        std::vector<std::string> stamps;
        for (auto& e : std::filesystem::directory_iterator(program.state.LogsDir))
            if (e.path().extension() == ".HTM") {
                std::string stem = e.path().stem().string();
                stamps.push_back(stem.substr(stem.size() - 8));
            }
        ASSERT_EQ(2u, stamps.size()) << c.secondUrl;
        if (c.waits) {
            EXPECT_NE(stamps[0], stamps[1]) << "the second run wrote into the first run's logs";
            EXPECT_LT(secondEnd - firstEnd, std::chrono::seconds(70));
        } else {
            EXPECT_EQ(stamps[0], stamps[1]);
            EXPECT_LT(secondEnd - firstEnd, std::chrono::seconds(50)) << "runs of other URLs do not wait";
        }
    }
}

// Workers that cannot see their stop request cannot hold the final phase:
// once each has been asked to stop, the run gives up on all of them and logs
// them. A worker held in a name look-up is such a worker until the look-up
// ends, seconds of real time; the fake clock lets the run reach its give-up
// minute long before that.
class GiveUpTest : public TimeWatchTest {
protected:
    GiveUpTest() : TimeWatchTest(racing, racing) {}
    static FakeClock racing;  // a pass of the driver takes no real time
};
FakeClock GiveUpTest::racing;

TEST_F(GiveUpTest, SeveralWorkersThatDoNotStopAreGivenUpOnAndLogged) {
    // Two mail workers held in a name look-up that no stop request ends; it
    // lasts long enough that a loaded machine still gives them up first.
    SilentServer silent;
    LingeringLookup lookup;
    program.state.Global.SmtpServer = silent.Address();
    AddMailSite("Silent A");
    AddMailSite("Silent B");
    bool forcedToEnd = false;
    TimePoint start = fakeClock.Now();
    ui.onPump = [&] {
        if (!forcedToEnd && fakeClock.Now() - start > std::chrono::minutes(8)) {
            lookup.Release();  // ends the workers, so a failing test does not hang
            silent.Close();
            forcedToEnd = true;
        }
    };
    RunSummary summary = RunSubmission(program, program.threadWindow, 2);
    ui.onPump = nullptr;
    EXPECT_FALSE(forcedToEnd) << "the final phase waited for workers that would not stop";
    EXPECT_EQ(2, summary.failed);
    ExpectGivenUpSitesLogged({"Silent A", "Silent B"}, summary);
    lookup.Release();
    silent.Close();
    for (int i = 0; i < 1500 && (program.transactions[0].Control.WorkerRunning ||
                                 program.transactions[1].Control.WorkerRunning);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Closing the program asks a worker that is still running to stop and waits
// only a few seconds for it.
TEST_F(TimeWatchTest, ClosingTheProgramWaitsOnlyBrieflyForAWorkerLeftRunning) {
    SilentServer silent;
    auto other = std::make_unique<Program>(ui, DefaultClock());
    TransactionRecord& r = other->transactions[0];
    ResetHttpPart(r);
    ResetMailPart(r);
    r.SITE_NAME = "Silent";
    r.HTTP_METHOD = "MAILTO";
    r.SMTP_TO = "silent@practice.quorvantix.example";
    r.Settings.SmtpServer = silent.Address();
    r.Settings.clock = &DefaultClock();
    r.Settings.wake = &other->workerWake;
    ASSERT_TRUE(StartSubmissionWorker(r));
    r.Control.Thread.Detach();
    auto closing = std::async(std::launch::async, [&] { other.reset(); });
    bool closedInTime =
        closing.wait_for(std::chrono::seconds(kExitWorkerWaitMs / 1000 + 5)) == std::future_status::ready;
    silent.Close();  // lets the worker end either way
    closing.wait();
    EXPECT_TRUE(closedInTime) << "closing waited for the worker";
}

}  // namespace
}  // namespace qv
