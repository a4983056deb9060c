// IndexNow targets: the key, the request forms, the verdicts of the
// endpoints' answers, the key file, and the key lines of a profile.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "EngineFixture.h"
#include "net/HttpTransaction.h"
#include "sitedb/SiteSelection.h"
#include "submit/CaptureProfile.h"
#include "submit/IndexNow.h"
#include "submit/IndexNowKey.h"
#include "submit/PreSubmissionChecks.h"
#include "submit/ProfileFile.h"
#include "submit/RequestBuilder.h"
#include "submit/RunSubmission.h"

namespace qv {
namespace {

using test::CountOf;
using test::ReadFileOrEmpty;

// Given to the practice server through --indexnow-key and typed into the key field, so that
// endpoint accepts submissions made with it.
constexpr const char* kKey = "practice-key-0123456789abcdef";

// Valid keys are 8 to 128 ASCII letters, digits and dashes. A space, an underscore, a line end,
// non-ASCII bytes or an empty string each fail.
TEST(IndexNowKeyFormat, LettersDigitsAndDashFrom8To128) {
    struct Case {
        std::string key;
        bool valid;
    } cases[] = {
        {"abcdefgh", true},
        {"ABC-def-123", true},
        {std::string(128, 'a'), true},
        {"abcdefg", false},
        {std::string(129, 'a'), false},
        {"abcd efgh", false},
        {"abcd_efgh", false},
        {"abcdefgh\n", false},
        {"caf\xc3\xa9"
         "abcd",
         false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.valid, ValidIndexNowKey(c.key)) << c.key;
}

// Twenty generated keys must each be 32 lowercase hex characters and pass the validity rule, and a
// set of size 20 proves none repeat.
TEST(IndexNowKeyFormat, GeneratedKeysAre32HexCharactersAndDiffer) {
    std::set<std::string> keys;
    for (int i = 0; i < 20; ++i) {
        std::string key = GenerateIndexNowKey();
        ASSERT_EQ(32u, key.size());
        EXPECT_EQ(std::string::npos, key.find_first_not_of("0123456789abcdef")) << key;
        EXPECT_TRUE(ValidIndexNowKey(key));
        keys.insert(key);
    }
    EXPECT_EQ(20u, keys.size());
}

TEST(IndexNowRequest, GetUrlEncodesEachValue) {
    // Each value is percent-encoded as a whole: space becomes %20, ? becomes %3F, = becomes %3D, &
    // becomes %26 and + becomes %2B. The endpoint's own path is left as given.
    EXPECT_EQ(
        "https://api.example/indexnow?url=https%3A%2F%2Fwww.ex.com%2Fa%20b%3Fq%3D1%26r%3D%2B&key=abcdefgh",
        IndexNowGetUrl("https://api.example/indexnow", "https://www.ex.com/a b?q=1&r=+", "abcdefgh", ""));
    // An endpoint that already has a query gets the new parameters joined with &, and keyLocation
    // is added only when a location is given.
    EXPECT_EQ(
        "http://h/in?x=1&url=http%3A%2F%2Fa%2F&key=abcdefgh&keyLocation=http%3A%2F%2Fa%2Fk%2Fabcdefgh.txt",
        IndexNowGetUrl("http://h/in?x=1", "http://a/", "abcdefgh", "http://a/k/abcdefgh.txt"));
}

TEST(IndexNowRequest, KeyFileLocationAndHost) {
    // Without a given location, the key file sits at the site root as key.txt. It keeps the port,
    // lowercases the scheme, and drops the path, query and fragment. A given location is used as
    // is, and a non-HTTP scheme gives an empty URL.
    EXPECT_EQ("https://www.ex.com:8443/abcdefgh.txt",
              IndexNowKeyFileUrl("HTTPS://www.ex.com:8443/shop/index.html?x#y", "abcdefgh", ""));
    EXPECT_EQ("http://ex.com/k.txt", IndexNowKeyFileUrl("http://ex.com/", "abcdefgh", "http://ex.com/k.txt"));
    EXPECT_EQ("", IndexNowKeyFileUrl("ftp://ex.com/", "abcdefgh", ""));
    // UrlHost drops user info and port and lowercases the host; a URL without a // part such as
    // mailto gives an empty host.
    EXPECT_EQ("www.ex.com", UrlHost("https://user@WWW.Ex.com:8443/a"));
    EXPECT_EQ("127.0.0.1", UrlHost("http://127.0.0.1:8642"));
    EXPECT_EQ("", UrlHost("mailto:a@b"));
}

TEST(IndexNowRequest, EveryStatusHasItsVerdict) {
    struct Case {
        int status;
        bool handled, success;
        const char* meaning;
    } cases[] = {
        {200, true, true, "URL submitted"},
        {202, true, true, "key validation pending"},
        {400, true, false, "Bad request"},
        {403, true, false, "Key not valid (key file not found or not matching)"},
        {422, true, false, "URL does not belong to the host or key does not match"},
        {429, true, false, "Too many requests (try again later)"},
        {500, false, false, ""},
        {302, false, false, ""},
    };
    for (const Case& c : cases) {
        IndexNowVerdict v = JudgeIndexNowStatus(c.status);
        EXPECT_EQ(c.handled, v.handled) << c.status;
        EXPECT_EQ(c.success, v.success) << c.status;
        EXPECT_EQ(c.meaning, v.meaning) << c.status;
    }
}

TEST(IndexNowRequest, JsonBodiesHoldTheHostsUrlsTenThousandAtATime) {
    std::vector<std::string> urls;
    // The 25001 URLs of the host are split 10000, 10000 and 5001. The other host's URL is dropped,
    // and the one with a quote is escaped and ends the last body.
    for (int i = 0; i < 25001; ++i) urls.push_back("https://www.ex.com/p" + std::to_string(i));
    urls.push_back("https://other.com/p");
    urls.push_back("https://www.ex.com/q\"uote");
    auto bodies = IndexNowJsonBodies("www.ex.com", "abcdefgh", "https://www.ex.com/k.txt", urls);
    ASSERT_EQ(3u, bodies.size());
    EXPECT_EQ(0u, bodies[0].find("{\"host\":\"www.ex.com\",\"key\":\"abcdefgh\",\"keyLocation\":\"https://"
                                 "www.ex.com/k.txt\",\"urlList\":[\"https://www.ex.com/p0\","));
    EXPECT_EQ(10000, CountOf(bodies[0], "\"https://www.ex.com/p"));
    EXPECT_EQ(10000, CountOf(bodies[1], "\"https://www.ex.com/p"));
    EXPECT_EQ(5001, CountOf(bodies[2], "\"https://www.ex.com/p"));
    EXPECT_NE(std::string::npos, bodies[2].find("\"https://www.ex.com/q\\\"uote\"]}"));
    for (auto& b : bodies) EXPECT_EQ(std::string::npos, b.find("other.com"));
    // A list without any of the host's URLs yields no body at all, rather than one with an empty
    // urlList.
    EXPECT_TRUE(IndexNowJsonBodies("www.ex.com", "abcdefgh", "", {"https://other.com/"}).empty());
    // An empty key location leaves the keyLocation field out of the JSON.
    EXPECT_EQ(std::string::npos,
              IndexNowJsonBodies("a.com", "abcdefgh", "", {"http://a.com/"})[0].find("keyLocation"));
}

TEST(IndexNowRequest, KeyFileMatchesTheKeyWithOrWithoutALineEnd) {
    EXPECT_TRUE(KeyFileMatches("abcdefgh", "abcdefgh"));
    // Only a trailing line end is allowed: a leading space or extra characters fail, and an empty
    // file never matches, even against an empty key.
    EXPECT_TRUE(KeyFileMatches("abcdefgh\r\n", "abcdefgh"));
    EXPECT_FALSE(KeyFileMatches(" abcdefgh", "abcdefgh"));
    EXPECT_FALSE(KeyFileMatches("abcdefgh2", "abcdefgh"));
    EXPECT_FALSE(KeyFileMatches("", ""));
}

// Answers every request with the status its path names ("/status/422").
class StatusServer {
public:
    // Binds loopback port 0 so the system picks a free port, read back with getsockname. If bind
    // or listen fails, no thread starts and port_ stays 0.
    StatusServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 64) != 0) return;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~StatusServer() {
        // The shutdown that follows wakes the accept blocked in Serve so it returns below zero and
        // the thread can be joined; stop_ alone cannot end a blocking accept.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    std::string Url(int status) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/status/" + std::to_string(status);
    }
    int Requests() const { return requests_; }

private:
    void Serve() {
        while (!stop_) {
            // Connections are handled one at a time, and each gets a single answer and is closed.
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string head;
            char buffer[1024];
            // Reads until the blank line that ends the headers. Any body is left unread, and a
            // closed or failed read ends the loop with what arrived.
            while (head.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                head.append(buffer, static_cast<size_t>(n));
            }
            ++requests_;
            size_t at = head.find("/status/");
            // atoi reads the digits right after /status/, so "/status/422 HTTP/1.1" gives 422, and
            // a head without that path is answered 404.
            int status = at == std::string::npos ? 404 : std::atoi(head.c_str() + at + 8);
            // Content-Length 0 with Connection: close lets the client finish at once with an empty
            // body.
            std::string answer = "HTTP/1.1 " + std::to_string(status) + " Scripted\r\nContent-Length: 0\r\n" +
                                 "Connection: close\r\n\r\n";
            ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    // Atomic because Serve counts on its own thread while the test reads Requests on the main
    // thread.
    std::atomic<int> requests_{0};
    std::thread thread_;
};

class IndexNowRunTest : public test::EngineFixture {
protected:
    // The practice server is started with kKey, and the site URL points at its /site/ page, so the
    // key file is looked for on the same server.
    IndexNowRunTest() : EngineFixture(DefaultClock(), 120000, {"--indexnow-key", kKey}) {
        Form& form = program.MainForm();
        form.SetText(ctl::Url, server.Url("/site/"));
        form.SetText(ctl::IndexNowKey, kKey);
    }
    // An endpoint needs only a name, the IndexNow method and its URL; the other fields stay a
    // single space.
    SiteRecord& AddEndpoint(const std::string& name, const std::string& endpoint) {
        auto site = std::make_unique<SiteRecord>();
        site->Fields.fill(" ");
        site->Fields[field::Name] = name;
        site->Fields[field::Method] = kIndexNowMethod;
        site->Fields[field::ActionUrl] = endpoint;
        SiteRecord& ref = *site;
        program.sites.Add(std::move(site));
        return ref;
    }
    RunSummary Run() {
        // The form is captured into the program state first. Each site's request is then built and
        // the site selected, and the run covers every site in the list.
        CaptureProfile(program.state, program.MainForm());
        int n = 0;
        for (auto& s : program.sites) {
            EXPECT_EQ(kRequestBuilt, BuildSiteRequest(program, *s));
            s->Selected = 1;
            ++n;
        }
        return RunSubmission(program, program.threadWindow, n);
    }
    // Every log and error log the runs wrote.
    std::string AllLogs() {
        // Gathers both folders so a verdict is found whichever log it was written to.
        std::string all;
        for (const std::string& folder : {program.state.LogsDir, program.state.ErrorsDir})
            for (auto& e : std::filesystem::directory_iterator(folder))
                all += ReadFileOrEmpty(e.path().string());
        return all;
    }
    StatusServer scripted;
};

TEST_F(IndexNowRunTest, EachEndpointGetsOneGetAndItsVerdict) {
    AddEndpoint("SE IndexNow Practice", server.Url("/indexnow"));
    for (int status : {202, 400, 403, 422, 429, 500})
        AddEndpoint("SE IndexNow " + std::to_string(status), scripted.Url(status));
    // Seven endpoints: the practice one and 202 succeed and the other five fail. The scripted
    // server must see exactly six requests, one for each of its endpoints.
    RunSummary summary = Run();
    EXPECT_EQ(7, summary.done);
    EXPECT_EQ(2, summary.good);
    EXPECT_EQ(5, summary.failed);
    EXPECT_EQ(6, scripted.Requests());

    std::string received = server.Log();
    // The GET carries the percent-encoded site URL, then the key, with no keyLocation since none
    // is set.
    std::string expectedQuery =
        "GET /indexnow?url=" + PercentEncodeComponent(server.Url("/site/")) + "&key=" + kKey;
    EXPECT_NE(std::string::npos, received.find(expectedQuery)) << received;
    // The key file is fetched from the root of the site's host and named after the key.
    EXPECT_NE(std::string::npos, received.find("GET /" + std::string(kKey) + ".txt"))
        << "the key file is fetched";

    std::string submitLog = ReadFileOrEmpty(summary.submitLog);
    EXPECT_NE(std::string::npos, submitLog.find("SUCCESSFUL:<TD>SE IndexNow Practice")) << submitLog;
    EXPECT_NE(std::string::npos, submitLog.find("SUCCESSFUL:<TD>SE IndexNow 202<TD>key validation pending"));
    std::string errors = AllLogs();
    // 500 has no meaning of its own, so it is logged under the general HTTP status text.
    for (const char* meaning : {"[Bad request]", "[Key not valid (key file not found or not matching)]",
                                "[URL does not belong to the host or key does not match]",
                                "[Too many requests (try again later)]", "[HTTP Status Exception]"})
        EXPECT_NE(std::string::npos, errors.find(meaning)) << meaning;
}

TEST_F(IndexNowRunTest, ThePracticeEndpointRefusesAnUnknownKeyAndAnotherHost) {
    // A key with no file on the server fails, and the log shows its key file was looked for.
    program.MainForm().SetText(ctl::IndexNowKey, "not-uploaded-key");
    AddEndpoint("SE IndexNow Practice", server.Url("/indexnow"));
    EXPECT_EQ(1, Run().failed);
    EXPECT_NE(std::string::npos, server.Log().find("GET /not-uploaded-key.txt"));

    program.MainForm().SetText(ctl::IndexNowKey, kKey);
    // A key location on another host than the site is refused as not belonging to the host.
    program.MainForm().SetText(ctl::IndexNowKeyLocation,
                               "http://elsewhere.example/" + std::string(kKey) + ".txt");
    for (auto& s : program.sites) s->Failed = 0;
    RunSummary second = Run();
    EXPECT_EQ(1, second.failed);
    EXPECT_NE(std::string::npos, AllLogs().find("[URL does not belong to the host or key does not match]"));
}

TEST_F(IndexNowRunTest, KeyFileCheckSaysWhetherTheKeyIsLive) {
    // With no location, the file is looked for at the host's root, so a page under /site/ still
    // finds it, and the text names the URL checked.
    KeyFileCheck live = CheckIndexNowKeyFile(server.Url("/site/index.html"), kKey, "", "");
    EXPECT_TRUE(live.live) << live.text;
    EXPECT_EQ("The key file at " + server.Url("/") + kKey + ".txt is live: it holds the key.", live.text);

    // A missing file reports the status the site gave.
    KeyFileCheck missing = CheckIndexNowKeyFile(server.Url("/site/"), "abcdefgh12", "", "");
    EXPECT_FALSE(missing.live);
    EXPECT_NE(std::string::npos, missing.text.find("is not live: the site answered with status 404."))
        << missing.text;

    // A location pointing at a page that lacks the key is reported as not holding it.
    KeyFileCheck other = CheckIndexNowKeyFile(server.Url("/"), kKey, server.Url("/site/index.html"), "");
    EXPECT_FALSE(other.live);
    EXPECT_NE(std::string::npos, other.text.find("does not hold the key")) << other.text;

    // A bare host name without a scheme is never live.
    EXPECT_FALSE(CheckIndexNowKeyFile("www.example.com", kKey, "", "").live);
}

TEST_F(IndexNowRunTest, PracticeEndpointAnswersTheJsonFormAndItsRate) {
    // Posts a body straight through RunHttpTransaction and returns the HTTP status, outside any
    // submission run.
    auto post = [&](const std::string& body) {
        auto r = std::make_unique<TransactionRecord>();
        // Reset first so the record starts from the codes and empty fields a reset gives before
        // the request fields are set.
        ResetHttpPart(*r);
        r->HTTP_URL = server.Url("/indexnow");
        r->HTTP_METHOD = "POST";
        r->HTTP_POSTDATA = body;
        r->HTTP_HEADERS = "Content-Type: application/json; charset=utf-8\r\n";
        RunHttpTransaction(*r, "", program.clock);
        return static_cast<int>(r->HTTP_HTTP_RC);
    };
    std::vector<std::string> pages = {server.Url("/site/"), server.Url("/site/about.html")};
    EXPECT_EQ(200, post(IndexNowJsonBodies("127.0.0.1", kKey, "", pages)[0]));
    // A key the server does not know gives 422, as does a host that does not match the URLs; a
    // cut-off body gives 400.
    EXPECT_EQ(422, post(IndexNowJsonBodies("127.0.0.1", "bad key!", "", pages)[0]));
    EXPECT_EQ(422, post("{\"host\":\"localhost\",\"key\":\"" + std::string(kKey) + "\",\"urlList\":[\"" +
                        pages[0] + "\"]}"));
    EXPECT_EQ(400, post("{\"host\":"));

    // With --indexnow-rate 1, the first GET passes and the one straight after is refused with 429.
    test::PracticeServer limited(1000, {"--indexnow-key", kKey, "--indexnow-rate", "1"});
    ASSERT_TRUE(limited.Running());
    auto get = [&](int expected) {
        auto r = std::make_unique<TransactionRecord>();
        ResetHttpPart(*r);
        r->HTTP_URL = IndexNowGetUrl(limited.Url("/indexnow"), limited.Url("/site/"), kKey, "");
        r->HTTP_METHOD = "GET";
        RunHttpTransaction(*r, "", program.clock);
        EXPECT_EQ(expected, static_cast<int>(r->HTTP_HTTP_RC));
    };
    get(200);
    get(429);
}

TEST_F(IndexNowRunTest, ChecksRefuseAnIndexNowTargetWithoutAValidKey) {
    AddEndpoint("SE IndexNow Practice", server.Url("/indexnow"));
    RefreshSiteList(program);
    Form& form = program.MainForm();
    // Filling these keeps the other checks from failing, so the only message left is the key one.
    for (int id :
         {ctl::Keywords[0], ctl::LastName, ctl::FirstName, ctl::EMail, ctl::Title, ctl::Company, ctl::Phone})
        form.SetText(id, "x");
    ListBox& available = form.List(ctl::AvailableSites);
    available.SetSelected(available.FindExact("SE IndexNow Practice"), true);
    AddSelectedSites(program);
    form.SetText(ctl::IndexNowKey, "short");
    // The short key makes the checks return 0 and show the key message.
    EXPECT_EQ(0, RunPreSubmissionChecks(program));
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ(kIndexNowKeyCheckMessage, ui.messages[0].text);

    form.SetText(ctl::IndexNowKey, kKey);
    // With a valid key, the queued No answers the question the checks ask, and they return 1.
    ui.QueueAnswer(MessageAnswer::No);
    EXPECT_EQ(1, RunPreSubmissionChecks(program));
}

TEST_F(IndexNowRunTest, SaveKeyFileWritesTheKeyAlone) {
    // The file holds just the key with no line end, and the save dialog suggests the key plus .txt
    // as the name.
    ui.QueueFile(dir.File("key.txt"));
    OnSaveIndexNowKeyFile(program);
    EXPECT_EQ(kKey, ReadFileOrEmpty(dir.File("key.txt")));
    ASSERT_EQ(1u, ui.fileRequests.size());
    EXPECT_EQ(std::string(kKey) + ".txt", ui.fileRequests[0].initialName);

    program.MainForm().SetText(ctl::IndexNowKey, "bad key");
    OnSaveIndexNowKeyFile(program);
    // An invalid key stops before the file dialog and shows the key rule instead.
    EXPECT_EQ(1u, ui.fileRequests.size()) << "no file dialog for an invalid key";
    EXPECT_EQ(kIndexNowKeyRule, ui.messages.back().text);

    program.MainForm().SetText(ctl::IndexNowKey, "");
    // Generating fills an empty key field with a valid key.
    OnGenerateIndexNowKey(program);
    EXPECT_TRUE(ValidIndexNowKey(program.MainForm().Text(ctl::IndexNowKey)));
}

TEST_F(IndexNowRunTest, ProfilesCarryTheKeyAfterTheirEndAndOldOnesLoadUnchanged) {
    AddEndpoint("SE IndexNow Practice", server.Url("/indexnow"));
    RefreshSiteList(program);
    Form& form = program.MainForm();
    form.SetText(ctl::Title, "Shop");
    program.sites.Find("SE IndexNow Practice")->Selected = 1;

    form.SetText(ctl::IndexNowKey, "");
    ui.QueueFile(dir.File("old.qv2"));
    // Given NULL, SaveProfile takes its file name from the queued file dialog; this first file is
    // saved with no key.
    SaveProfile(program, "NULL");
    form.SetText(ctl::IndexNowKey, kKey);
    form.SetText(ctl::IndexNowKeyLocation, "http://127.0.0.1/k.txt");
    program.sites.Find("SE IndexNow Practice")->Selected = 1;
    ui.QueueFile(dir.File("new.qv2"));
    SaveProfile(program, "NULL");

    std::string old = ReadFileOrEmpty(dir.File("old.qv2"));
    std::string fresh = ReadFileOrEmpty(dir.File("new.qv2"));
    // The file with a key must be the keyless file plus two CRLF lines after DATAEND, one for the
    // key and one for its location.
    EXPECT_EQ(old + "INDEXNOW-KEY:" + kKey + "\r\nINDEXNOW-KEYLOCATION:http://127.0.0.1/k.txt\r\n", fresh)
        << "everything up to DATAEND is what a keyless profile holds";
    EXPECT_TRUE(old.ends_with("DATAEND\r\n"));

    program.state.RunProfile = dir.File("old.qv2");
    // Loading the keyless file leaves both key fields empty while the title and the chosen site
    // come back.
    ASSERT_EQ(1, LoadProfile(program));
    EXPECT_EQ("", form.Text(ctl::IndexNowKey));
    EXPECT_EQ("", form.Text(ctl::IndexNowKeyLocation));
    EXPECT_EQ("Shop", form.Text(ctl::Title));
    EXPECT_EQ(1, form.List(ctl::ChosenSites).Count());

    program.state.RunProfile = dir.File("new.qv2");
    ASSERT_EQ(1, LoadProfile(program));
    // The newer file restores both key fields along with the same chosen site.
    EXPECT_EQ(kKey, form.Text(ctl::IndexNowKey));
    EXPECT_EQ("http://127.0.0.1/k.txt", form.Text(ctl::IndexNowKeyLocation));
    EXPECT_EQ(1, form.List(ctl::ChosenSites).Count());
}

}  // namespace
}  // namespace qv
