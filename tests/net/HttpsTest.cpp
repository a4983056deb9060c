// https in the page transaction against real TLS servers on 127.0.0.1:
// nginx with certificates this test makes (good, expired, for another name,
// from an authority nobody trusts), a plain-text server where https is
// expected, and the practice server's own https side.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ChildProcess.h"
#include "PracticeServer.h"
#include "TempDir.h"
#include "TestServer.h"
#include "TlsCertificates.h"
#include "net/HttpTransaction.h"
#include "net/PageSession.h"
#include "net/TlsTrust.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "state/TransactionRecord.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The search resumes after the inserted text, so a replacement that contains `from` is not scanned
// again; replacing "@DIR@" in "a@DIR@b" with "/t" gives "a/tb".
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Clears the HTTP fields, then asks for the page to be read (HTTP_READPAGE 1) with a 5-second
// timeout. The tests then read the outcome from HTTP_HTTP_RC, HTTP_MESSAGE and HTTP_PAGE.
std::unique_ptr<TransactionRecord> Record(const std::string& url, const std::string& method = "GET") {
    auto r = std::make_unique<TransactionRecord>();
    ResetHttpPart(*r);
    r->HTTP_URL = url;
    r->HTTP_METHOD = method;
    r->HTTP_READPAGE = 1;
    r->HTTP_TIMEOUT_SEC = 5;
    return r;
}

// The extra authorities are process-wide: every test leaves them unset.
class ExtraAuthorities {
public:
    // The constructor sets the extra authority file and the destructor sets it back to empty. A
    // block around an instance limits the trust to that block, as the last nginx test does with
    // two blocks in a row.
    explicit ExtraAuthorities(const std::string& pem) { SetExtraTrustedCertificates(pem); }
    ~ExtraAuthorities() { SetExtraTrustedCertificates(""); }
};

// The certificates of one test: an authority of the test's own and server
// certificates it signed, good and bad, and one signed by a stranger.
class TestCertificates {
public:
    explicit TestCertificates(const test::TempDir& dir) : dir_(dir) {
        practice::PemPair stranger;
        // Each step is chained with &&, so the first failure skips the rest and leaves Ok() false;
        // SetUp asserts on it.
        ok_ = practice::MakeAuthority("Test CA", authority_) &&
              practice::MakeAuthority("Stranger CA", stranger);
        practice::ServerCertificateSpec good;
        practice::ServerCertificateSpec expired;
        // Seconds for 30 days and for one day, both negative, so the certificate's validity ends
        // before the test runs.
        expired.notBefore = -30 * 24 * 3600;
        expired.notAfter = -24 * 3600;
        practice::ServerCertificateSpec wrongName;
        wrongName.dnsNames = {"elsewhere.example"};
        wrongName.ipAddresses = {"127.0.0.2"};
        // "unknown-ca" is signed by the stranger authority, whose certificate is never written
        // out; only the test authority reaches test-ca.pem.
        ok_ = ok_ && Write(authority_, good, "good") && Write(authority_, expired, "expired") &&
              Write(authority_, wrongName, "wrong-name") && Write(stranger, good, "unknown-ca") &&
              practice::WritePem(CaFile(), authority_.certificate, false);
    }
    bool Ok() const { return ok_; }
    std::string CaFile() const { return dir_.File("test-ca.pem"); }

private:
    // Writes name.pem and name-key.pem into the test directory, for example good.pem and
    // good-key.pem.
    bool Write(const practice::PemPair& by, const practice::ServerCertificateSpec& spec,
               const std::string& name) {
        practice::PemPair server;
        return practice::MakeServerCertificate(by, spec, server) &&
               practice::WritePem(dir_.File(name + ".pem"), server.certificate, false) &&
               practice::WritePem(dir_.File(name + "-key.pem"), server.key, true);
    }

    // A reference: the TempDir must outlive this object. The fixture declares dir_ before
    // certificates_, so the directory is built first.
    const test::TempDir& dir_;
    practice::PemPair authority_;
    bool ok_ = false;
};

class NginxHttpsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string nginx = test::FindProgram({"/usr/sbin/nginx", "nginx"});
        // The test is skipped rather than failed on machines without nginx.
        if (nginx.empty()) GTEST_SKIP() << "nginx is not installed (scripts/setup installs nginx-light)";
        ASSERT_TRUE(certificates_.Ok());
        std::string conf;
        ASSERT_TRUE(
            ReadWholeFile(std::string(QV_SOURCE_DIR) + "/tests/net/fixtures/nginx-tls.conf.in", conf));
        fs::create_directories(dir_.File("www"));
        ASSERT_TRUE(WriteWholeFile(
            dir_.File("www/index.html"),
            "<html><head><title>Secure page</title></head>\n<body>Hello over <b>TLS</b></body></html>\n"));
        // @DIR@ is replaced once. Ports are replaced on a fresh copy in each attempt, so a retry
        // starts again from the placeholders.
        conf = ReplaceAll(conf, "@DIR@", dir_.path());
        // Up to three attempts, each with five new ports, so a port taken by another process
        // between choosing it and nginx binding only costs one attempt.
        for (int attempt = 0; attempt < 3 && !started_; ++attempt) {
            http_ = test::RefusedPort();
            good_ = test::RefusedPort();
            expired_ = test::RefusedPort();
            wrongName_ = test::RefusedPort();
            unknownCa_ = test::RefusedPort();
            std::string c = ReplaceAll(conf, "@HTTP_PORT@", std::to_string(http_));
            c = ReplaceAll(c, "@GOOD_PORT@", std::to_string(good_));
            c = ReplaceAll(c, "@EXPIRED_PORT@", std::to_string(expired_));
            c = ReplaceAll(c, "@WRONG_NAME_PORT@", std::to_string(wrongName_));
            c = ReplaceAll(c, "@UNKNOWN_CA_PORT@", std::to_string(unknownCa_));
            ASSERT_TRUE(WriteWholeFile(dir_.File("nginx.conf"), c));
            ASSERT_TRUE(nginx_.Start(
                {nginx, "-p", dir_.path(), "-c", dir_.File("nginx.conf"), "-e", dir_.File("error.log")},
                dir_.File("nginx.out")));
            // Waits only for the plain port and the unknown-CA port, then checks that nginx is
            // still running; a failed attempt is stopped so it does not keep any port.
            started_ =
                test::WaitForPort(http_, 5000) && test::WaitForPort(unknownCa_, 5000) && nginx_.Running();
            if (!started_) nginx_.Stop();
        }
        // The failure message carries nginx's error log and its output.
        ASSERT_TRUE(started_) << "nginx did not start: " << test::ReadFileOrEmpty(dir_.File("error.log"))
                              << test::ReadFileOrEmpty(dir_.File("nginx.out"));
    }
    void TearDown() override { nginx_.Stop(); }

    static std::string Https(uint16_t port, const std::string& path) {
        return "https://127.0.0.1:" + std::to_string(port) + path;
    }
    void Run(TransactionRecord& r) { RunHttpTransaction(r, "", clock_); }

    test::TempDir dir_;
    TestCertificates certificates_{dir_};
    test::ChildProcess nginx_;
    bool started_ = false;
    uint16_t http_ = 0, good_ = 0, expired_ = 0, wrongName_ = 0, unknownCa_ = 0;
    SystemClock clock_;
};

TEST_F(NginxHttpsTest, GetAndPostOverHttps) {
    // Trusts the test authority for the whole test; the trust is removed when `trust` goes out of
    // scope.
    ExtraAuthorities trust(certificates_.CaFile());
    auto get = Record(Https(good_, "/index.html"));
    Run(*get);
    EXPECT_EQ(200u, get->HTTP_HTTP_RC) << get->HTTP_MESSAGE.str();
    EXPECT_EQ(1, get->HTTP_RC);
    EXPECT_EQ("Status Code is 200", get->HTTP_HTTP_STATUS.str());
    // The title and the body text of the index.html written in SetUp, with the markup dropped.
    EXPECT_EQ("Secure page\nHello over TLS\n", get->HTTP_PAGE.str());
    EXPECT_EQ("127.0.0.1", get->HTTP_HOST.str());

    auto post = Record(Https(good_, "/post"), "POST");
    post->HTTP_HEADERS = "Content-type: application/x-www-form-urlencoded\r\n";
    post->HTTP_POSTDATA = "name=Quorvantix&x=1";
    Run(*post);
    EXPECT_EQ(200u, post->HTTP_HTTP_RC) << post->HTTP_MESSAGE.str();
    // 19 is the length of the post data.
    EXPECT_EQ("posted 19 bytes", post->HTTP_PAGE.str());
    // HTTP/1.1 on https too: no HTTP/2 is negotiated.
    // nginx writes its access line once the request is finished.
    std::string log;
    // Polls up to 200 times at 10 ms intervals, about two seconds, until the POST line shows up in
    // the access log.
    for (int i = 0; i < 200 && log.find("POST /post") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log = test::ReadFileOrEmpty(dir_.File("access.log"));
    }
    EXPECT_NE(std::string::npos, log.find("\"POST /post HTTP/1.1\" 200")) << log;
}

TEST_F(NginxHttpsTest, FollowsHttpToHttpsAndARelativeLocation) {
    ExtraAuthorities trust(certificates_.CaFile());
    // The plain-http URL must be redirected to https and /relative must be followed through a
    // relative Location header. Both must end on the SetUp page with an empty message.
    for (const std::string& url :
         {"http://127.0.0.1:" + std::to_string(http_) + "/index.html", Https(good_, "/relative")}) {
        auto r = Record(url);
        Run(*r);
        EXPECT_EQ(200u, r->HTTP_HTTP_RC) << url << " " << r->HTTP_MESSAGE.str();
        EXPECT_EQ("", r->HTTP_MESSAGE.str()) << url;
        EXPECT_EQ("Secure page\nHello over TLS\n", r->HTTP_PAGE.str()) << url;
    }
}

TEST_F(NginxHttpsTest, EachTlsFailureHasItsNumberAndText) {
    ExtraAuthorities trust(certificates_.CaFile());
    // A server that speaks plain HTTP where TLS is expected.
    test::TestServer plainText([](test::TestConnection& c) {
        c.Send("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
        c.Pause(200);
    });
    struct Case {
        std::string url;
        uint32_t number;
        std::string text;
    } cases[] = {
        {Https(expired_, "/index.html"), 12037,
         "Error: (12037) The server's certificate has expired or is not yet valid"},
        {Https(wrongName_, "/index.html"), 12038,
         "Error: (12038) The server's certificate does not name the host 127.0.0.1"},
        {Https(unknownCa_, "/index.html"), 12045,
         "Error: (12045) The server's certificate was issued by an authority that is not trusted"},
        {"https://127.0.0.1:" + std::to_string(plainText.port()) + "/", 12157,
         "Error: (12157) A secure channel to the server could not be set up"},
    };
    for (const Case& c : cases) {
        auto r = Record(c.url);
        // A marker: a TLS failure must leave HTTP_HTTP_STATUS as it was, and the check after the
        // run shows this.
        r->HTTP_HTTP_STATUS = "before";
        Run(*r);
        EXPECT_EQ(c.number, r->HTTP_HTTP_RC) << c.url;
        // Only the start of the message is compared, so any text the failure appends after it is
        // allowed.
        EXPECT_TRUE(r->HTTP_MESSAGE.view().starts_with(c.text)) << c.url << ": " << r->HTTP_MESSAGE.str();
        EXPECT_EQ(1, r->HTTP_RC) << c.url;  // left as set, like every library failure
        EXPECT_EQ("before", r->HTTP_HTTP_STATUS.str()) << c.url;
        EXPECT_TRUE(r->HTTP_PAGE.empty()) << c.url;
    }
}

TEST_F(NginxHttpsTest, TheExtraAuthoritiesAreNeededAndAddedToTheSystems) {
    // With no extra authority, the good certificate is refused for its issuer, so the test
    // authority comes only from the extra setting.
    auto untrusted = Record(Https(good_, "/index.html"));
    Run(*untrusted);
    EXPECT_EQ(kErrorCertificateAuthority, untrusted->HTTP_HTTP_RC) << untrusted->HTTP_MESSAGE.str();

    {
        ExtraAuthorities trust(certificates_.CaFile());
        auto trusted = Record(Https(good_, "/index.html"));
        Run(*trusted);
        EXPECT_EQ(200u, trusted->HTTP_HTTP_RC) << trusted->HTTP_MESSAGE.str();
    }
    {
        // An extra file that cannot be read is said so; https is not tried without it.
        ExtraAuthorities broken(dir_.File("no-such-ca.pem"));
        auto r = Record(Https(good_, "/index.html"));
        Run(*r);
        // The unreadable path must appear in the message.
        EXPECT_EQ(kErrorSecureChannel, r->HTTP_HTTP_RC);
        EXPECT_NE(std::string::npos, r->HTTP_MESSAGE.str().find(dir_.File("no-such-ca.pem")))
            << r->HTTP_MESSAGE.str();
        // Plain http does not need the authorities.
        test::HttpTestServer plainServer(
            [](const test::ReceivedRequest&) { return test::HttpResponse(200, "", "ok"); });
        // Runs while the broken setting is still active, to show that plain http goes on working.
        auto plain = Record(plainServer.Url("/x"));
        Run(*plain);
        EXPECT_EQ(200u, plain->HTTP_HTTP_RC) << plain->HTTP_MESSAGE.str();
    }
}

// Order of lookup: a non-empty variable wins; an empty variable counts as unset; after that comes
// the file beside the configuration, and "" when it is missing. The file only has to exist, since
// one header line is enough. The environment is process-wide, so the test unsets the variable at
// the end.
TEST(ExtraAuthoritiesSetting, TheVariableOverridesTheFileBesideTheConfiguration) {
    test::TempDir dir;
    std::string beside = dir.File(kExtraCaFileName);
    unsetenv(kExtraCaVariable);
    EXPECT_EQ("", FindExtraTrustedCertificates(dir.path()));
    ASSERT_TRUE(WriteWholeFile(beside, "-----BEGIN CERTIFICATE-----\n"));
    EXPECT_EQ(beside, FindExtraTrustedCertificates(dir.path()));
    setenv(kExtraCaVariable, "/elsewhere/ca.pem", 1);
    EXPECT_EQ("/elsewhere/ca.pem", FindExtraTrustedCertificates(dir.path()));
    setenv(kExtraCaVariable, "", 1);
    EXPECT_EQ(beside, FindExtraTrustedCertificates(dir.path()));
    unsetenv(kExtraCaVariable);
}

TEST(PracticeHttps, ServesItsTargetsOverHttpsWithTheAuthorityItNames) {
    test::PracticeServer server;
    ASSERT_TRUE(server.Running()) << server.Output();
    ASSERT_TRUE(FileExists(server.CaFile())) << server.Output();
    ExtraAuthorities trust(server.CaFile());
    SystemClock clock;
    struct Case {
        std::string url;
        std::string method;
        const char* page;
    } cases[] = {
        {server.HttpsUrl("/submit/alpha"), "POST", "Thank you! Your site was submitted to alpha."},
        {server.HttpsUrl("/moved/beta"), "GET", "Thank you! Your site was submitted to beta."},
        {server.HttpsUrl("/moved-relative/gamma"), "GET", "Thank you! Your site was submitted to gamma."},
        {server.Url("/to-https/delta"), "POST", "Thank you! Your site was submitted to delta."},
    };
    for (const Case& c : cases) {
        auto r = Record(c.url, c.method);
        // Post data is set on every case; the GET cases carry it too.
        r->HTTP_POSTDATA = "url=http%3A%2F%2Fexample.com";
        RunHttpTransaction(*r, "", clock);
        EXPECT_EQ(200u, r->HTTP_HTTP_RC) << c.url << " " << r->HTTP_MESSAGE.str();
        EXPECT_NE(std::string::npos, r->HTTP_PAGE.str().find(c.page)) << c.url << " " << r->HTTP_PAGE.str();
    }
    // delta started as a POST over http; the logged GET shows that the redirect to https turned it
    // into a GET.
    EXPECT_NE(std::string::npos, server.Output().find("HTTP GET /submit/delta -> 200")) << server.Output();
}

}  // namespace
}  // namespace qv
