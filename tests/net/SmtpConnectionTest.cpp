/*
 * Tests the SMTP client in layers. First the message's recipient list, mail dates and the header
 * and body PrepareHeader, PrepareMessage and StuffBody produce. Then whole conversations against
 * SmtpTestServer, whose script can swap the greeting or the reply to one verb so a single step
 * fails and Error and Connected can be checked. A hand-written TestServer covers silent servers
 * and replies split into pieces, and SplitMailServer's "host:port" parsing closes the file. The
 * FakeClock lets headers with a Date be compared whole.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "SmtpTestServer.h"
#include "net/ClientSocket.h"
#include "net/SmtpConnection.h"
#include "platform/Clock.h"

namespace qv {
namespace {

using test::SmtpScript;
using test::SmtpTestServer;

// A one-recipient message; the default body already ends in CRLF.
CSmtpMessage Message(const std::string& body = "Hello\r\n") {
    CSmtpMessage m;
    m.From = "me@example.com";
    m.Subject = "Site Submission Request";
    m.Body = body;
    m.AddRecipient("alpha@practice.quorvantix.example");
    return m;
}

class SmtpConnectionTest : public testing::Test {
protected:
    // Every connection here uses the fixture's FakeClock and 2000, 2000 timeouts against the
    // server's port on 127.0.0.1.
    std::unique_ptr<CSmtpConnection> ConnectionTo(const SmtpTestServer& server) {
        auto c = std::make_unique<CSmtpConnection>("127.0.0.1", server.port(), &clock);
        c->SetTimeouts({2000, 2000});
        return c;
    }
    FakeClock clock;
};

// RecipientAt keeps insertion order and takes a zero-based index. Indexes 2 and -1 fail and leave
// the outputs as the last good call set them.
TEST(CSmtpMessage, KeepsRecipientsInOrder) {
    CSmtpMessage m;
    EXPECT_TRUE(m.AddRecipient("a@x"));
    EXPECT_TRUE(m.AddRecipient("b@y", "Bee"));
    EXPECT_EQ(2, m.RecipientCount());
    std::string address = "untouched", name = "untouched";
    EXPECT_TRUE(m.RecipientAt(1, address, name));
    EXPECT_EQ("b@y", address);
    EXPECT_EQ("Bee", name);
    EXPECT_FALSE(m.RecipientAt(2, address, name));
    EXPECT_FALSE(m.RecipientAt(-1, address, name));
    EXPECT_EQ("b@y", address);
}

TEST(FormatMailDate, EnglishNamesAFourDigitYearAndANumericZone) {
    // The zone is the process's; each case sets it and the old one comes back.
    const char* saved = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer getenv returned.
    std::string old = saved ? saved : "";
    struct Case {
        const char* zone;
        std::time_t when;
        const char* text;
    } cases[] = {
        {"UTC0", 939560709, "Sun, 10 Oct 1999 13:05:09 +0000"},
        {"<+0530>-5:30", 939560709, "Sun, 10 Oct 1999 18:35:09 +0530"},
        {"<-03>3", 1767225599, "Wed, 31 Dec 2025 20:59:59 -0300"},
        {"UTC0", 4102444800, "Fri, 01 Jan 2100 00:00:00 +0000"},
    };
    for (const Case& c : cases) {
        setenv("TZ", c.zone, 1);
        // tzset makes the C library reread TZ before formatting. The POSIX zone "<+0530>-5:30" is
        // 5:30 east, so the same instant reads 13:05:09 in UTC and 18:35:09 there.
        tzset();
        EXPECT_EQ(c.text, FormatMailDate(std::chrono::system_clock::from_time_t(c.when))) << c.zone;
    }
    // The saved zone is put back, or TZ removed if it was unset, so later tests see the original
    // zone.
    if (saved)
        setenv("TZ", old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// The header runs Date from the clock, From, To, Subject, X-Mailer and a blank line, all
// CRLF-ended. A second recipient follows a comma with no space, written as name<address>. A
// message with no recipients is refused with Error set.
TEST_F(SmtpConnectionTest, TheHeaderListsRecipientsWithoutBlanks) {
    CSmtpConnection connection("mail.example", 25, &clock);
    CSmtpMessage one = Message();
    ASSERT_TRUE(connection.PrepareHeader(one));
    EXPECT_EQ("Date: " + FormatMailDate(clock.Now()) +
                  "\r\nFrom: me@example.com\r\nTo: <alpha@practice.quorvantix.example>\r\n"
                  "Subject: Site Submission Request\r\nX-Mailer: <Velmor Mail>\r\n\r\n",
              one.Header);
    EXPECT_EQ(clock.Now(), one.Date);

    CSmtpMessage two = Message();
    two.AddRecipient("support@quorvantix.example", "Support Desk");
    ASSERT_TRUE(connection.PrepareHeader(two));
    EXPECT_NE(
        std::string::npos,
        two.Header.find(
            "\r\nTo: <alpha@practice.quorvantix.example>,Support Desk<support@quorvantix.example>\r\n"));

    CSmtpMessage none;
    EXPECT_FALSE(connection.PrepareHeader(none));
    EXPECT_EQ("No Recipients", connection.Error);
}

// Any byte above 127 in subject or body adds the three MIME lines. A subject with such bytes is
// sent as base64 encoded words, so every header byte stays below 128.
TEST_F(SmtpConnectionTest, TextAbove127GoesOutAsUtf8WithMimeHeadersAndAnEncodedSubject) {
    const std::string kMime =
        "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n";
    struct Case {
        std::string subject;
        std::string body;
        std::string subjectLine;  // as it stands in the header
        bool mime;
    } cases[] = {
        {"Site Submission Request", "plain text", "Subject: Site Submission Request", false},
        {"Site Submission Request", "Caf\xc3\xa9 on the corner", "Subject: Site Submission Request", true},
        {"Caf\xc3\xa9 \xc3\x9c"
         "n\xc3\xaf"
         "code",
         "plain text", "Subject: =?utf-8?B?Q2Fmw6kgw5xuw69jb2Rl?=", true},
        // 80 bytes: two encoded words, cut between characters, not inside one.
        {[] {
             std::string e;
             // Forty copies of a two-byte character make the 80 bytes.
             for (int i = 0; i < 40; ++i) e += "\xc3\xa9";
             return e;
         }(),
         "x",
         "Subject: =?utf-8?B?w6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6k=?=\r\n "
         "=?utf-8?B?w6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOp?=",
         true},
    };
    CSmtpConnection connection("mail.example", 25, &clock);
    for (const Case& c : cases) {
        CSmtpMessage m = Message();
        m.Subject = c.subject;
        m.Body = c.body;
        ASSERT_TRUE(connection.PrepareHeader(m));
        EXPECT_NE(std::string::npos, m.Header.find("\r\n" + c.subjectLine + "\r\n")) << m.Header;
        EXPECT_EQ(c.mime, m.Header.find(kMime) != std::string::npos) << m.Header;
        for (char ch : m.Header) EXPECT_LT(static_cast<unsigned char>(ch), 128) << m.Header;
    }
}

// PrepareMessage turns bare \n into CRLF and adds CRLF when the body lacks one at the end, so an
// empty body becomes a single CRLF.
TEST_F(SmtpConnectionTest, ABodyIsMadeToEndWithALineEnd) {
    CSmtpConnection connection("mail.example", 25, &clock);
    const std::pair<const char*, const char*> cases[] = {
        {"no end", "no end\r\n"}, {"ends\r\n", "ends\r\n"}, {"", "\r\n"}, {"bare\n", "bare\r\n"}};
    for (const auto& [in, out] : cases) {
        CSmtpMessage m = Message(in);
        ASSERT_TRUE(connection.PrepareMessage(m));
        EXPECT_EQ(out, m.Body) << in;
    }
}

// StuffBody returns the stuffed text without needing a connection. It doubles only a dot at the
// start of a line, turns bare \n into CRLF, and leaves a last line with no end unterminated.
TEST_F(SmtpConnectionTest, StuffBodyDoublesTheDotThatBeginsALine) {
    CSmtpConnection connection("mail.example", 25, &clock);
    const std::pair<const char*, const char*> cases[] = {
        {"a\r\n.\r\nb\r\n", "a\r\n..\r\nb\r\n"},
        {".\r\nfirst\r\n", "..\r\nfirst\r\n"},
        {"a\r\n.\r\n.\r\nb\r\n", "a\r\n..\r\n..\r\nb\r\n"},
        // The server takes the first dot of every such line away again.
        {"a\r\n.htaccess\r\n", "a\r\n..htaccess\r\n"},
        {"a.b\r\n. \r\n", "a.b\r\n.. \r\n"},
        {"a\n.\nb", "a\r\n..\r\nb"},
        {"plain\r\n", "plain\r\n"},
    };
    for (const auto& [in, out] : cases) {
        CSmtpMessage m = Message(in);
        EXPECT_EQ(out, connection.StuffBody(m)) << in;
    }
}

// A full exchange: HELO, MAIL, one RCPT per recipient, DATA, then QUIT from Disconnect. The data
// on the wire is the prepared header plus the stuffed body, with "Last line" given CRLF and
// followed by another CRLF and "." CRLF.
TEST_F(SmtpConnectionTest, AWholeConversation) {
    SmtpTestServer server;
    auto connection = ConnectionTo(server);
    ASSERT_TRUE(connection->Connect());
    EXPECT_EQ(1, connection->Connected);
    EXPECT_TRUE(connection->Connect());  // already connected: nothing happens
    CSmtpMessage m = Message("Line one\r\n.\r\nLast line");
    m.AddRecipient("support@quorvantix.example", "Support");
    ASSERT_TRUE(connection->SendMail(m));
    EXPECT_TRUE(connection->Disconnect());
    EXPECT_EQ(0, connection->Connected);
    EXPECT_EQ("OK", connection->Error);

    std::vector<std::string> expected = {"HELO " + LocalHostName(80),
                                         "MAIL From: <me@example.com>",
                                         "RCPT TO: <alpha@practice.quorvantix.example>",
                                         "RCPT TO: <support@quorvantix.example>",
                                         "DATA",
                                         "QUIT"};
    EXPECT_EQ(expected, server.Commands());
    ASSERT_EQ(1u, server.Messages().size());
    EXPECT_EQ(m.Header + "Line one\r\n..\r\nLast line\r\n\r\n.\r\n", server.Messages()[0]);
    EXPECT_TRUE(server.WaitClientClosed());
}

// With the only RCPT answered 550, SendMail still returns true and the message is delivered. The
// refusal shows only in Error.
TEST_F(SmtpConnectionTest, ARefusedRecipientDoesNotStopTheMessage) {
    SmtpScript script;
    script.replies["RCPT"] = "550 no such user\r\n";
    SmtpTestServer server(script);
    auto connection = ConnectionTo(server);
    ASSERT_TRUE(connection->Connect());
    CSmtpMessage m = Message();
    EXPECT_TRUE(connection->SendMail(m));
    EXPECT_EQ("550:SMTP server error", connection->Error);
    EXPECT_EQ(1u, server.Messages().size());
}

// A 421 greeting makes Connect fail and close the socket before HELO, so the server sees no
// command.
TEST_F(SmtpConnectionTest, AGreetingOf421EndsTheConnect) {
    SmtpScript script;
    script.greeting = "421 too busy\r\n";
    SmtpTestServer server(script);
    auto connection = ConnectionTo(server);
    EXPECT_FALSE(connection->Connect());
    EXPECT_EQ("Server didn't respond.", connection->Error);
    EXPECT_EQ(0, connection->Connected);
    EXPECT_TRUE(server.WaitClientClosed());
    EXPECT_TRUE(server.Commands().empty());
}

// Each case makes one step fail. A refused HELO fails Connect and closes the socket. A refusal
// after that fails SendMail but leaves the connection up. Error is the reply's code, then a colon
// and a text; a reply with no number gives code 0. "END" is the reply to the end of the data.
TEST_F(SmtpConnectionTest, RefusalsOfEachStep) {
    struct Case {
        const char* verb;
        const char* reply;
        bool connects;
        const char* error;
    };
    const Case cases[] = {
        {"HELO", "501 who are you\r\n", false, "501:SMTP server error"},
        {"MAIL", "553 sender refused\r\n", true, "553:SMTP server error"},
        {"DATA", "554 no valid recipients\r\n", true, "554:SMTP server not ready for data"},
        {"END", "552 too big\r\n", true, "552:SMTP server error"},
        {"HELO", "garbage\r\n", false, "0:SMTP server error"},
    };
    for (const Case& c : cases) {
        SmtpScript script;
        script.replies[c.verb] = c.reply;
        SmtpTestServer server(script);
        auto connection = ConnectionTo(server);
        bool connected = connection->Connect();
        EXPECT_EQ(c.connects, connected) << c.verb;
        if (connected) {
            CSmtpMessage m = Message();
            EXPECT_FALSE(connection->SendMail(m)) << c.verb;
            EXPECT_EQ(1, connection->Connected) << c.verb;
        } else {
            EXPECT_TRUE(server.WaitClientClosed()) << c.verb;
        }
        EXPECT_EQ(c.error, connection->Error) << c.verb;
    }
}

// Without a connection neither SendMail nor Transmit reaches the server, which never accepts.
// Connected but with no recipients, no MAIL is sent, so only HELO and QUIT appear.
TEST_F(SmtpConnectionTest, NothingIsSentWithoutAConnectionOrRecipients) {
    SmtpTestServer server;
    auto connection = ConnectionTo(server);
    CSmtpMessage m = Message();
    EXPECT_FALSE(connection->SendMail(m));
    EXPECT_EQ("Must be connected", connection->Error);
    EXPECT_FALSE(connection->Transmit(m));
    EXPECT_EQ(0, server.accepted());

    ASSERT_TRUE(connection->Connect());
    CSmtpMessage none;
    none.From = "me@example.com";
    EXPECT_FALSE(connection->SendMail(none));
    EXPECT_EQ("No Recipients", connection->Error);
    connection->Disconnect();
    std::vector<std::string> expected = {"HELO " + LocalHostName(80), "QUIT"};
    EXPECT_EQ(expected, server.Commands());
}

// A refused QUIT makes Disconnect return false with Error set, yet it still closes and clears
// Connected. A second call returns true without sending QUIT again, leaving two commands.
TEST_F(SmtpConnectionTest, DisconnectSaysQuitOnce) {
    SmtpScript script;
    script.replies["QUIT"] = "500 what\r\n";
    SmtpTestServer server(script);
    auto connection = ConnectionTo(server);
    ASSERT_TRUE(connection->Connect());
    EXPECT_FALSE(connection->Disconnect());
    EXPECT_EQ("500:SMTP server didn't terminate session", connection->Error);
    EXPECT_EQ(0, connection->Connected);
    EXPECT_TRUE(server.WaitClientClosed());  // closed anyway
    EXPECT_TRUE(connection->Disconnect());
    EXPECT_EQ(2u, server.Commands().size());
}

// Destroying a connected connection sends QUIT and closes the socket.
TEST_F(SmtpConnectionTest, DestroyingAConnectedConnectionSaysQuit) {
    SmtpTestServer server;
    {
        auto connection = ConnectionTo(server);
        ASSERT_TRUE(connection->Connect());
    }
    EXPECT_TRUE(server.WaitClientClosed());
    ASSERT_EQ(2u, server.Commands().size());
    EXPECT_EQ("QUIT", server.Commands()[1]);
}

// A refused port and a name that cannot be resolved give the same Error and leave Connected at 0.
TEST_F(SmtpConnectionTest, UnreachableServers) {
    for (const std::string& host : {std::string("127.0.0.1"), std::string("no-such-host.invalid")}) {
        CSmtpConnection connection(host, test::RefusedPort(), &clock);
        EXPECT_FALSE(connection.Connect()) << host;
        EXPECT_EQ("Unable to connect to server", connection.Error) << host;
        EXPECT_EQ(0, connection.Connected);
    }
}

// The server accepts but stays silent for 3 s. With timeouts of 1000 and 200, Connect must give up
// in under 1500 ms.
TEST_F(SmtpConnectionTest, ASilentServerIsNotWaitedForPastTheReplyBound) {
    test::TestServer server([](test::TestConnection& c) { c.Pause(3000); });
    CSmtpConnection connection("127.0.0.1", server.port(), &clock);
    connection.SetTimeouts({1000, 200});
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(connection.Connect());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ("Server didn't respond.", connection.Error);
}

// Both replies arrive as continuation lines and split writes. LastReply holds the whole HELO
// reply, continuation line included, which means each reply is read until its final "code space"
// line.
TEST_F(SmtpConnectionTest, AReplyInSeveralPiecesAndLinesIsReadWhole) {
    test::TestServer server([](test::TestConnection& c) {
        c.Send("220-first line of a greeting\r\n");
        c.Pause(100);
        c.Send("220 last line\r\n");
        c.ReadLine();
        c.Send("250-hello\r\n250 ");
        c.Pause(100);
        c.Send("pleased\r\n");
        c.ReadLine();
        c.Send("221 bye\r\n");
    });
    CSmtpConnection connection("127.0.0.1", server.port(), &clock);
    connection.SetTimeouts({2000, 2000});
    ASSERT_TRUE(connection.Connect()) << connection.Error;
    EXPECT_EQ("250-hello\r\n250 pleased\r\n", connection.LastReply());
    EXPECT_TRUE(connection.Disconnect());
}

// Surrounding spaces are trimmed. Text after the last colon is taken as the port only if it is a
// number in 16-bit range. Otherwise the whole text is the host with port 25, so "mail:99999" keeps
// its colon. An empty host fails.
TEST(SplitMailServer, HostAndPortOrPort25) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    };
    const Case cases[] = {
        {"127.0.0.1:2525", true, "127.0.0.1", 2525},
        {"mail.example.com", true, "mail.example.com", 25},
        {" mail.example.com:587 ", true, "mail.example.com", 587},
        {"mail.example.com:smtp", true, "mail.example.com:smtp", 25},
        {"mail:99999", true, "mail:99999", 25},
        {":25", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string host;
        uint16_t port = 0;
        EXPECT_EQ(c.ok, SplitMailServer(c.text, host, port)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.host, host) << c.text;
            EXPECT_EQ(c.port, port) << c.text;
        }
    }
}

}  // namespace
}  // namespace qv
