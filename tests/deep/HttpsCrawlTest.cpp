// The crawl over https: the peer's certificate and host name are verified,
// so a site whose authority is not trusted cannot be read, and one whose
// authority is named as an extra trusted file can. The server is openssl's
// small web server on 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "ChildProcess.h"
#include "TempDir.h"
#include "deep/CrawlJob.h"
#include "platform/WakeSignal.h"

namespace qv {
namespace {

// Binding to port 0 (the value-initialised address leaves sin_port at zero) makes the kernel pick
// an unused loopback port. getsockname reads that choice back. The socket is closed before
// returning so that the server started later can bind the same port. The result is converted from
// network byte order.
uint16_t FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

class HttpsCrawlTest : public ::testing::Test {
protected:
    // The certificate is self-signed for two days. Its only authority is itself, so a crawl that
    // has no extra trusted file must refuse it. index.html links to page.html, which gives the
    // trusted crawl exactly two pages to find.
    void SetUp() override {
        openssl_ = test::FindProgram({"/usr/bin/openssl", "/bin/openssl"});
        ASSERT_FALSE(openssl_.empty()) << "openssl is missing: run scripts/setup";
        test::ChildProcess make;
        ASSERT_TRUE(make.Start({openssl_, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                dir_.File("key.pem"), "-out", dir_.File("cert.pem"), "-days", "2", "-subj",
                                "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                               dir_.File("req.txt")));
        // This waits up to 20000 ms for openssl to write key.pem and cert.pem. The server below
        // needs both files to exist when it starts.
        ASSERT_EQ(0, make.Wait(20000));
        std::ofstream(dir_.File("index.html"))
            << "<html><head><title>Secure Home</title></head><body><a href=\"page.html\">p</a></body></html>";
        std::ofstream(dir_.File("page.html")) << "<title>Secure Page</title>";
        port_ = FreePort();
        // openssl's web server serves files of its working directory.
        ASSERT_TRUE(server_.Start({"/bin/sh", "-c",
                                   "cd '" + dir_.path() + "' && exec '" + openssl_ +
                                       "' s_server -quiet -accept 127.0.0.1:" + std::to_string(port_) +
                                       " -cert cert.pem -key key.pem -WWW"},
                                  dir_.File("server.txt")));
        // Waiting until the port accepts connections means the first crawl fails on the
        // certificate and not on a server that is still starting.
        ASSERT_TRUE(test::WaitForPort(port_, 10000));
    }

    // Each call gets its own WakeSignal. The method waits in at most 300 slices of 100 ms, about
    // 30 seconds in total, until job.Done is set. It then joins the crawl thread before the local
    // signal goes out of scope. It fills in the URL and the timeouts itself, so a caller sets only
    // other options, such as the extra trusted file.
    CrawlJob& Crawl(CrawlJob& job) {
        WakeSignal wake;
        job.Url = "https://127.0.0.1:" + std::to_string(port_) + "/index.html";
        job.Wake = &wake;
        job.Options.connectTimeoutMs = 5000;
        job.Options.timeoutMs = 10000;
        // The generation is taken before StartCrawl. A wake that arrives before the first wait
        // then still counts as newer than seen.
        uint64_t seen = wake.Generation();
        StartCrawl(job);
        // The comma expression waits for a generation newer than seen and then records the current
        // one. The next round therefore sleeps only until another wake arrives, not on one it has
        // already handled.
        for (int i = 0; i < 300 && !job.Done; ++i) seen = (wake.WaitFor(seen, 100), wake.Generation());
        EXPECT_TRUE(job.Done);
        job.Thread.Join();
        return job;
    }

    test::TempDir dir_;
    std::string openssl_;
    test::ChildProcess server_;
    uint16_t port_ = 0;
};

// Both jobs crawl the same server. The only difference is extraCaFile, so the refusal in the first
// job comes from certificate verification alone.
TEST_F(HttpsCrawlTest, UntrustedAuthorityIsRefusedATrustedOneRead) {
    CrawlJob refused;
    Crawl(refused);
    EXPECT_EQ("ERROR OPENING", refused.Message);
    EXPECT_TRUE(refused.Found.empty());

    CrawlJob trusted;
    trusted.Options.extraCaFile = dir_.File("cert.pem");
    Crawl(trusted);
    EXPECT_EQ("", trusted.Message);
    // Found lists the start page first and then the linked page. The relative href "page.html" is
    // resolved against the https start URL, port included.
    ASSERT_EQ(2u, trusted.Found.size());
    EXPECT_EQ("Secure Home", trusted.Found[0].Title);
    EXPECT_EQ("https://127.0.0.1:" + std::to_string(port_) + "/page.html", trusted.Found[1].Url);
    EXPECT_EQ("Secure Page", trusted.Found[1].Title);
}

}  // namespace
}  // namespace qv
