// Servers on 127.0.0.1 that misbehave on purpose: each exchange must end
// within its bound with a text that says what happened, never hang and
// never read without limit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "TestServer.h"
#include "net/HttpTransaction.h"
#include "net/PageSession.h"
#include "net/SmtpConnection.h"
#include "platform/Clock.h"
#include "state/TransactionRecord.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;
using test::TestConnection;
using test::TestServer;

// Builds a GET record for RunHttpTransaction and splits timeoutMs into the seconds and
// milliseconds fields: 1000 gives 1 and 0, and 20000 gives 20 and 0.
std::unique_ptr<TransactionRecord> Record(const std::string& url, int timeoutMs, bool readPage) {
    auto r = std::make_unique<TransactionRecord>();
    ResetHttpPart(*r);
    r->HTTP_URL = url;
    r->HTTP_METHOD = "GET";
    r->HTTP_TIMEOUT_SEC = timeoutMs / 1000;
    r->HTTP_TIMEOUT_MSEC = timeoutMs % 1000;
    r->HTTP_READPAGE = readPage ? 1 : 0;
    return r;
}

// Sends `piece` again and again until the client goes or `count` is reached.
void SendForever(TestConnection& c, const std::string& piece, long count = 1L << 30) {
    // Stops as soon as Send reports failure, so the loop ends when the client closes. The default
    // count of 2^30 pieces outlasts every bound used here.
    for (long i = 0; i < count; ++i)
        if (!c.Send(piece)) return;
}

// One hostile HTTP server: how it serves the request, whether the page is read, the HTTP_HTTP_RC
// and HTTP_MESSAGE pattern expected, and the real-time limit in milliseconds.
struct HttpCase {
    const char* name;
    std::function<void(TestConnection&)> serve;
    bool readPage;
    uint32_t number;      // HTTP_HTTP_RC afterwards
    const char* message;  // a regular expression HTTP_MESSAGE must match
    int boundMs;          // the transaction must end within this
};

TEST(HostileHttpPeers, EachEndsInTimeWithATextThatSaysWhatHappened) {
    const int T = 1000;  // every case runs with T = 1 s, so the whole-transaction bound is 4 s
    const HttpCase cases[] = {
        {"closes in the middle of its header",
         [](TestConnection& c) {
             c.ReadUntil("\r\n\r\n");
             // The connection closes in the middle of a header line, which must be reported as
             // 12152 rather than waited on.
             c.Send("HTTP/1.1 200 OK\r\nContent-Ty");
         },
         false, 12152, R"(Error: \(12152\) \S.*)", 3000},
        {"closes in the middle of its body",
         [](TestConnection& c) {
             c.ReadUntil("\r\n\r\n");
             // Content-Length promises 1000 bytes but only 9 arrive before the close. With the
             // page being read, this ends as 12030 with a message that mentions the close.
             c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly this");
         },
         true, 12030, R"(Error: \(12030\) .*closed.*)", 3000},
        {"never answers",
         [](TestConnection& c) {
             c.ReadUntil("\r\n\r\n");
             // Silence after the request trips the 1000 ms per-wait time-out, so this case ends by
             // 2.5 s.
             c.Pause(10000);
         },
         false, 12002,
         R"(Error: \(12002\) Operation timed out after 1000 milliseconds waiting for the server's next line or data)",
         2500},
        {"trickles its header a line at a time",
         [](TestConnection& c) {
             c.ReadUntil("\r\n\r\n");
             c.Send("HTTP/1.1 200 OK\r\n");
             // Each line arrives 400 ms after the last, under the 1000 ms per-wait bound, so only
             // the 4000 ms whole-transaction bound can end the case. Forty lines would take 16 s.
             for (int i = 0; i < 40 && c.Send("X-Slow: a\r\n"); ++i) c.Pause(400);
         },
         false, 12002, R"(Error: \(12002\) The transaction took longer than 4000 milliseconds in all.*)",
         5500},
        {"trickles a byte a second within a line",
         [](TestConnection& c) {
             c.ReadUntil("\r\n\r\n");
             c.Send("HTTP/1.1 200 OK\r\nX-Slow: ");
             // One byte per second inside an unfinished line. The expected message is the per-wait
             // time-out after 1000 ms, not the whole-transaction one.
             for (int i = 0; i < 10 && c.Send("a"); ++i) c.Pause(1000);
         },
         false, 12002,
         R"(Error: \(12002\) Operation timed out after 1000 milliseconds waiting for the server's next line or data)",
         2500},
        {"sends an endless body of markup",
         [](TestConnection& c) {
             c.ReadUntil("\r\n\r\n");
             c.Send("HTTP/1.1 200 OK\r\n\r\n<a href=\"");
             // The open `<a href="` leaves the reader inside a tag, so the endless body adds no
             // page text. Only the 4000 ms whole-transaction bound stops it.
             SendForever(c, std::string(4096, 'x'));
         },
         true, 12002, R"(Error: \(12002\) The transaction took longer than 4000 milliseconds in all.*)",
         5500},
        {"sends an endless body of text",
         [](TestConnection& c) {
             c.ReadUntil("\r\n\r\n");
             c.Send("HTTP/1.1 200 OK\r\n\r\n");
             // Plain text fills the page field, so reading stops with the out-of-memory message
             // while HTTP_HTTP_RC keeps the 200 status.
             SendForever(c, std::string(4096, 'x'));
         },
         true, 200, R"(Error: Out of Memory when retreiving page text from http://.*)", 3000},
        {"sends a 100 MB header line",
         [](TestConnection& c) {
             c.ReadUntil("\r\n\r\n");
             c.Send("HTTP/1.1 200 OK\r\nX-Huge: ");
             // 1600 pieces of 64 KB make 104,857,600 bytes in one header line. The client must
             // refuse the line once it passes 102400 bytes instead of reading all of it.
             SendForever(c, std::string(64 * 1024, 'h'), 1600);
         },
         false, 12152, R"(Error: \(12152\) The server sent a header line longer than 102400 bytes)", 3000},
        {"redirects to itself",
         [](TestConnection& c) {
             c.ReadUntil("\r\n\r\n");
             // The redirect is followed once; the second 302 is then reported as the status.
             c.Send("HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n");
         },
         false, 302, R"(Error: Got status code 302)", 3000},
        {"redirects with a 90 KB location",
         [](TestConnection& c) {
             c.ReadUntil("\r\n\r\n");
             // "/" plus 90 * 1024 letters is 92161 bytes, the length quoted in the warning. That
             // is above the 8192-byte limit for following a redirect.
             c.Send("HTTP/1.1 302 Found\r\nLocation: /" + std::string(90 * 1024, 'l') +
                    "\r\nContent-Length: 0\r\n\r\n");
         },
         false, 302, R"(Warning: the redirected URL is 92161 bytes long; more than 8192 is not followed\.)",
         3000},
    };
    for (const HttpCase& c : cases) {
        // A fresh server for each case, so one case's handler cannot affect the next.
        TestServer server(c.serve);
        auto r = Record(server.Url("/hostile"), T, c.readPage);
        auto start = SteadyClock::now();
        // Time is measured on the steady clock around the call, so the bound holds in real time
        // whatever DefaultClock does.
        RunHttpTransaction(*r, "", DefaultClock());
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
        EXPECT_LT(took, c.boundMs) << c.name;
        EXPECT_EQ(c.number, r->HTTP_HTTP_RC) << c.name << ": " << r->HTTP_MESSAGE.str();
        EXPECT_TRUE(std::regex_match(r->HTTP_MESSAGE.str(), std::regex(c.message)))
            << c.name << ": " << r->HTTP_MESSAGE.str();
    }
}

TEST(HostileHttpPeers, AStopRequestEndsATransactionWithinASecond) {
    TestServer server([](TestConnection& c) {
        c.ReadUntil("\r\n\r\n");
        c.Pause(20000);
    });
    auto r = Record(server.Url("/silent"), 20000, false);
    std::atomic<int32_t> stop{0};
    // Raises the stop flag 300 ms in. The transaction has a 20 s time-out, so only the stop can
    // end it within 1300 ms.
    std::thread stopper([&] {
        std::this_thread::sleep_for(300ms);
        stop = 1;
    });
    auto start = SteadyClock::now();
    RunHttpTransaction(*r, "", DefaultClock(), &stop);
    auto took = SteadyClock::now() - start;
    // Joined before the checks so the thread no longer touches stop once the test leaves.
    stopper.join();
    EXPECT_LT(took, 1300ms);
    EXPECT_EQ(kErrorStopped, r->HTTP_HTTP_RC);
    EXPECT_EQ("Error: (12017) The transaction was stopped", r->HTTP_MESSAGE.str());
}

// One hostile SMTP server: whether Connect and SendMail should succeed, the exact Error text, the
// reply and exchange time-outs passed to SetTimeouts, and the real-time limit.
struct SmtpCase {
    const char* name;
    std::function<void(TestConnection&)> serve;
    bool connects;
    bool sends;
    const char* error;  // Error afterwards
    int replyMs;
    int exchangeMs;
    int boundMs;
};

void Greet(TestConnection& c) {
    c.Send("220 hostile.test\r\n");
}

TEST(HostileSmtpPeers, EachEndsInTimeWithATextThatSaysWhatHappened) {
    std::string longGreeting;
    // Thirty continuation lines of 70 bytes plus "220 ready" make 31 lines and 2111 bytes, a
    // multi-line greeting the client must read through.
    for (int i = 0; i < 30; ++i) longGreeting += "220-" + std::string(64, 'g') + "\r\n";
    longGreeting += "220 ready\r\n";
    const SmtpCase cases[] = {
        {"greets and falls silent",
         [](TestConnection& c) {
             Greet(c);
             // Nothing follows the greeting, so the first reply the client waits for times out
             // after 500 ms and Connect fails.
             c.Pause(5000);
         },
         false, false, "Socket Error: no reply from the server within 500 milliseconds", 500, 5000, 1500},
        {"closes after DATA",
         [](TestConnection& c) {
             Greet(c);
             // Four replies for the commands sent before the message; the last is 354, which
             // accepts the data.
             for (const char* reply : {"250 hi\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n"}) {
                 c.ReadLine();
                 c.Send(reply);
             }
             c.ReadUntil("\r\n.\r\n");
             // Closing after the data's end marker without a reply makes SendMail fail, although
             // Connect has succeeded.
             c.Close();
         },
         true, false, "Socket Error: the server closed the connection", 500, 5000, 1500},
        {"a greeting of 31 lines and 2 KB",
         [&longGreeting](TestConnection& c) {
             c.Send(longGreeting);
             for (const char* reply : {"250 hi\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n"}) {
                 c.ReadLine();
                 c.Send(reply);
             }
             c.ReadUntil("\r\n.\r\n");
             c.Send("250 taken\r\n");
             c.ReadLine();
             c.Send("221 bye\r\n");
         },
         true, true, "OK", 500, 5000, 1500},
        {"a reply of 20 MB in 300,000 lines",
         [](TestConnection& c) {
             Greet(c);
             c.ReadLine();
             // 300,000 lines of 66 bytes make 19,800,000 bytes in one reply. It is allowed 3000 ms
             // and must succeed, while the check at the end of the loop keeps LastReply within 64
             // KB.
             SendForever(c, "250-" + std::string(62, 'm') + "\r\n", 300000);
             c.Send("250 done\r\n");
             c.ReadLine();
             c.Send("250 ok\r\n");
             c.ReadLine();
             c.Send("250 ok\r\n");
             c.ReadLine();
             c.Send("354 go\r\n");
             c.ReadUntil("\r\n.\r\n");
             c.Send("250 taken\r\n");
             c.ReadLine();
             c.Send("221 bye\r\n");
         },
         true, true, "OK", 3000, 10000, 4000},
        {"answers without digits",
         [](TestConnection& c) {
             Greet(c);
             c.ReadLine();
             // A reply with no status digits makes Connect fail with "0:SMTP server error".
             c.Send("hello there\r\n");
             c.Pause(2000);
         },
         false, false, "0:SMTP server error", 500, 5000, 1500},
        {"answers each command slowly, past the exchange bound",
         [](TestConnection& c) {
             Greet(c);
             for (int i = 0; i < 6; ++i) {
                 c.ReadLine();
                 // Each reply waits 400 ms, under the 1000 ms reply bound. A few replies together
                 // pass the 1000 ms exchange bound, so SendMail fails after Connect has succeeded.
                 c.Pause(400);
                 c.Send("250 slow\r\n");
             }
         },
         true, false, "Socket Error: the mail exchange took longer than 1000 milliseconds", 1000, 1000, 2000},
    };
    for (const SmtpCase& c : cases) {
        TestServer server(c.serve);
        // The connection gets a FakeClock, while the bound below is checked on the steady clock.
        FakeClock clock;
        CSmtpConnection connection("127.0.0.1", server.port(), &clock);
        // The first value, 1000, is the same in every case; the other two come from the row.
        connection.SetTimeouts({1000, c.replyMs, c.exchangeMs});
        CSmtpMessage m;
        m.From = "me@example.com";
        m.Subject = "Site Submission Request";
        m.Body = "url=http://example.com";
        m.AddRecipient("target@example.com");
        auto start = SteadyClock::now();
        bool connected = connection.Connect();
        // SendMail runs only after a successful Connect, and Disconnect runs only in that case
        // too.
        bool sent = connected && connection.SendMail(m);
        if (connected) connection.Disconnect();
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
        EXPECT_LT(took, c.boundMs) << c.name;
        EXPECT_EQ(c.connects, connected) << c.name << ": " << connection.Error;
        EXPECT_EQ(c.sends, sent) << c.name << ": " << connection.Error;
        EXPECT_EQ(c.error, connection.Error) << c.name;
        // Whatever the server sends, the kept reply text stays at most 64 KB.
        EXPECT_LE(connection.LastReply().size(), 64u * 1024) << c.name;
    }
}

TEST(HostileSmtpPeers, AStopRequestEndsTheWaitWithinASecond) {
    TestServer server([](TestConnection& c) {
        Greet(c);
        c.Pause(20000);
    });
    FakeClock clock;
    CSmtpConnection connection("127.0.0.1", server.port(), &clock);
    std::atomic<int32_t> stop{0};
    // The connection checks this flag. It is raised 300 ms in, while the server sits silent for 20
    // s after its greeting.
    connection.SetStop(&stop);
    std::thread stopper([&] {
        std::this_thread::sleep_for(300ms);
        stop = 1;
    });
    auto start = SteadyClock::now();
    // Connect fails with "Process Stopped" once the flag is seen, within 1300 ms.
    EXPECT_FALSE(connection.Connect());
    auto took = SteadyClock::now() - start;
    stopper.join();
    EXPECT_LT(took, 1300ms);
    EXPECT_EQ("Process Stopped", connection.Error);
}

TEST(MailAddresses, ThoseThatCouldAddToACommandAreRefusedBeforeTheMessage) {
    // The handler runs on the server's thread, so lines is guarded by mutex both there and at the
    // final check.
    std::mutex mutex;
    std::vector<std::string> lines;
    test::TestServer server([&](TestConnection& c) {
        Greet(c);
        for (;;) {
            std::string line = c.ReadLine(1000);
            // An empty result from ReadLine ends the handler.
            if (line.empty()) return;
            {
                std::lock_guard<std::mutex> lock(mutex);
                lines.push_back(line);
            }
            c.Send(line.starts_with("QUIT") ? "221 bye\r\n" : "250 ok\r\n");
        }
    });
    for (const char* address :
         {"x@y> NOTIFY=SUCCESS", "a b@example.com", "<x@y>", "x@y\r\nRSET", "x\x01@y"}) {
        FakeClock clock;
        // A new connection for each address, opened with Connect and closed with Disconnect.
        CSmtpConnection connection("127.0.0.1", server.port(), &clock);
        ASSERT_TRUE(connection.Connect()) << connection.Error;
        // Each address is tried first as the recipient, then as the sender, with a valid address
        // in the other place.
        for (bool asSender : {false, true}) {
            CSmtpMessage m;
            m.From = asSender ? address : "me@example.com";
            m.AddRecipient(asSender ? "you@example.com" : address);
            m.Body = "x";
            EXPECT_FALSE(connection.SendMail(m)) << address;
            EXPECT_TRUE(connection.Error.starts_with("Invalid e-mail address \"")) << connection.Error;
            // The error text quotes the address without its CR, LF or control byte.
            EXPECT_EQ(std::string::npos, connection.Error.find_first_of("\r\n\x01")) << connection.Error;
        }
        EXPECT_TRUE(connection.Disconnect()) << connection.Error;
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Only greetings and QUIT ever reached the server, so every bad address was refused before any
    // command about the message was sent.
    for (const std::string& line : lines) EXPECT_TRUE(line.starts_with("HELO ") || line == "QUIT") << line;
}

}  // namespace
}  // namespace qv
