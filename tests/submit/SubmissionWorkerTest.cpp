/*
 * Tests SubmissionWorker against the fixture's practice server and against StatusServer, which
 * returns whatever status a test asks for. Run fills transaction slot 0 and calls the worker on
 * the test thread, so the success, error, return code and page fields are final when it returns.
 * The stop tests instead start the worker on its own thread, wait until it clears Control.Status,
 * and then set KILLVAR.
 */
#include <chrono>
#include <thread>

#include "EngineFixture.h"
#include "StatusServer.h"
#include "submit/SubmissionWorker.h"

namespace qv {
namespace {

using test::EngineFixture;

class SubmissionWorkerTest : public EngineFixture {
protected:
    // Slow targets answer after 1.5 s, inside the 5 s form-page time-out.
    SubmissionWorkerTest() : EngineFixture(DefaultClock(), 1500) {}

    // Fills slot 0 the way the run driver does and runs the worker on this thread.
    TransactionRecord& Run(const std::string& method, const std::string& url,
                           const std::string& formUrl = "") {
        // Only slot 0 is used; both parts are reset each time so a loop's earlier verdict cannot
        // carry over.
        TransactionRecord& r = program.transactions[0];
        ResetHttpPart(r);
        ResetMailPart(r);
        // Result starts at 1 so that failing cases can show the worker sets it to 0.
        r.Control.Result = 1;
        r.SITE_NAME = "Target";
        r.HTTP_METHOD = method;
        r.HTTP_URL = url;
        r.HTTP_FORMURL = formUrl;
        r.Settings.LogsDir = program.state.LogsDir;
        r.Settings.HtmlLog = htmlLog;
        r.Settings.EMail = "owner@example.com";
        // mailServer lets a test aim the mail at an address with no server; left empty, the
        // fixture's server is used.
        r.Settings.SmtpServer = mailServer.empty() ? server.SmtpServer() : mailServer;
        r.Settings.SupportMailAddress = "support@quorvantix.example";
        r.Settings.SiteLog = 1;
        // rfind at position 0 is a prefix test, so any method beginning with "MAILTO" gets the
        // mail fields.
        if (method.rfind("MAILTO", 0) == 0) {
            r.SMTP_TO = "listings@practice.quorvantix.example";
            r.SMTP_SUBJECT = kSubmissionSubject;
            r.SMTP_BODY = "Title=My Site\r\n";
        }
        SubmissionWorker(&r);
        return r;
    }
    int htmlLog = 0;
    std::string mailServer;
};

// The method check is case-sensitive: "get" and "PUT" both fail as having no data format, not as
// HTTP errors.
TEST_F(SubmissionWorkerTest, HttpVerdicts) {
    struct Case {
        const char* method;
        std::string path;
        int success;
        const char* error;
    } cases[] = {
        {"GET", "/submit/a?x=1", 1, ""},
        {"POST", "/submit/b", 1, ""},
        {"GET", "/moved/c", 1, ""},
        {"GET", "/missing/d", 0, "HTTP Status Exception"},
        {"get", "/submit/e", 0, "No Site Data Format Type"},
        {"PUT", "/submit/f", 0, "No Site Data Format Type"},
    };
    for (const auto& c : cases) {
        TransactionRecord& r = Run(c.method, server.Url(c.path));
        EXPECT_EQ(c.success, r.Control.Success.load()) << c.path;
        EXPECT_EQ(1, r.Control.Finished.load());
        EXPECT_EQ(c.error, r.HTTP_ERROR.str()) << c.path;
        EXPECT_EQ("", r.HTTP_PAGE.str()) << "the page is read only for HTML dumps";
        if (!c.success) {
            EXPECT_EQ(0, r.Control.Result.load());
        }
    }
    EXPECT_EQ(0, program.transactions[0].SMTP_RC);  // the method failure marks both parts
}

// 399 is the last success and 400 the first failure; the status itself lands in HTTP_HTTP_RC
// either way.
TEST_F(SubmissionWorkerTest, EveryStatusFrom400OnIsAFailure) {
    struct Case {
        int status;
        int success;
    } cases[] = {{200, 1}, {399, 1}, {400, 0}, {401, 0}, {500, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        test::StatusServer target(c.status);
        TransactionRecord& r = Run("GET", target.Url("/submit/s"));
        EXPECT_EQ(static_cast<uint32_t>(c.status), r.HTTP_HTTP_RC);
        EXPECT_EQ(c.success, r.Control.Success.load());
        EXPECT_EQ(c.success ? "" : "HTTP Status Exception", r.HTTP_ERROR.str());
    }
}

// Nothing is expected to listen on loopback port 1, and the failure is still recorded as a code of
// 400 or more.
TEST_F(SubmissionWorkerTest, UnreachableTargetFails) {
    TransactionRecord& r = Run("GET", "http://127.0.0.1:1/submit/x");
    EXPECT_EQ(0, r.Control.Success.load());
    EXPECT_GE(r.HTTP_HTTP_RC, 400u);
}

// A 404 on the form page is recorded as an error with the URL in brackets, yet the submission is
// still sent and the verdict is success.
TEST_F(SubmissionWorkerTest, FormPageFailureIsNotedButTheSubmissionGoesOn) {
    std::string form = server.Url("/missing/form");
    TransactionRecord& r = Run("POST", server.Url("/submit/z"), form);
    EXPECT_EQ(1, r.Control.Success.load());
    EXPECT_EQ("FORM URL Exception: [" + form + "]", r.HTTP_ERROR.str());
    EXPECT_NE(std::string::npos, server.Log().find("/submit/z"));
}

TEST_F(SubmissionWorkerTest, StopRequestBeforeSendingFails) {
    TransactionRecord& r = program.transactions[0];
    ResetHttpPart(r);
    r.HTTP_METHOD = "GET";
    r.HTTP_URL = server.Url("/submit/never");
    // A stop that comes while the form page is fetched: the fetch ends at
    // once, and the worker stops before sending.
    r.HTTP_FORMURL = server.Url("/slow/form");
    r.Settings.LogsDir = program.state.LogsDir;
    r.Control.Status.Set("Connecting...");
    auto worker = StartThread(kWorkerStackBytes, SubmissionWorker, &r);
    // The worker empties the status as it starts; then it waits for the form page.
    while (!(r.Control.Status == "")) std::this_thread::yield();
    // The pause lets the worker get into the 1.5 s form-page fetch, so the stop lands mid-fetch.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    r.Control.KILLVAR = 1;
    worker.Join();
    EXPECT_EQ("Process Stopped", r.HTTP_ERROR.str());
    EXPECT_EQ(0, r.Control.Success.load());
    EXPECT_EQ(std::string::npos, server.Log().find("/submit/never"));
}

TEST_F(SubmissionWorkerTest, AStopRequestEndsTheSubmissionItselfWithinASecond) {
    TransactionRecord& r = program.transactions[0];
    ResetHttpPart(r);
    r.HTTP_METHOD = "GET";
    r.HTTP_URL = server.Url("/slow/submission");  // answers after 1.5 s
    r.Settings.LogsDir = program.state.LogsDir;
    r.Control.Status.Set("Connecting...");
    auto worker = StartThread(kWorkerStackBytes, SubmissionWorker, &r);
    while (!(r.Control.Status == "")) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto stopped = std::chrono::steady_clock::now();
    r.Control.KILLVAR = 1;
    worker.Join();
    // The slow answer is due 1.5 s after the request, so ending within 1 s of the stop shows the
    // wait was cut short.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(1000));
    EXPECT_EQ("Process Stopped", r.HTTP_ERROR.str());
    EXPECT_EQ(0, r.Control.Success.load());
}

// KILLVAR set once before the loop survives both part resets; each method reports the stop in its
// own error field, and neither reaches the server.
TEST_F(SubmissionWorkerTest, StopRequestedBeforeTheWorkerRunsIsKept) {
    TransactionRecord& r = program.transactions[0];
    r.Control.KILLVAR = 1;
    for (const char* method : {"GET", "MAILTO"}) {
        ResetHttpPart(r);
        ResetMailPart(r);
        r.HTTP_METHOD = method;
        r.HTTP_URL = server.Url("/submit/stopped");
        r.Settings.LogsDir = program.state.LogsDir;
        SubmissionWorker(&r);
        EXPECT_EQ(0, r.Control.Success.load()) << method;
        EXPECT_EQ("Process Stopped", std::string(method) == "GET" ? r.HTTP_ERROR.str() : r.SMTP_ERROR.str());
    }
    EXPECT_EQ(std::string::npos, server.Log().find("stopped"));
}

TEST_F(SubmissionWorkerTest, HtmlDumpsReadThePage) {
    htmlLog = 1;
    TransactionRecord& r = Run("GET", server.Url("/submit/page"));
    EXPECT_NE(std::string::npos, r.HTTP_PAGE.str().find("Thank you"));
}

// Both the listing address and the support copy must appear in the mail server's log.
TEST_F(SubmissionWorkerTest, MailIsSentAndCopiedToSupport) {
    TransactionRecord& r = Run("MAILTO", "");
    EXPECT_EQ(1, r.Control.Success.load());
    std::string log = server.Log();
    EXPECT_NE(std::string::npos, log.find("listings@practice.quorvantix.example"));
    EXPECT_NE(std::string::npos, log.find("support@quorvantix.example"));
}

// Port 1 is expected to refuse the connection, so the mail fails with SMTP_RC 0 and a non-empty
// error.
TEST_F(SubmissionWorkerTest, MailToAServerThatIsNotThereFails) {
    mailServer = "127.0.0.1:1";
    TransactionRecord& r = Run("MAILTO", "");
    EXPECT_EQ(0, r.Control.Success.load());
    EXPECT_EQ(0, r.SMTP_RC);
    EXPECT_FALSE(r.SMTP_ERROR.empty());
}

}  // namespace
}  // namespace qv
