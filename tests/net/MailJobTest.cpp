/*
 * Tests SendMailOnce against a scripted SMTP test server, which records the commands and message
 * text it receives, and against raw TCP servers that misbehave on purpose. Each test builds a job
 * with Fill, makes one call, and then checks job.Sent (1 on success, 0 on failure) and the text in
 * job.Result. The cases cover line-ending conversion and dot doubling in the body, the reply
 * checked after each command, per-reply and whole-exchange time bounds, and addresses that are
 * refused before any connection is opened.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "SmtpTestServer.h"
#include "TestServer.h"
#include "net/ClientSocket.h"
#include "net/MailJob.h"

namespace qv {
namespace {

using test::SmtpScript;
using test::SmtpTestServer;

// Two-millisecond bounds of two seconds each; the last test passes a third value, which limits the
// whole exchange.
constexpr SocketTimeouts kShort{2000, 2000};

// Calls ResetMailJob first, so fields left over from an earlier case are cleared; Body takes the
// caller's pointer, so the text passed in must stay alive until SendMailOnce returns.
void Fill(MailJob& job, const std::string& server, const char* body) {
    ResetMailJob(job);
    job.Server = server;
    job.To = "support@quorvantix.example";
    job.From = "me@example.com";
    job.Subject = "Error log";
    job.Body = body;
}

// Sent is set to 0 before the reset to show that ResetMailJob sets it back to 1 rather than
// leaving it alone.
TEST(ResetMailJob, EmptiesTheTextsButNotTheBody) {
    MailJob job;
    const char* body = "text";
    Fill(job, "mail", body);
    job.Result = "old";
    job.Sent = 0;
    ResetMailJob(job);
    EXPECT_TRUE(job.Subject.empty() && job.To.empty() && job.From.empty() && job.Server.empty() &&
                job.Result.empty());
    EXPECT_EQ(1, job.Sent);
    EXPECT_EQ(body, job.Body);
}

TEST(SendMailOnce, SendsOneMessageInOneExchange) {
    SmtpTestServer server;
    MailJob job;
    // The body mixes bare LF with CRLF and starts lines with '.'; the expected message turns every
    // line end into CRLF and doubles each leading dot.
    Fill(job, server.Address(), "First line\n.\nsecond line\r\n.hidden\r\n");
    job.Result = "stale";
    SendMailOnce(job, kShort);
    EXPECT_EQ(1, job.Sent);
    EXPECT_EQ("", job.Result.str());
    // The commands list holds no entry for the message text, so only these five verbs are
    // recorded.
    std::vector<std::string> expected = {"HELO " + LocalHostName(80), "MAIL FROM:<me@example.com>",
                                         "RCPT TO:<support@quorvantix.example>", "DATA", "QUIT"};
    EXPECT_EQ(expected, server.Commands());
    ASSERT_EQ(1u, server.Messages().size());
    // Only From and Subject headers are sent. After the body's last line end comes
    // "\r\n\r\n.\r\n", which gives the three CRLFs before the final dot.
    EXPECT_EQ(
        "From: me@example.com\r\nSubject: Error log\r\n\r\n"
        "First line\r\n..\r\nsecond line\r\n..hidden\r\n\r\n\r\n.\r\n",
        server.Messages()[0]);
    // After QUIT the client must close its side of the connection.
    EXPECT_TRUE(server.WaitClientClosed());
}

TEST(SendMailOnce, ABodyOfAnyLengthIsSentWhole) {
    SmtpTestServer server;
    std::string body;
    // 300 rows of about 40 bytes each exceed 10000 bytes; the exact comparison shows nothing was
    // cut off.
    for (int i = 0; i < 300; ++i) body += "Row " + std::to_string(i) + " of the error log, long enough\r\n";
    ASSERT_GT(body.size(), 10000u);
    MailJob job;
    Fill(job, server.Address(), body.c_str());
    SendMailOnce(job, kShort);
    EXPECT_EQ(1, job.Sent);
    ASSERT_EQ(1u, server.Messages().size());
    EXPECT_EQ("From: me@example.com\r\nSubject: Error log\r\n\r\n" + body + "\r\n\r\n.\r\n",
              server.Messages()[0]);
}

TEST(SendMailOnce, AGreetingOtherThan220IsDecodedIntoTheResult) {
    SmtpScript script;
    script.greeting = "421 too busy\r\n";
    SmtpTestServer server(script);
    MailJob job;
    Fill(job, server.Address(), "x");
    SendMailOnce(job, kShort);
    EXPECT_EQ(0, job.Sent);
    // The raw greeting, with its CRLF, is quoted and then followed by its code; no command is sent
    // after a bad greeting.
    EXPECT_EQ("Couldn't decode response 421 too busy\r\n 421.", job.Result.str());
    EXPECT_TRUE(server.WaitClientClosed());
    EXPECT_TRUE(server.Commands().empty());
}

// commandsSent is the number of commands the server saw before the client stopped; no QUIT follows
// a refusal. END is the reply to the end of the body, so it adds no command, and its two-line
// reply is joined with a space.
TEST(SendMailOnce, EveryReplyIsChecked) {
    struct Case {
        const char* verb;
        const char* reply;
        const char* result;
        std::size_t commandsSent;
    };
    const Case cases[] = {
        {"HELO", "501 bad name\r\n", "Server refused HELO: 501 bad name", 1},
        {"MAIL", "553 sender refused\r\n", "Server refused MAIL FROM: 553 sender refused", 2},
        {"RCPT", "550 no such user\r\n", "Server refused RCPT TO: 550 no such user", 3},
        {"DATA", "250 odd\r\n", "Server refused DATA: 250 odd", 4},
        {"END", "552-too big\r\n552 really\r\n", "Server refused BODY: 552-too big 552 really", 4},
    };
    for (const Case& c : cases) {
        SmtpScript script;
        script.replies[c.verb] = c.reply;
        SmtpTestServer server(script);
        MailJob job;
        Fill(job, server.Address(), "x");
        SendMailOnce(job, kShort);
        EXPECT_EQ(0, job.Sent) << c.verb;
        EXPECT_EQ(c.result, job.Result.str()) << c.verb;
        EXPECT_TRUE(server.WaitClientClosed()) << c.verb;
        EXPECT_EQ(c.commandsSent, server.Commands().size()) << c.verb;
    }
}

TEST(SendMailOnce, AServerThatHangsUpAfterTheGreeting) {
    // The server greets and then closes, so the HELO reply never arrives.
    test::TestServer server([](test::TestConnection& c) { c.Send("220 hello\r\n"); });
    MailJob job;
    Fill(job, "127.0.0.1:" + std::to_string(server.port()), "x");
    SendMailOnce(job, kShort);
    EXPECT_EQ(0, job.Sent);
    EXPECT_EQ("Didn't receive HELO response.", job.Result.str());
}

TEST(SendMailOnce, ASilentServerIsNotWaitedForPastTheBound) {
    test::TestServer server([](test::TestConnection& c) { c.Pause(3000); });
    MailJob job;
    Fill(job, "127.0.0.1:" + std::to_string(server.port()), "x");
    auto start = std::chrono::steady_clock::now();
    // With these bounds the call returns about two seconds before the server's 3-second pause
    // would end.
    SendMailOnce(job, {1000, 200});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(0, job.Sent);
    EXPECT_EQ("Didn't receive response.", job.Result.str());
}

TEST(SendMailOnce, UnreachableServers) {
    MailJob job;
    // The .invalid top-level domain never resolves, so the lookup fails before any connection is
    // tried.
    Fill(job, "no-such-host.invalid", "x");
    SendMailOnce(job, kShort);
    EXPECT_EQ(0, job.Sent);
    EXPECT_EQ("Unknown Host no-such-host.invalid", job.Result.str());

    std::string refused = "127.0.0.1:" + std::to_string(test::RefusedPort());
    Fill(job, refused, "x");
    SendMailOnce(job, kShort);
    EXPECT_EQ(0, job.Sent);
    EXPECT_EQ("Couldn't Connect To " + refused, job.Result.str());
}

TEST(SendMailOnce, AMissingBodyReadsAsEmpty) {
    SmtpTestServer server;
    MailJob job;
    // A null body is sent as an empty body: the header block is followed directly by the
    // terminator.
    Fill(job, server.Address(), nullptr);
    SendMailOnce(job, kShort);
    EXPECT_EQ(1, job.Sent);
    ASSERT_EQ(1u, server.Messages().size());
    EXPECT_EQ("From: me@example.com\r\nSubject: Error log\r\n\r\n\r\n\r\n.\r\n", server.Messages()[0]);
}

// Each case puts a CR LF, a '>', a space or a tab into an address; any of these could extend the
// MAIL or RCPT command line.
TEST(SendMailOnce, AddressesThatCouldAddToACommandAreRefusedBeforeAnythingIsSent) {
    SmtpTestServer server;
    struct Case {
        const char* from;
        const char* to;
    } cases[] = {
        {"me@example.com", "victim@example.com>\r\nRCPT TO:<other@example.com"},
        {"me@example.com", "x@y> NOTIFY=SUCCESS"},
        {"me@example.com <x>", "support@example.com"},
        {"me@example.com", "tab\there@example.com"},
    };
    for (const Case& c : cases) {
        MailJob job;
        Fill(job, server.Address(), "x");
        job.From = c.from;
        job.To = c.to;
        SendMailOnce(job, kShort);
        EXPECT_EQ(0, job.Sent) << c.to;
        EXPECT_TRUE(job.Result.view().starts_with("Invalid e-mail address \"")) << job.Result.str();
    }
    // accepted() staying 0 shows that the check runs before connecting.
    EXPECT_EQ(0, server.accepted());
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(SendMailOnce, LongRepliesAreReadWholeAndTheExchangeIsBounded) {
    // A greeting of 31 lines and 2 KB, then a server that answers every
    // command slowly: each reply in time, the whole exchange not.
    std::string greeting;
    // 30 lines of 70 bytes each plus the 11-byte final line make a greeting of 2111 bytes, which
    // must be read in full before HELO.
    for (int i = 0; i < 30; ++i) greeting += "220-" + std::string(64, 'g') + "\r\n";
    greeting += "220 ready\r\n";
    struct Case {
        int pauseMs;
        SocketTimeouts timeouts;
        int sent;
        const char* result;
    } cases[] = {
        {0, {2000, 2000, 5000}, 1, ""},
        {400, {2000, 2000, 1000}, 0, "The mail exchange took too long."},
    };
    for (const Case& c : cases) {
        int pause = c.pauseMs;
        test::TestServer server([&greeting, pause](test::TestConnection& connection) {
            connection.Send(greeting);
            for (const char* reply : {"250 hi\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n"}) {
                connection.ReadLine();
                connection.Pause(pause);
                connection.Send(reply);
            }
            // Reads the message text up to its terminator before sending the final 250 reply.
            connection.ReadUntil("\r\n.\r\n");
            connection.Send("250 taken\r\n");
            connection.ReadLine();
            connection.Send("221 bye\r\n");
        });
        MailJob job;
        Fill(job, "127.0.0.1:" + std::to_string(server.port()), "body");
        auto start = std::chrono::steady_clock::now();
        SendMailOnce(job, c.timeouts);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
        EXPECT_EQ(c.sent, job.Sent) << job.Result.str();
        EXPECT_EQ(c.result, job.Result.str());
    }
}

}  // namespace
}  // namespace qv
