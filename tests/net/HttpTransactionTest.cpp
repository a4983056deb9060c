/*
 * Drives RunHttpTransaction through TransactionRecord fields against local test servers. Each
 * record is reset and filled in as the driver would leave it, then run. Afterwards its result
 * fields, the requests the server saw and the trace file THREAD.WRI are compared with
 * expectations. The fixture passes a FakeClock, so back-off sleeps are counted instead of waited
 * out. BuildRequestHeaders and RemoveMarkup are also checked on their own, and a last test runs
 * one transaction per slot on worker threads at the same time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "TempDir.h"
#include "TestServer.h"
#include "net/HttpTransaction.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "state/TransactionRecord.h"

namespace qv {
namespace {

using test::HttpResponse;
using test::HttpTestServer;
using test::ReceivedRequest;

// A record as the driver leaves it: reset, then the request filled in.
std::unique_ptr<TransactionRecord> MakeRecord(const std::string& url, const std::string& method = "GET") {
    auto record = std::make_unique<TransactionRecord>();
    ResetHttpPart(*record);
    record->HTTP_URL = url;
    record->HTTP_METHOD = method;
    return record;
}

std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

class HttpTransactionTest : public testing::Test {
protected:
    // Uses the fixture's FakeClock, so tests can read SleepCalls and TotalSleptMs afterwards.
    // Tests that check the trace pass a TempDir path as logsDir.
    void Run(TransactionRecord& record, const std::string& logsDir = "") {
        RunHttpTransaction(record, logsDir, clock);
    }
    FakeClock clock;
};

TEST_F(HttpTransactionTest, MethodsOtherThanExactGetAndPostSendNothing) {
    HttpTestServer server([](const ReceivedRequest&) { return HttpResponse(200); });
    // Method matching is exact and case-sensitive: lowercase names, HEAD and an empty method are
    // all refused.
    for (const char* method : {"post", "HEAD", "get", ""}) {
        auto record = MakeRecord(server.Url("/x"), method);
        record->HTTP_HTTP_STATUS = "before";
        Run(*record);
        EXPECT_EQ("Invalid Protocol Type", record->HTTP_MESSAGE.str()) << method;
        EXPECT_EQ(0, record->HTTP_RC) << method;
        // The refusal leaves HTTP_RC at 0 and HTTP_HTTP_STATUS untouched. HTTP_HOST is already
        // filled, so the URL is split before the method is checked.
        EXPECT_EQ("before", record->HTTP_HTTP_STATUS.str()) << method;
        EXPECT_EQ("127.0.0.1", record->HTTP_HOST.str()) << method;
    }
    // Gives the server time to count any connection before accepted() is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0, server.accepted());
}

TEST_F(HttpTransactionTest, OnlyHttpAndHttpsUrlsAreFetched) {
    for (const char* url :
         {"127.0.0.1/index.html", "ftp://127.0.0.1/x", "http://", "https://", "", "//127.0.0.1/"}) {
        auto record = MakeRecord(url);
        Run(*record);
        EXPECT_EQ("Error: can only use URLs beginning with http://", record->HTTP_MESSAGE.str()) << url;
        EXPECT_EQ(0, record->HTTP_RC) << url;
        // This failure sets HTTP_HTTP_RC to 1 and a status carrying an exception text, but leaves
        // the host empty.
        EXPECT_EQ(1u, record->HTTP_HTTP_RC) << url;
        EXPECT_TRUE(record->HTTP_HTTP_STATUS.view().starts_with("Status Code is 1, Exception is ")) << url;
        EXPECT_TRUE(record->HTTP_HOST.empty()) << url;
    }
}

TEST_F(HttpTransactionTest, GetAndPostGoOutWithTheHeaderBlock) {
    HttpTestServer server([](const ReceivedRequest&) { return HttpResponse(200, "", "<p>ok</p>"); });
    auto get = MakeRecord(server.Url("/form/a?x=1&y=%41"));
    get->HTTP_HEADERS = "Pragma: no-cache\r\nReferer: http://127.0.0.1/form\r\nPragma: second\r\n";
    Run(*get);
    auto post = MakeRecord(server.Url("/submit/a"), "POST");
    post->HTTP_HEADERS = "Content-type: application/x-www-form-urlencoded\r\n";
    post->HTTP_POSTDATA = "name=Qu+ux&url=http%3A%2F%2Fexample.com";
    Run(*post);

    for (auto* record : {get.get(), post.get()}) {
        EXPECT_EQ(1, record->HTTP_RC);
        EXPECT_EQ(200u, record->HTTP_HTTP_RC);
        EXPECT_EQ("", record->HTTP_MESSAGE.str());
        EXPECT_EQ("Status Code is 200", record->HTTP_HTTP_STATUS.str());
        EXPECT_TRUE(record->HTTP_PAGE.empty());  // not asked to read it
    }
    std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    const ReceivedRequest& g = requests[0];
    EXPECT_EQ("GET", g.method);
    EXPECT_EQ("/form/a?x=1&y=%41", g.target);
    EXPECT_EQ(std::string(kAgentName), g.headers.at("user-agent"));
    EXPECT_EQ(std::string(kAcceptList), g.headers.at("accept"));
    // The Host header on the wire carries the port, unlike the Host line stored back in the
    // record.
    EXPECT_EQ("127.0.0.1:" + std::to_string(server.port()), g.headers.at("host"));
    EXPECT_EQ("no-cache", g.headers.at("pragma"));  // the first line of a name wins
    EXPECT_EQ(1u, g.headers.count("pragma"));
    EXPECT_EQ("http://127.0.0.1/form", g.headers.at("referer"));
    // The record's "User Agent" line, with a space, never goes out; the wire carries user-agent
    // instead.
    EXPECT_EQ(std::string::npos, g.headerText.find("User Agent"));
    EXPECT_FALSE(g.Has("content-length"));

    const ReceivedRequest& p = requests[1];
    EXPECT_EQ("POST", p.method);
    EXPECT_EQ("/submit/a", p.target);
    EXPECT_EQ("name=Qu+ux&url=http%3A%2F%2Fexample.com", p.body);
    EXPECT_EQ("application/x-www-form-urlencoded", p.headers.at("content-type"));
    EXPECT_EQ(std::string(kAgentName), p.headers.at("user-agent"));
    // Neither Content-Length on the GET nor Expect on the POST is added.
    EXPECT_FALSE(p.Has("expect"));

    // The record keeps the whole block, "User Agent" line included.
    EXPECT_EQ(std::string("Accept: ") + kAcceptList + "\r\nUser Agent: " + kAgentName +
                  "\r\nHost: 127.0.0.1\r\nContent-type: application/x-www-form-urlencoded\r\n\r\n",
              post->HTTP_HEADERS.str());
}

TEST_F(HttpTransactionTest, BytesThatCannotStandInARequestTargetAreEncoded) {
    HttpTestServer server([](const ReceivedRequest&) { return HttpResponse(200); });
    // The URL carries a space, raw 0xE9 bytes, a plus sign, an existing %20 escape and dot
    // segments.
    auto record = MakeRecord(server.Url("/search?q=two words&x=\xE9t\xE9&y=a+b%20c/../d"));
    Run(*record);
    ASSERT_EQ(1u, server.Requests().size());
    // Only the space and the high bytes are escaped; "+", "%20" and "/../" pass through unchanged.
    EXPECT_EQ("/search?q=two%20words&x=%E9t%E9&y=a+b%20c/../d", server.Requests()[0].target);
}

TEST_F(HttpTransactionTest, EmptyExtraLinesEndTheBlockWithAnEmptyLine) {
    BoundedText<1024> field;
    // With an empty field, the block is the three fixed lines and the closing empty line, and the
    // field is overwritten with that block.
    std::string block = BuildRequestHeaders("www.example.com", field);
    EXPECT_EQ(std::string("Accept: ") + kAcceptList + "\r\nUser Agent: " + kAgentName +
                  "\r\nHost: www.example.com\r\n\r\n",
              block);
    EXPECT_EQ(block, field.str());
}

TEST_F(HttpTransactionTest, ABlockTooLongForItsFieldKeepsWholeLinesOnly) {
    BoundedText<1024> field;
    // The Referer line is 720 bytes and X-Long is 310. Together with the fixed lines, that is too
    // much for a 1024-byte field.
    field = "Referer: http://a/" + Repeat('r', 700) + "\r\nX-Long: " + Repeat('x', 300) + "\r\n";
    std::string block = BuildRequestHeaders("host", field);
    // The block stays at most 1023 bytes and ends right after the Referer line: X-Long is dropped
    // whole, not cut.
    EXPECT_LE(block.size(), 1023u);
    EXPECT_TRUE(block.ends_with(Repeat('r', 700) + "\r\n"));
    EXPECT_EQ(std::string::npos, block.find("X-Long"));
}

TEST_F(HttpTransactionTest, StatusesUpTo304SucceedWithoutAMessage) {
    for (int status : {200, 204, 304}) {
        HttpTestServer server([status](const ReceivedRequest&) {
            // The 204 and 304 replies are built by hand with no body.
            return status == 200 ? HttpResponse(200, "", "body")
                                 : "HTTP/1.1 " + std::to_string(status) + " X\r\n\r\n";
        });
        auto record = MakeRecord(server.Url("/"));
        record->HTTP_RC = 0;  // shows that the transaction sets it
        // A stale message must be cleared on success.
        record->HTTP_MESSAGE = "stale";
        Run(*record);
        EXPECT_EQ(1, record->HTTP_RC) << status;
        EXPECT_EQ(static_cast<uint32_t>(status), record->HTTP_HTTP_RC);
        EXPECT_EQ("", record->HTTP_MESSAGE.str());
        EXPECT_EQ("Status Code is " + std::to_string(status), record->HTTP_HTTP_STATUS.str());
    }
}

TEST_F(HttpTransactionTest, StatusAbove304IsReportedAndItsBodyIsNotRead) {
    HttpTestServer server([](const ReceivedRequest&) { return HttpResponse(404, "", "<h1>Not here</h1>"); });
    test::TempDir logs;
    auto record = MakeRecord(server.Url("/missing/a"));
    record->HTTP_READPAGE = 1;
    record->HTTP_RC = 7;  // left as the caller set it
    Run(*record, logs.path());
    // HTTP_RC stays at the caller's 7, and the status text carries an exception part.
    EXPECT_EQ("Wanring: Page NOT modified", record->HTTP_MESSAGE.str());
    EXPECT_EQ(404u, record->HTTP_HTTP_RC);
    EXPECT_EQ(7, record->HTTP_RC);
    EXPECT_TRUE(record->HTTP_HTTP_STATUS.view().starts_with("Status Code is 404, Exception is "));
    // Although HTTP_READPAGE is set, no page is read for a 404.
    EXPECT_TRUE(record->HTTP_PAGE.empty());
    // The header block was traced, the page was not.
    EXPECT_EQ(record->HTTP_HEADERS.str(), test::ReadFileOrEmpty(logs.File("THREAD.WRI")));
}

TEST_F(HttpTransactionTest, TheBodyIsReadOnlyWhenAsked) {
    // The server announces a body it never sends: a transaction that does not
    // read the body must not wait for it.
    test::TestServer server([](test::TestConnection& c) {
        ReceivedRequest request;
        if (!test::ReadHttpRequest(c, request)) return;
        // Content-Length says 100, but only 4 bytes come before a 5 s pause.
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart");
        c.Pause(5000);
    });
    auto record = MakeRecord(server.Url("/"));
    record->HTTP_TIMEOUT_SEC = 3;
    auto start = std::chrono::steady_clock::now();
    Run(*record);
    // Finishing under 2 s with a 3 s time-out shows the transaction never waited on the body.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(1, record->HTTP_RC);
    EXPECT_EQ(200u, record->HTTP_HTTP_RC);
    EXPECT_EQ("Status Code is 200", record->HTTP_HTTP_STATUS.str());
    EXPECT_TRUE(record->HTTP_PAGE.empty());
}

// Time-out fields, the time-out they give and the back-off between the two
// connect attempts (measured on the fake clock against a refused port).
struct TimeoutCase {
    // The record's time-out fields before the run.
    int32_t sec, msec;
    // HTTP_TIMEOUT_SEC after the run; a 0,0 pair is replaced by 5.
    int32_t secAfter;
    // The single sleep between the two connect attempts, measured on the fake clock.
    int64_t backoffMs;
};

TEST_F(HttpTransactionTest, TimeOutPairsGiveTheBackOffBetweenConnectAttempts) {
    // Each back-off is a third of the time-out in milliseconds, rounded down: 5000 gives 1666, 500
    // gives 166 and 2000 gives 666. The 0,500 pair keeps its 0 seconds.
    const TimeoutCase cases[] = {{0, 0, 5, 1666}, {0, 500, 0, 166}, {2, 0, 2, 666}};
    for (const TimeoutCase& c : cases) {
        FakeClock fake;
        auto record = MakeRecord("http://127.0.0.1:" + std::to_string(test::RefusedPort()) + "/");
        record->HTTP_TIMEOUT_SEC = c.sec;
        record->HTTP_TIMEOUT_MSEC = c.msec;
        record->HTTP_HTTP_STATUS = "before";
        RunHttpTransaction(*record, "", fake);
        EXPECT_EQ(c.secAfter, record->HTTP_TIMEOUT_SEC);
        EXPECT_EQ(c.backoffMs, fake.TotalSleptMs()) << c.sec << "," << c.msec;
        // One sleep means two connect attempts before 12029 is reported.
        EXPECT_EQ(1, fake.SleepCalls());
        EXPECT_EQ(12029u, record->HTTP_HTTP_RC);
        EXPECT_TRUE(record->HTTP_MESSAGE.view().starts_with("Error: (12029) ")) << record->HTTP_MESSAGE.str();
        EXPECT_EQ(1, record->HTTP_RC);
        // The connect failure leaves HTTP_HTTP_STATUS as it was, while HTTP_RC is 1.
        EXPECT_EQ("before", record->HTTP_HTTP_STATUS.str());
    }
}

TEST_F(HttpTransactionTest, ASilentServerTimesOutAfterT) {
    test::TestServer server([](test::TestConnection& c) {
        c.ReadUntil("\r\n\r\n");
        c.Pause(5000);
    });
    auto record = MakeRecord(server.Url("/slow/a"));
    // With seconds at 0, the 300 ms field alone sets the wait.
    record->HTTP_TIMEOUT_MSEC = 300;
    auto start = std::chrono::steady_clock::now();
    Run(*record);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(12002u, record->HTTP_HTTP_RC);
    EXPECT_TRUE(record->HTTP_MESSAGE.view().starts_with("Error: (12002) ")) << record->HTTP_MESSAGE.str();
    // The wait lasts about 300 ms: not under 290 ms and not past 1.5 s.
    EXPECT_GE(took, std::chrono::milliseconds(290));
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    EXPECT_EQ(1, server.accepted());  // a connected request is not tried again
}

TEST_F(HttpTransactionTest, AStalledBodyTimesOutKeepingWhatWasRead) {
    test::TestServer server([](test::TestConnection& c) {
        c.ReadUntil("\r\n\r\n");
        // 1000 bytes are promised; only a marked-up first line and a partial "second" arrive.
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<b>first</b> line\r\nsecond");
        c.Pause(5000);
    });
    auto record = MakeRecord(server.Url("/"));
    record->HTTP_TIMEOUT_MSEC = 300;
    record->HTTP_READPAGE = 1;
    Run(*record);
    EXPECT_EQ(12002u, record->HTTP_HTTP_RC);
    EXPECT_EQ(1, record->HTTP_RC);
    EXPECT_EQ("Status Code is 200", record->HTTP_HTTP_STATUS.str());
    // Markup and the carriage return are gone, and the unfinished "second" is not kept. The status
    // is still 200 and HTTP_RC is 1, even though the body timed out.
    EXPECT_EQ("first line\n", record->HTTP_PAGE.str());
}

TEST_F(HttpTransactionTest, AnUnresolvableHostIsALibraryError) {
    auto record = MakeRecord("http://no-such-host.invalid/");
    Run(*record);
    EXPECT_EQ(12007u, record->HTTP_HTTP_RC);
    EXPECT_TRUE(record->HTTP_MESSAGE.view().starts_with("Error: (12007) ")) << record->HTTP_MESSAGE.str();
    // HTTP_HOST is set from the URL before the lookup fails.
    EXPECT_EQ("no-such-host.invalid", record->HTTP_HOST.str());
}

TEST_F(HttpTransactionTest, A302ToAnotherHostIsFollowedOnce) {
    HttpTestServer target(
        [](const ReceivedRequest&) { return HttpResponse(200, "", "<title>T</title>landed"); });
    std::string location = "http://localhost:" + std::to_string(target.port()) + "/landing?from=a";
    HttpTestServer first([&](const ReceivedRequest&) {
        // Content-Location is ignored; only Location is followed.
        return HttpResponse(302, "Content-Location: http://wrong/\r\nLocation: " + location + "\r\n",
                            "moved");
    });
    auto record = MakeRecord(first.Url("/moved/a"));
    record->HTTP_READPAGE = 1;
    Run(*record);
    EXPECT_EQ(200u, record->HTTP_HTTP_RC);
    EXPECT_EQ(1, record->HTTP_RC);
    EXPECT_EQ("", record->HTTP_MESSAGE.str());
    EXPECT_EQ("Status Code is 200", record->HTTP_HTTP_STATUS.str());
    // HTTP_HOST keeps the first URL's host, not the redirect's localhost.
    EXPECT_EQ("127.0.0.1", record->HTTP_HOST.str());
    // The title text and the body sit on one line with no break, giving "Tlanded".
    EXPECT_EQ("Tlanded", record->HTTP_PAGE.str());
    ASSERT_EQ(1u, target.Requests().size());
    EXPECT_EQ("/landing?from=a", target.Requests()[0].target);
    // The second request's Host header names localhost and the target's port.
    EXPECT_EQ("localhost:" + std::to_string(target.port()), target.Requests()[0].headers.at("host"));
}

TEST_F(HttpTransactionTest, APostAnswered303IsAskedAgainAsAGetWithoutBody) {
    HttpTestServer target([](const ReceivedRequest&) { return HttpResponse(200, "", "thanks"); });
    HttpTestServer first([&](const ReceivedRequest&) {
        // A 303 with a Location header and no body.
        return HttpResponse(303, "Location: " + target.Url("/done") + "\r\n");
    });
    auto record = MakeRecord(first.Url("/submit/a"), "POST");
    record->HTTP_POSTDATA = "a=1&b=2";
    record->HTTP_HEADERS = "Content-type: application/x-www-form-urlencoded\r\n";
    Run(*record);
    EXPECT_EQ(200u, record->HTTP_HTTP_RC);
    ASSERT_EQ(1u, first.Requests().size());
    EXPECT_EQ("POST", first.Requests()[0].method);
    EXPECT_EQ("a=1&b=2", first.Requests()[0].body);
    ASSERT_EQ(1u, target.Requests().size());
    const ReceivedRequest second = target.Requests()[0];
    EXPECT_EQ("GET", second.method);
    EXPECT_EQ("", second.body);
    // The follow-up is a GET without a body or Content-Length, yet the caller's Content-type line
    // is still sent.
    EXPECT_FALSE(second.Has("content-length"));
    EXPECT_EQ("application/x-www-form-urlencoded", second.headers.at("content-type"));
}

TEST_F(HttpTransactionTest, ALocationInAnyLetterCaseOrRelativeIsResolvedAsABrowserWould) {
    // Each header line and the target the server must see once it is resolved against
    // /shop/forms/moved. Name case and spaces around the value do not matter. "../done/c" goes up
    // one level, "d" replaces the last segment and "?page=2" keeps the path. "//" keeps only the
    // scheme, and dot segments are removed with the space escaped.
    struct Case {
        const char* headerLine;
        const char* asked;  // what the server is asked after the redirect
    } cases[] = {
        {"location: /done/a?x=1\r\n", "/done/a?x=1"},
        {"LOCATION:/done/b\r\n", "/done/b"},
        {"Location:   ../done/c  \r\n", "/shop/done/c"},
        {"Location: d\r\n", "/shop/forms/d"},
        {"Location: ?page=2\r\n", "/shop/forms/moved?page=2"},
        {"Location: //127.0.0.1:{port}/done/e\r\n", "/done/e"},
        {"Location: /a/./b/../done f\r\n", "/a/done%20f"},
    };
    for (const Case& c : cases) {
        std::string line = c.headerLine;
        // line is captured by reference because the port is written into it only after the server
        // exists. The handler reads it later, at request time.
        HttpTestServer server([&](const ReceivedRequest& request) {
            // Only the first request gets the redirect, so the ?page=2 case does not loop back.
            if (request.target.starts_with("/shop/forms/moved") &&
                request.target.find("page") == std::string::npos)
                return HttpResponse(302, line);
            return HttpResponse(200, "", "arrived");
        });
        std::size_t at = line.find("{port}");
        if (at != std::string::npos) line.replace(at, 6, std::to_string(server.port()));
        auto record = MakeRecord(server.Url("/shop/forms/moved"));
        record->HTTP_READPAGE = 1;
        Run(*record);
        EXPECT_EQ(200u, record->HTTP_HTTP_RC) << c.headerLine << record->HTTP_MESSAGE.str();
        EXPECT_EQ("", record->HTTP_MESSAGE.str()) << c.headerLine;
        EXPECT_EQ("arrived", record->HTTP_PAGE.str()) << c.headerLine;
        auto requests = server.Requests();
        // Exactly two requests: the original and the one redirect.
        ASSERT_EQ(2u, requests.size()) << c.headerLine;
        EXPECT_EQ(c.asked, requests[1].target) << c.headerLine;
    }
}

// One redirect that must not end at a page: the first status and header line, what the target
// answers, and the expected message and HTTP_HTTP_RC.
struct RedirectCase {
    const char* name;
    int status;
    std::string locationLine;  // may refer to "{target}"
    int secondStatus;          // what the redirect's target answers
    std::string message;
    uint32_t httpRc;
};

TEST_F(HttpTransactionTest, RedirectsThatCannotBeFollowed) {
    // A second redirect, or a 404 or even a 204 after a redirect, is reported as an error with the
    // later status. A missing, empty or non-HTTP Location keeps the first status.
    const RedirectCase cases[] = {
        {"no location", 302, "Content-Location: {target}/x\r\n", 200,
         "Error: Site redirects with no new location", 302},
        {"empty location", 302, "Location: \r\n", 200, "Warning: the redirected URL could not be parsed.",
         302},
        {"ftp", 301, "Location: ftp://127.0.0.1/file\r\n", 200,
         "Warning: the redirected URL does not reference a HTTP resource.", 301},
        {"mailto", 302, "Location: mailto:someone@example.com\r\n", 200,
         "Warning: the redirected URL does not reference a HTTP resource.", 302},
        {"second redirect", 301, "Location: {target}/x\r\n", 302, "Error: Got status code 302", 302},
        {"redirect to 404", 302, "Location: {target}/x\r\n", 404, "Error: Got status code 404", 404},
        {"redirect to 204", 302, "Location: {target}/x\r\n", 204, "Error: Got status code 204", 204},
    };
    for (const RedirectCase& c : cases) {
        int second = c.secondStatus;
        HttpTestServer target([second](const ReceivedRequest&) {
            // When the target answers 302, its Location only makes the reply a redirect; the
            // expected message shows it is not followed.
            return HttpResponse(second, second == 302 ? "Location: http://127.0.0.1:1/\r\n" : "");
        });
        std::string line = c.locationLine;
        std::size_t at = line.find("{target}");
        if (at != std::string::npos) line.replace(at, 8, "http://127.0.0.1:" + std::to_string(target.port()));
        int status = c.status;
        // Captures line and status by reference; both live until the end of this loop pass.
        HttpTestServer first([&](const ReceivedRequest&) { return HttpResponse(status, line); });
        auto record = MakeRecord(first.Url("/moved/a"));
        Run(*record);
        EXPECT_EQ(c.message, record->HTTP_MESSAGE.str()) << c.name;
        EXPECT_EQ(c.httpRc, record->HTTP_HTTP_RC) << c.name;
        EXPECT_EQ(1, record->HTTP_RC) << c.name;
        EXPECT_TRUE(record->HTTP_HTTP_STATUS.view().starts_with("Status Code is " + std::to_string(c.httpRc) +
                                                                ", Exception is "))
            << c.name << ": " << record->HTTP_HTTP_STATUS.str();
    }
}

TEST_F(HttpTransactionTest, ARedirectToARefusedPortTriesThreeTimes) {
    std::string location = "http://127.0.0.1:" + std::to_string(test::RefusedPort()) + "/";
    HttpTestServer first(
        [&](const ReceivedRequest&) { return HttpResponse(302, "Location: " + location + "\r\n"); });
    auto record = MakeRecord(first.Url("/moved/a"));
    // With 3 s the back-off is 1000 ms. The two sleeps mean three connects to the refused port
    // after the redirect.
    record->HTTP_TIMEOUT_SEC = 3;
    Run(*record);
    EXPECT_EQ(12029u, record->HTTP_HTTP_RC);
    EXPECT_EQ(2, clock.SleepCalls());
    EXPECT_EQ(2000, clock.TotalSleptMs());
    EXPECT_EQ(1, record->HTTP_RC);
}

TEST_F(HttpTransactionTest, TheBodyComesInPiecesWithoutMarkupAndIsTraced) {
    // A 3,000-byte line whose tag runs from the first piece into the third;
    // a ">" outside a tag stays; carriage returns go.
    std::string longLine =
        Repeat('a', 1000) + "<span class=\"" + Repeat('x', 1500) + "\">" + Repeat('b', 485);
    // 1000 letters, 13 bytes of `<span class="`, 1500 letters, 2 bytes of `">` and 485 letters
    // make 3000 bytes.
    ASSERT_EQ(3000u, longLine.size());
    std::string body = "<html><head><title>Hello</title></head>\r\n" + longLine + "\r\n1 > 0 <br\r\n>end\r\n";
    HttpTestServer server([&](const ReceivedRequest&) { return HttpResponse(200, "", body); });
    test::TempDir logs;
    auto record = MakeRecord(server.Url("/site/"));
    record->HTTP_READPAGE = 1;
    Run(*record, logs.path());
    // The unclosed `<br` runs across its line break, so that break is dropped with the tag and
    // "end" joins "1 > 0 ".
    std::string expected = "Hello\n" + Repeat('a', 1000) + Repeat('b', 485) + "\n1 > 0 end\n";
    EXPECT_EQ(expected, record->HTTP_PAGE.str());
    // The trace holds the header block followed by the page text.
    EXPECT_EQ(record->HTTP_HEADERS.str() + expected, test::ReadFileOrEmpty(logs.File("THREAD.WRI")));
}

TEST_F(HttpTransactionTest, APageTooLongForItsFieldKeepsTheWholePiecesBefore) {
    // 48,000 bytes of short lines, then one line of 3,000: its first piece
    // still fits (49,022 bytes), its second does not.
    std::string body;
    // 48 lines of 999 letters plus a newline make 48,000 bytes.
    for (int i = 0; i < 48; ++i) body += Repeat('p', 999) + "\n";
    body += Repeat('q', 3000) + "\n";
    HttpTestServer server([&](const ReceivedRequest&) { return HttpResponse(200, "", body); });
    test::TempDir logs;
    auto record = MakeRecord(server.Url("/big"));
    record->HTTP_READPAGE = 1;
    Run(*record, logs.path());
    EXPECT_EQ("Error: Out of Memory when retreiving page text from " + server.Url("/big"),
              record->HTTP_MESSAGE.str());
    // 48,000 bytes plus a first piece of 1022 letters is 49,022. The next piece would overflow, so
    // it is dropped whole and the error is set.
    EXPECT_EQ(49022u, record->HTTP_PAGE.size());
    EXPECT_TRUE(record->HTTP_PAGE.view().ends_with("\n" + Repeat('q', 1022)));
    EXPECT_EQ(200u, record->HTTP_HTTP_RC);
    EXPECT_EQ(1, record->HTTP_RC);
    EXPECT_TRUE(record->HTTP_HTTP_STATUS.view().starts_with("Status Code is 200, Exception is "));
    // Only the header block reached the trace.
    EXPECT_EQ(record->HTTP_HEADERS.str(), test::ReadFileOrEmpty(logs.File("THREAD.WRI")));
}

TEST_F(HttpTransactionTest, PagesAppendToWhatTheFieldHolds) {
    HttpTestServer server([](const ReceivedRequest&) { return HttpResponse(200, "", "more"); });
    auto record = MakeRecord(server.Url("/"));
    record->HTTP_READPAGE = 1;
    // Existing text stays in front of the new page.
    record->HTTP_PAGE = "kept ";
    Run(*record);
    EXPECT_EQ("kept more", record->HTTP_PAGE.str());
}

// Passed through StartThread's void pointer; done lets the test confirm that the worker finished.
struct WorkerArgument {
    TransactionRecord* record;
    Clock* clock;
    std::atomic<int> done{0};
};

// Thread entry point: runs one transaction on the record and clock it was given, then sets done.
void RunOnWorker(void* argument) {
    auto* w = static_cast<WorkerArgument*>(argument);
    RunHttpTransaction(*w->record, "", *w->clock);
    w->done = 1;
}

// Thirty workers at once, each on a thread with the stack a submission
// worker asks for.
TEST_F(HttpTransactionTest, ThirtyTransactionsRunAtOnceOnWorkerThreads) {
    HttpTestServer server(
        [](const ReceivedRequest& r) { return HttpResponse(200, "", "<i>page</i> " + r.target); });
    // Transactions is allocated on the heap and holds the kSlotCount records indexed below.
    auto records = std::make_unique<Transactions>();
    SystemClock real;
    std::vector<std::unique_ptr<WorkerArgument>> arguments;
    std::vector<ThreadHandle> threads;
    for (int i = 0; i < kSlotCount; ++i) {
        TransactionRecord& r = (*records)[i];
        ResetHttpPart(r);
        r.HTTP_URL = server.Url("/submit/t" + std::to_string(i));
        // Odd slots POST and even slots GET, each to its own path so pages can be matched to
        // slots.
        r.HTTP_METHOD = i % 2 ? "POST" : "GET";
        r.HTTP_POSTDATA = "n=" + std::to_string(i);
        r.HTTP_READPAGE = 1;
        arguments.push_back(std::make_unique<WorkerArgument>());
        arguments.back()->record = &r;
        arguments.back()->clock = &real;
        // Each argument lives in its own unique_ptr, so its address stays valid while the vector
        // grows.
        threads.push_back(StartThread(100000, RunOnWorker, arguments.back().get()));
        ASSERT_TRUE(threads.back().Valid());
    }
    for (ThreadHandle& t : threads) t.Join();
    for (int i = 0; i < kSlotCount; ++i) {
        EXPECT_EQ(1, arguments[static_cast<std::size_t>(i)]->done.load());
        EXPECT_EQ(200u, (*records)[i].HTTP_HTTP_RC) << i;
        // The markup goes, leaving "page " and the target the server echoed.
        EXPECT_EQ("page /submit/t" + std::to_string(i), (*records)[i].HTTP_PAGE.str());
    }
    // The server saw one request per slot, none repeated.
    EXPECT_EQ(static_cast<std::size_t>(kSlotCount), server.Requests().size());
}

// RemoveMarkup edits the piece in place and carries inTag over to the next call.
TEST(RemoveMarkup, KeepsTheInTagStateAcrossPieces) {
    struct Case {
        const char* in;
        bool inTagBefore;
        const char* out;
        bool inTagAfter;
    };
    // "x<a <b> y" shows that a second "<" inside a tag does not nest: the first ">" ends the tag.
    // An empty piece leaves the state unchanged.
    const Case cases[] = {
        {"plain", false, "plain", false},
        {"a<b>c", false, "ac", false},
        {"a > b", false, "a > b", false},
        {"x<a <b> y", false, "x y", false},
        {"<open", false, "", true},
        {"still in>out", true, "out", false},
        {"", true, "", true},
    };
    for (const Case& c : cases) {
        std::string piece = c.in;
        bool inTag = c.inTagBefore;
        RemoveMarkup(piece, inTag);
        EXPECT_EQ(c.out, piece) << c.in;
        EXPECT_EQ(c.inTagAfter, inTag) << c.in;
    }
}

}  // namespace
}  // namespace qv
