/*
 * Exercises the URL splitters and the client socket layer. SplitHttpUrl and CrackUrl are checked
 * against tables of inputs, while OpenClientSocket, SendAll, ReceiveOnce and CloseClientSocket run
 * against a local TestServer. The ResolveHookTest fixture replaces the name lookup with counting
 * fakes through SetResolveHookForTests, so retry rules and the connect bound can be checked
 * without real DNS. Its TearDown removes the hook so later tests resolve names normally.
 */
#include <gtest/gtest.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "TestServer.h"
#include "net/ClientSocket.h"
#include "net/HttpUrl.h"

namespace qv {
namespace {

// One row of the SplitHttpUrl table: the expected return value and, only when that value is 1, the
// host, port and path the split must produce.
struct SplitCase {
    const char* url;
    int result;
    const char* host;
    uint16_t port;
    const char* path;
};

TEST(SplitHttpUrl, MatchesTheFourPatternsInOrder) {
    // The rows pin down edge cases. A non-numeric port keeps the scheme's default port and leaves
    // ":abc/" in the path, and a space ends the path. Scheme matching is case-sensitive, and a
    // port above 65535 makes the whole split fail.
    const SplitCase cases[] = {
        {"http://somehost:8080/a/b?c=d", 1, "somehost", 8080, "/a/b?c=d"},
        {"http://somehost:8080", 1, "somehost", 8080, "/"},
        {"http://somehost", 1, "somehost", 80, "/"},
        {"http://somehost/x", 1, "somehost", 80, "/x"},
        {"http://somehost:abc/", 1, "somehost", 80, ":abc/"},
        {"http://somehost/a b", 1, "somehost", 80, "/a"},
        {"http://somehost:81 /x", 1, "somehost", 81, "/x"},
        {"https://somehost", 1, "somehost", 443, "/"},
        {"https://somehost:8443/a?b", 1, "somehost", 8443, "/a?b"},
        {"https://somehost/x", 1, "somehost", 443, "/x"},
        {"https://somehost:abc/", 1, "somehost", 443, ":abc/"},
        {"HTTPS://somehost/x", 0, "", 0, ""},
        {"httpsx://somehost/x", 0, "", 0, ""},
        {"HTTP://somehost/x", 0, "", 0, ""},
        {"Http://somehost:8080", 0, "", 0, ""},
        {"ftp://somehost/x", 0, "", 0, ""},
        {"somehost/x", 0, "", 0, ""},
        {"http:///x", 0, "", 0, ""},
        {"http://somehost:70000/x", 0, "", 0, ""},
    };
    for (const SplitCase& c : cases) {
        // Outputs start as sentinels ("unchanged", port 1), so a split that forgets to write a
        // field shows up as a mismatch.
        std::string host = "unchanged", path = "unchanged";
        uint16_t port = 1;
        EXPECT_EQ(c.result, SplitHttpUrl(c.url, host, port, path)) << c.url;
        // Outputs are compared only on success; a failing split may leave them in any state.
        if (c.result == 1) {
            EXPECT_EQ(c.host, host) << c.url;
            EXPECT_EQ(c.port, port) << c.url;
            EXPECT_EQ(c.path, path) << c.url;
        }
    }
}

TEST(SplitHttpUrl, TellsHttpsFromHttp) {
    std::string host, path;
    uint16_t port = 0;
    // Starts true, so the http case proves the flag is cleared rather than merely left false.
    bool secure = true;
    ASSERT_EQ(1, SplitHttpUrl("http://h/x", host, port, path, secure));
    EXPECT_FALSE(secure);
    ASSERT_EQ(1, SplitHttpUrl("https://h/x", host, port, path, secure));
    EXPECT_TRUE(secure);
}

TEST(SplitHttpUrl, RefusesHostsLongerThanTheCallersFields) {
    std::string host, path;
    uint16_t port = 0;
    EXPECT_EQ(1, SplitHttpUrl("http://" + std::string(255, 'h') + "/", host, port, path));
    EXPECT_EQ(0, SplitHttpUrl("http://" + std::string(256, 'h') + "/", host, port, path));
}

TEST(CrackUrl, SplitsAnySchemeButNeedsSchemeAndHost) {
    CrackedUrl u;
    // CrackUrl lowercases the scheme but keeps the host's letter case, drops the user:password
    // part and reads the explicit port.
    ASSERT_TRUE(CrackUrl("HTTP://user:pw@Example.com:8080/a/b?c=d", u));
    EXPECT_EQ("http", u.scheme);
    EXPECT_EQ("Example.com", u.host);
    EXPECT_EQ(8080, u.port);
    EXPECT_EQ("/a/b?c=d", u.object);
    // When a query follows the host with no path, the object gains a leading "/" and the port
    // falls back to 80 for http.
    ASSERT_TRUE(CrackUrl("http://h?q=1", u));
    EXPECT_EQ(80, u.port);
    EXPECT_EQ("/?q=1", u.object);
    ASSERT_TRUE(CrackUrl("ftp://h/file", u));
    EXPECT_EQ("ftp", u.scheme);
    // Refused inputs: no scheme, an empty host, a port above 65535 and a port containing a letter.
    EXPECT_FALSE(CrackUrl("/relative/path", u));
    EXPECT_FALSE(CrackUrl("http://", u));
    EXPECT_FALSE(CrackUrl("http://h:99999/", u));
    EXPECT_FALSE(CrackUrl("http://h:8o/", u));
}

// Counts calls made to the fake resolvers. It is shared across tests, so ResolveHookTest::SetUp
// zeroes it.
std::atomic<int> lookups{0};

int NotFound(const std::string&, uint32_t&) {
    lookups++;
    return EAI_NONAME;
}
int TryAgain(const std::string&, uint32_t&) {
    lookups++;
    return EAI_AGAIN;
}
// Fails once with EAI_NODATA, then answers with the loopback address in network byte order, where
// the test server listens.
int FoundOnSecondTry(const std::string&, uint32_t& address) {
    if (++lookups < 2) return EAI_NODATA;
    address = htonl(0x7f000001);
    return 0;
}

// Sleeps 1.5 s, longer than the 300 ms bounds used by its test, to show OpenClientSocket stops
// waiting on a lookup.
int NeverAnswers(const std::string&, uint32_t&) {
    lookups++;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return EAI_AGAIN;
}

class ResolveHookTest : public testing::Test {
protected:
    void SetUp() override { lookups = 0; }
    // Clears the hook so a failing test cannot leave a fake resolver in place for the tests after
    // it.
    void TearDown() override { SetResolveHookForTests(nullptr); }
};

TEST_F(ResolveHookTest, AHostNotFoundIsLookedUpTwice) {
    SetResolveHookForTests(NotFound);
    // EAI_NONAME leads to exactly one retry before kUnknownHost is returned.
    EXPECT_EQ(kUnknownHost, OpenClientSocket(80, "nowhere.example"));
    EXPECT_EQ(2, lookups.load());
}

TEST_F(ResolveHookTest, OtherLookupFailuresAreNotRepeated) {
    SetResolveHookForTests(TryAgain);
    // EAI_AGAIN is given up on after the first call.
    EXPECT_EQ(kUnknownHost, OpenClientSocket(80, "nowhere.example"));
    EXPECT_EQ(1, lookups.load());
}

TEST_F(ResolveHookTest, ALookupIsNotWaitedForPastTheConnectBound) {
    SetResolveHookForTests(NeverAnswers);
    auto start = std::chrono::steady_clock::now();
    // The {300, 300} bounds cap the wait: the call returns within 1 s although the hook takes 1.5
    // s.
    EXPECT_EQ(kUnknownHost, OpenClientSocket(80, "slow-dns.example", {300, 300}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(1, lookups.load());
}

TEST_F(ResolveHookTest, TheSecondLookupCanSucceed) {
    test::TestServer server([](test::TestConnection& c) { c.Send("hi"); });
    SetResolveHookForTests(FoundOnSecondTry);
    int fd = OpenClientSocket(server.port(), "flaky.example");
    ASSERT_GE(fd, 0);
    char buffer[8] = {};
    // The server sends "hi", so two bytes arrive once the retried lookup has reached it.
    EXPECT_EQ(2, ReceiveOnce(fd, buffer, sizeof buffer, 2000));
    EXPECT_EQ(0, CloseClientSocket(fd));
}

TEST(OpenClientSocket, ConnectsAndTalks) {
    test::TestServer server([](test::TestConnection& c) {
        std::string line = c.ReadLine();
        c.Send("echo " + line + "\r\n");
    });
    int fd = OpenClientSocket(server.port(), "127.0.0.1");
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(SendAll(fd, "ping\r\n", 2000));
    char buffer[64] = {};
    // "echo ping" plus CR LF is 11 bytes; the zeroed buffer keeps the text null-terminated for the
    // string compare.
    EXPECT_EQ(11, ReceiveOnce(fd, buffer, sizeof buffer, 2000));
    EXPECT_STREQ("echo ping\r\n", buffer);
    EXPECT_EQ(0, ReceiveOnce(fd, buffer, sizeof buffer, 2000));  // closed by the server
    EXPECT_EQ(0, CloseClientSocket(fd));
}

TEST(OpenClientSocket, AnUnresolvableHostGivesMinusOne) {
    EXPECT_EQ(kUnknownHost, OpenClientSocket(80, "no-such-host.invalid"));
}

TEST(OpenClientSocket, ARefusedPortGivesMinusThreeAndLeavesNoSocketOpen) {
    uint16_t port = test::RefusedPort();
    int before = test::OpenDescriptorCount();
    // Five refused attempts leave the descriptor count unchanged, so each failed connect closes
    // its own socket.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(kConnectFailed, OpenClientSocket(port, "127.0.0.1"));
    EXPECT_EQ(before, test::OpenDescriptorCount());
}

TEST(OpenClientSocket, ReceivingFromASilentServerIsBounded) {
    test::TestServer server([](test::TestConnection& c) { c.Pause(3000); });
    int fd = OpenClientSocket(server.port(), "127.0.0.1");
    ASSERT_GE(fd, 0);
    char buffer[8];
    auto start = std::chrono::steady_clock::now();
    // With a 200 ms bound and a server paused for 3 s, ReceiveOnce gives -1 well before 1.5 s.
    EXPECT_EQ(-1, ReceiveOnce(fd, buffer, sizeof buffer, 200));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    CloseClientSocket(fd);
}

}  // namespace
}  // namespace qv
