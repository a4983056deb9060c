// The practice server as the end-to-end tests and new users meet it: the
// built program started on free ports, talked to with the program's own
// clients, and stopped by SIGTERM.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "PracticeServer.h"
#include "net/HttpTransaction.h"
#include "net/MailJob.h"
#include "net/SmtpConnection.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "state/TransactionRecord.h"

namespace qv {
namespace {

// Each test gets its own practice server through server_, built before SetUp runs. SetUp stops the
// test at once if that server is not running, printing its output, and keeps the HTTP and SMTP
// ports it reports for Fetch and for the mail test.
class PracticeServerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Running()) << server_.Output();
        httpPort_ = static_cast<uint16_t>(server_.HttpPort());
        smtpPort_ = static_cast<uint16_t>(server_.SmtpPort());
    }

    std::unique_ptr<TransactionRecord> Fetch(const std::string& path, const std::string& method = "GET",
                                             const std::string& body = "", int32_t timeoutMs = 3000) {
        auto r = std::make_unique<TransactionRecord>();
        ResetHttpPart(*r);
        r->HTTP_URL = "http://127.0.0.1:" + std::to_string(httpPort_) + path;
        r->HTTP_METHOD = method;
        r->HTTP_POSTDATA = body;
        r->HTTP_READPAGE = 1;
        r->HTTP_TIMEOUT_SEC = timeoutMs / 1000;
        r->HTTP_TIMEOUT_MSEC = timeoutMs % 1000;
        RunHttpTransaction(*r, "", clock_);
        return r;
    }
    std::string Log() { return server_.Log(); }
    std::string Out() { return server_.Output(); }

    test::PracticeServer server_{2000};
    uint16_t httpPort_ = 0, smtpPort_ = 0;
    SystemClock clock_;
};

// One pass over the targets: a form, a form submission, a POST that is redirected, two 404 cases
// and a search whose query holds markup. The raw request log and the one-line summaries in the
// server output are then checked for what was sent.
TEST_F(PracticeServerTest, ServesTheTargetsAndRecordsEachRequest) {
    auto form = Fetch("/form/search-alpha");
    EXPECT_EQ(200u, form->HTTP_HTTP_RC);
    EXPECT_NE(std::string::npos, form->HTTP_PAGE.view().find("Submit your site to search-alpha"));

    auto post = Fetch("/submit/search-alpha?via=form", "POST", "url=http%3A%2F%2Fexample.com&title=Mine");
    EXPECT_EQ(200u, post->HTTP_HTTP_RC);
    EXPECT_NE(std::string::npos,
              post->HTTP_PAGE.view().find("Thank you! Your site was submitted to search-alpha."));

    // The output checked below shows the POST answered 302 and a GET to /submit/search-moved
    // answered 200. So the client follows the redirect with a GET and reports only the final 200,
    // with an empty message.
    auto moved = Fetch("/moved/search-moved", "POST", "a=1");
    EXPECT_EQ(200u, moved->HTTP_HTTP_RC);
    EXPECT_EQ("", moved->HTTP_MESSAGE.str());
    EXPECT_NE(std::string::npos, moved->HTTP_PAGE.view().find("submitted to search-moved."));

    auto missing = Fetch("/missing/dir-missing");
    EXPECT_EQ(404u, missing->HTTP_HTTP_RC);

    // A target name holding an encoded space is refused with 404, the same as an unknown path.
    auto bad = Fetch("/submit/no%20such");
    EXPECT_EQ(404u, bad->HTTP_HTTP_RC);

    auto search = Fetch("/search?q=%3Cb%3Echeap+flights");
    EXPECT_EQ(200u, search->HTTP_HTTP_RC);
    // The query comes back decoded, with %3C%3E turned to <b> and + to a space, then escaped as
    // HTML entities inside quotes.
    EXPECT_NE(std::string::npos, search->HTTP_PAGE.view().find("\"&lt;b&gt;cheap flights\""));

    std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("POST /submit/search-alpha?via=form HTTP/1.1\n")) << log;
    // The log writes each request's body on the line after its headers and closes the entry with a
    // "==== end" line.
    EXPECT_NE(std::string::npos, log.find("\nurl=http%3A%2F%2Fexample.com&title=Mine\n==== end\n")) << log;
    EXPECT_NE(std::string::npos, log.find(std::string("User-Agent: ") + kAgentName)) << log;
    std::string out = Out();
    EXPECT_NE(std::string::npos, out.find("HTTP POST /submit/search-alpha?via=form -> 200\n")) << out;
    EXPECT_NE(std::string::npos, out.find("HTTP POST /moved/search-moved -> 302\n")) << out;
    EXPECT_NE(std::string::npos, out.find("HTTP GET /submit/search-moved -> 200\n")) << out;
    EXPECT_NE(std::string::npos, out.find("HTTP GET /missing/dir-missing -> 404\n")) << out;
}

// /site/ is the home page. Each of the six pages must start with its own title and contain all six
// titles, and an unknown page gives 404.
TEST_F(PracticeServerTest, TheSiteHasLinkedPagesWithTitles) {
    auto home = Fetch("/site/");
    EXPECT_EQ(200u, home->HTTP_HTTP_RC);
    EXPECT_NE(std::string::npos, home->HTTP_PAGE.view().find("Practice Site - Home"));
    const std::pair<const char*, const char*> pages[] = {
        {"index", "Practice Site - Home"},        {"about", "Practice Site - About Us"},
        {"products", "Practice Site - Products"}, {"services", "Practice Site - Services"},
        {"news", "Practice Site - News"},         {"contact", "Practice Site - Contact"}};
    for (const auto& [page, title] : pages) {
        auto r = Fetch(std::string("/site/") + page + ".html");
        EXPECT_EQ(200u, r->HTTP_HTTP_RC) << page;
        // The title comes first in the text; every page lists all six.
        EXPECT_TRUE(r->HTTP_PAGE.view().starts_with(title)) << page;
        for (const auto& [other, otherTitle] : pages)
            EXPECT_NE(std::string::npos, r->HTTP_PAGE.view().find(otherTitle)) << page << " -> " << other;
    }
    EXPECT_EQ(404u, Fetch("/site/nothing.html")->HTTP_HTTP_RC);
}

// The slow fetch runs on a thread with a 500 ms bound and gets 100 ms to reach the server. A quick
// request must then finish within 400 ms, which fails if the server holds it behind the slow one.
TEST_F(PracticeServerTest, ASlowTargetHoldsUpNoOtherRequest) {
    std::unique_ptr<TransactionRecord> slow;
    std::thread waiting([&] { slow = Fetch("/slow/search-slow", "GET", "", 500); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto start = std::chrono::steady_clock::now();
    auto quick = Fetch("/submit/quick");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(200u, quick->HTTP_HTTP_RC);
    // The thread writes slow, so it is joined before slow is read.
    waiting.join();
    // The slow fetch is expected to end with 12002 in HTTP_HTTP_RC instead of an HTTP status.
    EXPECT_EQ(12002u, slow->HTTP_HTTP_RC);
}

// One message goes through the one-shot sender and another through a connection object. The
// server's log and output are then searched for each envelope and body.
TEST_F(PracticeServerTest, TheSinkRecordsEnvelopeAndData) {
    std::string body = "Log line\n.\n.dotted\n";
    MailJob job;
    ResetMailJob(job);
    job.Server = "127.0.0.1:" + std::to_string(smtpPort_);
    job.From = "me@example.com";
    job.To = "support@quorvantix.example";
    job.Subject = "Error log";
    job.Body = body.c_str();
    SendMailOnce(job);
    EXPECT_EQ(1, job.Sent) << job.Result.str();

    CSmtpConnection connection("127.0.0.1", smtpPort_);
    ASSERT_TRUE(connection.Connect()) << connection.Error;
    CSmtpMessage m;
    m.From = "me@example.com";
    m.Subject = "Site Submission Request";
    m.Body = "url=http://example.com\r\n";
    m.AddRecipient("new-arrivals@practice.quorvantix.example");
    EXPECT_TRUE(connection.SendMail(m)) << connection.Error;
    EXPECT_TRUE(connection.Disconnect()) << connection.Error;

    std::string log = Log();
    // The one-shot sender writes "MAIL FROM:<...>" with no space. Its body appears in the log as
    // given, with the lone-dot line and the dotted line intact.
    EXPECT_NE(std::string::npos,
              log.find("MAIL FROM:<me@example.com>\nRCPT TO:<support@quorvantix.example>\nDATA\n"
                       "From: me@example.com\nSubject: Error log\n\nLog line\n.\n.dotted\n\n\n==== end\n"))
        << log;
    // The connection class spells the envelope differently, "MAIL From: <...>" with spaces, so
    // both forms are looked for.
    EXPECT_NE(std::string::npos,
              log.find("MAIL From: <me@example.com>\nRCPT TO: <new-arrivals@practice.quorvantix.example>\n"))
        << log;
    EXPECT_NE(std::string::npos, log.find("X-Mailer: <Velmor Mail>\n\nurl=http://example.com\n")) << log;
    std::string out = Out();
    EXPECT_NE(std::string::npos,
              out.find("SMTP mail from <me@example.com> to new-arrivals@practice.quorvantix.example"))
        << out;
}

// A fetch with a 5 s bound is left waiting on the slow target while the server is stopped.
// Terminate, given 3000, must return 0 in under 1500 ms, so shutdown does not wait for the pending
// request. The output must then end with "Stopped".
TEST_F(PracticeServerTest, StopsCleanlyOnSigtermWhileARequestWaits) {
    std::thread waiting([&] { Fetch("/slow/search-slow", "GET", "", 5000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, server_.Terminate(3000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    waiting.join();
    EXPECT_TRUE(Out().ends_with("Stopped\n")) << Out();
}

}  // namespace
}  // namespace qv
