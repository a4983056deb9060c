// qv-net as a site-database maintainer runs it.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "PracticeServer.h"
#include "QvNetToolFixture.h"
#include "SmtpTestServer.h"
#include "TempDir.h"
#include "TestServer.h"
#include "net/HttpTransaction.h"
#include "net/TlsTrust.h"
#include "platform/Paths.h"

namespace qv {
namespace {

// Run and dir_ come from the fixture. Run's result is compared with the tool's exit codes 0, 1 and
// 2, and its second argument receives the printed text.
class QvNetToolTest : public test::QvNetToolFixture {};

// With the extra CA variable unset, the HTTPS fetch exits 1 with 12045 in HTTP_HTTP_RC. Naming the
// server's CA file in it makes the same fetch succeed with 200.
TEST_F(QvNetToolTest, FetchOverHttpsTrustsTheAuthorityTheEnvironmentNames) {
    test::PracticeServer server;
    ASSERT_TRUE(server.Running()) << server.Output();
    std::string out;
    unsetenv(kExtraCaVariable);
    EXPECT_EQ(1, Run({"fetch", server.HttpsUrl("/submit/tool"), "--method", "POST", "--read"}, out));
    EXPECT_NE(std::string::npos, out.find("HTTP_HTTP_RC=12045\n")) << out;
    setenv(kExtraCaVariable, server.CaFile().c_str(), 1);
    EXPECT_EQ(0, Run({"fetch", server.HttpsUrl("/submit/tool"), "--method", "POST", "--read"}, out));
    // The variable is cleared right after the run that needs it, so the process environment is
    // left as it was for later tests.
    unsetenv(kExtraCaVariable);
    EXPECT_NE(std::string::npos, out.find("HTTP_HTTP_RC=200\n")) << out;
    EXPECT_NE(std::string::npos, out.find("Thank you! Your site was submitted to tool.")) << out;
}

// The server echoes the method, the body and any Referer. The tool prints one NAME=value line per
// record field, writing line breaks inside a value as the escapes \r\n and \n. The page comes out
// as text with the markup removed.
TEST_F(QvNetToolTest, FetchPrintsTheRecordFields) {
    test::HttpTestServer server([](const test::ReceivedRequest& r) {
        return test::HttpResponse(200, "",
                                  "<title>Got</title>\r\n" + r.method + " " + r.body + " " +
                                      (r.Has("referer") ? r.headers.at("referer") : "-"));
    });
    std::string out;
    // In --headers a literal \n separates headers; the record shows them joined by CRLF after the
    // tool's own Accept, User Agent and Host lines.
    EXPECT_EQ(0, Run({"fetch", server.Url("/submit/a"), "--method", "POST", "--data", "a=1&b=2", "--headers",
                      "Referer: http://r/\\nPragma: no-cache", "--read", "--timeout-ms", "2500", "--logs",
                      dir_.File("LOGS")},
                     out));
    EXPECT_EQ(
        "HTTP_RC=1\nHTTP_HTTP_RC=200\nHTTP_HOST=127.0.0.1\nHTTP_MESSAGE=\nHTTP_HTTP_STATUS=Status Code is "
        "200\n"
        "HTTP_HEADERS=Accept: " +
            std::string(kAcceptList) + "\\r\\nUser Agent: " + kAgentName +
            "\\r\\nHost: 127.0.0.1\\r\\nReferer: http://r/\\r\\nPragma: no-cache\\r\\n\\r\\n\n"
            "HTTP_PAGE=Got\\nPOST a=1&b=2 http://r/\n",
        out);
    // --logs names the directory that receives THREAD.WRI.
    EXPECT_TRUE(FileExists(dir_.File("LOGS/THREAD.WRI")));

    // A non-http URL exits 1 with the message in HTTP_MESSAGE; a missing URL is a usage error with
    // exit 2.
    EXPECT_EQ(1, Run({"fetch", "ftp://127.0.0.1/"}, out));
    EXPECT_NE(std::string::npos, out.find("HTTP_MESSAGE=Error: can only use URLs beginning with http://\n"))
        << out;
    EXPECT_EQ(2, Run({"fetch"}, out));
}

// "mail" prints the outcome of each of Connect, SendMail and Disconnect. "mail-once" prints only
// Sent and Result. Both deliver to the same server, so the second message is Messages()[1].
TEST_F(QvNetToolTest, MailAndMailOncePrintEachStep) {
    test::SmtpTestServer server;
    ASSERT_TRUE(WriteWholeFile(dir_.File("body.txt"), "Hello\n.\n"));
    std::vector<std::string> common = {"--server",    server.Address(),
                                       "--from",      "me@example.com",
                                       "--to",        "alpha@practice.quorvantix.example",
                                       "--subject",   "Hi",
                                       "--body-file", dir_.File("body.txt")};
    std::vector<std::string> mail = common;
    mail.insert(mail.begin(), "mail");
    std::string out;
    EXPECT_EQ(0, Run(mail, out));
    EXPECT_EQ("Connect=1 Error=OK\nSendMail=1 Error=OK\nDisconnect=1 Error=OK\n", out);

    std::vector<std::string> once = common;
    once.insert(once.begin(), "mail-once");
    EXPECT_EQ(0, Run(once, out));
    EXPECT_EQ("Sent=1\nResult=\n", out);
    ASSERT_EQ(2u, server.Messages().size());
    // The body file's lone "." line goes out as "..", each \n goes out as CRLF, and the data ends
    // with CRLF . CRLF.
    EXPECT_TRUE(server.Messages()[1].ends_with("\r\n\r\nHello\r\n..\r\n\r\n\r\n.\r\n"))
        << server.Messages()[1];

    // Nothing listens on the refused port, so mail-once exits 1 with Sent=0 and a connect error in
    // Result.
    EXPECT_EQ(1, Run({"mail-once", "--server", "127.0.0.1:" + std::to_string(test::RefusedPort()), "--from",
                      "a", "--to", "b"},
                     out));
    EXPECT_TRUE(out.starts_with("Sent=0\nResult=Couldn't Connect To 127.0.0.1:")) << out;
}

}  // namespace
}  // namespace qv
