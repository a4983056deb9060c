// The clients against real servers from Debian packages: nginx for pages,
// aiosmtpd for mail. Each test starts its server on a free port of
// 127.0.0.1 in a directory of its own and stops it at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "ChildProcess.h"
#include "TempDir.h"
#include "TestServer.h"
#include "net/ClientSocket.h"
#include "net/HttpTransaction.h"
#include "net/MailJob.h"
#include "net/SmtpConnection.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "state/TransactionRecord.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Replaces every occurrence, resuming the search just past the inserted text so it is never
// rescanned. For example, "aa" with "a" replaced by "aa" gives "aaaa": first at 0, then at 2, then
// nothing from 4.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// When this module exists, the config loads it and /post echoes the request body; otherwise /post
// answers a fixed "posted".
constexpr const char* kEchoModule = "/usr/lib/nginx/modules/ngx_http_echo_module.so";

class NginxTest : public testing::Test {
protected:
    void SetUp() override {
        std::string nginx = test::FindProgram({"/usr/sbin/nginx", "nginx"});
        if (nginx.empty()) GTEST_SKIP() << "nginx is not installed (scripts/setup installs nginx-light)";
        // echo_ picks both the load_module line and the /post handler, and PostsAForm compares the
        // echoed body only when it is true.
        echo_ = fs::exists(kEchoModule);
        std::string conf;
        ASSERT_TRUE(ReadWholeFile(std::string(QV_SOURCE_DIR) + "/tests/net/fixtures/nginx.conf.in", conf));
        fs::create_directories(dir_.File("www"));
        ASSERT_TRUE(WriteWholeFile(dir_.File("www/index.html"),
                                   "<html><head><title>Practice page</title></head>\n"
                                   "<body><h1>Hello</h1> from <b>nginx</b></body></html>\n"));
        // @DIR@, @LOAD_ECHO@ and @POST_BODY@ are filled once. @PORT@ is filled per attempt into a
        // fresh nginx.conf, since each attempt takes a new port.
        conf = ReplaceAll(conf, "@DIR@", dir_.path());
        conf = ReplaceAll(conf, "@LOAD_ECHO@", echo_ ? std::string("load_module ") + kEchoModule + ";" : "");
        conf = ReplaceAll(
            conf, "@POST_BODY@",
            echo_ ? "echo_read_request_body; echo \"posted: $request_body\";" : "return 200 \"posted\";");
        // The free port is chosen here and handed to nginx; another program
        // may take it in between, so a failed start is tried again.
        for (int attempt = 0; attempt < 3 && !port_; ++attempt) {
            // RefusedPort gives a port with nothing listening at that moment, used here as the
            // free port for nginx.
            uint16_t port = test::RefusedPort();
            ASSERT_TRUE(
                WriteWholeFile(dir_.File("nginx.conf"), ReplaceAll(conf, "@PORT@", std::to_string(port))));
            ASSERT_TRUE(nginx_.Start(
                {nginx, "-p", dir_.path(), "-c", dir_.File("nginx.conf"), "-e", dir_.File("error.log")},
                dir_.File("nginx.out")));
            // A start counts only if the port accepts within 5 s and nginx is still running.
            // Otherwise nginx is stopped before the next attempt, so no earlier instance is left
            // behind.
            if (test::WaitForPort(port, 5000) && nginx_.Running())
                port_ = port;
            else
                nginx_.Stop();
        }
        // port_ is still 0 after three failed attempts; the message then carries nginx's error log
        // and captured output.
        ASSERT_NE(0, port_) << "nginx did not start: " << test::ReadFileOrEmpty(dir_.File("error.log"))
                            << test::ReadFileOrEmpty(dir_.File("nginx.out"));
    }
    void TearDown() override { nginx_.Stop(); }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // dir_ is passed as the second argument, and GetsAPageWithoutMarkup later finds THREAD.WRI
    // inside it.
    void Run(TransactionRecord& r) { RunHttpTransaction(r, dir_.path(), clock_); }

    // Builds a GET-or-given-method record for a path on this nginx with page reading on; callers
    // set headers or a body before Run.
    std::unique_ptr<TransactionRecord> Record(const std::string& path, const std::string& method = "GET") {
        auto r = std::make_unique<TransactionRecord>();
        ResetHttpPart(*r);
        r->HTTP_URL = Url(path);
        r->HTTP_METHOD = method;
        r->HTTP_READPAGE = 1;
        return r;
    }

    test::TempDir dir_;
    test::ChildProcess nginx_;
    uint16_t port_ = 0;
    bool echo_ = false;
    SystemClock clock_;
};

TEST_F(NginxTest, GetsAPageWithoutMarkup) {
    auto r = Record("/index.html");
    Run(*r);
    EXPECT_EQ(200u, r->HTTP_HTTP_RC);
    EXPECT_EQ(1, r->HTTP_RC);
    EXPECT_EQ("Status Code is 200", r->HTTP_HTTP_STATUS.str());
    // Markup is dropped and the title and body text come out as separate lines.
    EXPECT_EQ("Practice page\nHello from nginx\n", r->HTTP_PAGE.str());
    EXPECT_NE(std::string::npos, test::ReadFileOrEmpty(dir_.File("THREAD.WRI")).find("Hello from nginx"));
}

TEST_F(NginxTest, PostsAForm) {
    auto r = Record("/post", "POST");
    // Extra headers are one CRLF-separated string.
    r->HTTP_HEADERS = "Pragma: no-cache\r\nContent-type: application/x-www-form-urlencoded\r\n";
    r->HTTP_POSTDATA = "name=Quorvantix&url=http%3A%2F%2Fexample.com";
    Run(*r);
    EXPECT_EQ(200u, r->HTTP_HTTP_RC);
    EXPECT_EQ(1, r->HTTP_RC);
    if (echo_) {
        EXPECT_EQ("posted: name=Quorvantix&url=http%3A%2F%2Fexample.com\n", r->HTTP_PAGE.str());
    }
    // nginx writes its access line once the request is finished.
    std::string log;
    // Polls up to 200 times at 10 ms, so it waits about 2 s for the access line before checking.
    for (int i = 0; i < 200 && log.find("POST /post") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log = test::ReadFileOrEmpty(dir_.File("access.log"));
    }
    EXPECT_NE(std::string::npos, log.find("\"POST /post HTTP/1.1\" 200")) << log;
    // The client's agent name must reach nginx in the request.
    EXPECT_NE(std::string::npos, log.find(kAgentName)) << log;
}

// nginx's redirect from /moved is followed to the same page, with an empty message. A missing page
// gives 404, a warning in HTTP_MESSAGE and an empty page.
TEST_F(NginxTest, FollowsARedirectAndReportsAMissingPage) {
    auto moved = Record("/moved");
    Run(*moved);
    EXPECT_EQ(200u, moved->HTTP_HTTP_RC);
    EXPECT_EQ("", moved->HTTP_MESSAGE.str());
    EXPECT_EQ("Practice page\nHello from nginx\n", moved->HTTP_PAGE.str());

    auto missing = Record("/nothing-here.html");
    Run(*missing);
    EXPECT_EQ(404u, missing->HTTP_HTTP_RC);
    EXPECT_EQ("Wanring: Page NOT modified", missing->HTTP_MESSAGE.str());
    EXPECT_TRUE(missing->HTTP_PAGE.empty());
}

class AiosmtpdTest : public testing::Test {
protected:
    void SetUp() override {
        std::string aiosmtpd = test::FindProgram({"/usr/bin/aiosmtpd", "aiosmtpd"});
        if (aiosmtpd.empty())
            GTEST_SKIP() << "aiosmtpd is not installed (scripts/setup installs python3-aiosmtpd)";
        // Same three-attempt start as nginx, but with 10 s allowed for the port to accept.
        for (int attempt = 0; attempt < 3 && !port_; ++attempt) {
            uint16_t port = test::RefusedPort();
            // The Mailbox handler stores each delivered message as a file under dir_/maildir.
            ASSERT_TRUE(server_.Start({aiosmtpd, "-n", "-l", "127.0.0.1:" + std::to_string(port), "-c",
                                       "aiosmtpd.handlers.Mailbox", dir_.File("maildir")},
                                      dir_.File("aiosmtpd.out")));
            if (test::WaitForPort(port, 10000) && server_.Running())
                port_ = port;
            else
                server_.Stop();
        }
        ASSERT_NE(0, port_) << "aiosmtpd did not start: " << test::ReadFileOrEmpty(dir_.File("aiosmtpd.out"));
    }
    void TearDown() override { server_.Stop(); }

    // Every message the mailbox holds, as stored.
    std::vector<std::string> Delivered() {
        std::vector<std::string> out;
        fs::path folder = dir_.File("maildir/new");
        // Before any delivery the folder may not exist, so an empty list is returned. Files come
        // in directory order, which is why the tests check only a single message.
        if (!fs::exists(folder)) return out;
        for (const auto& entry : fs::directory_iterator(folder))
            out.push_back(test::ReadFileOrEmpty(entry.path()));
        return out;
    }

    test::TempDir dir_;
    test::ChildProcess server_;
    uint16_t port_ = 0;
};

TEST_F(AiosmtpdTest, TheSmtpClassesDeliverAMessage) {
    FakeClock clock;
    // A FakeClock fixes the Date header the connection writes.
    CSmtpConnection connection("127.0.0.1", port_, &clock);
    ASSERT_TRUE(connection.Connect()) << connection.Error;
    CSmtpMessage m;
    m.From = "me@example.com";
    m.Subject = "Site Submission Request";
    // The body has a lone dot, a line starting with a dot and a last line with no line end.
    // Delivered, it reads with single dots, \n line ends and a line end added after "last".
    m.Body = "url=http://example.com\r\n.\r\n.htaccess stays\r\nlast";
    m.AddRecipient("alpha@practice.quorvantix.example");
    m.AddRecipient("support@quorvantix.example", "Support");
    EXPECT_TRUE(connection.SendMail(m)) << connection.Error;
    EXPECT_TRUE(connection.Disconnect()) << connection.Error;
    // Error holds "OK" after a fully successful send and disconnect.
    EXPECT_EQ("OK", connection.Error);

    std::vector<std::string> mails = Delivered();
    ASSERT_EQ(1u, mails.size());
    const std::string& mail = mails[0];
    EXPECT_NE(std::string::npos, mail.find("Subject: Site Submission Request")) << mail;
    EXPECT_NE(std::string::npos, mail.find("X-Mailer: <Velmor Mail>")) << mail;
    EXPECT_NE(std::string::npos, mail.find("url=http://example.com\n.\n.htaccess stays\nlast\n")) << mail;
    EXPECT_NE(std::string::npos, mail.find("alpha@practice.quorvantix.example")) << mail;
}

// On success the one-shot sender sets Sent to 1 and leaves Result empty, and the body's lone dot
// line arrives unchanged after the blank line ending the header.
TEST_F(AiosmtpdTest, TheOneShotSenderDeliversAMessage) {
    std::string body = "Error log\n.\nsecond line\n";
    MailJob job;
    ResetMailJob(job);
    job.Server = "127.0.0.1:" + std::to_string(port_);
    job.To = "support@quorvantix.example";
    job.From = "me@example.com";
    job.Subject = "Quorvantix error log";
    job.Body = body.c_str();
    SendMailOnce(job);
    EXPECT_EQ(1, job.Sent);
    EXPECT_EQ("", job.Result.str());

    std::vector<std::string> mails = Delivered();
    ASSERT_EQ(1u, mails.size());
    EXPECT_NE(std::string::npos, mails[0].find("Subject: Quorvantix error log")) << mails[0];
    EXPECT_NE(std::string::npos, mails[0].find("\n\nError log\n.\nsecond line\n")) << mails[0];
}

}  // namespace
}  // namespace qv
