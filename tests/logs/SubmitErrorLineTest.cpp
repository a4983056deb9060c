/*
 * Checks the row builders, the failure-detail texts and WriteSubmitErrorLine. SuccessRow,
 * FailureRow and ErrorLine build escaped table cells, and the failure row links to the error
 * line's anchor. DescribeFailure, HttpFailureText and MailFailureText turn a TransactionRecord's
 * return codes and messages into a detail text, cut to its size limit. WriteSubmitErrorLine
 * appends one transaction's outcome to the submission log. For failures it also writes the error
 * log, and it writes an HTML dump or a debug trace when the state's HtmlLog or FullLog flags are
 * set. The fixture fills slot 7 of a Transactions table, and Fail404 turns that record into a
 * failed HTTP transaction.
 */
#include <gtest/gtest.h>

#include "LogFixture.h"
#include "logs/LogNames.h"
#include "logs/LogRows.h"
#include "logs/SubmitErrorLine.h"
#include "state/SiteRecord.h"
#include "state/TransactionRecord.h"

namespace qv {
namespace {

// Builds a site entry; plain sites in these tests carry "NULL" as their picked category.
std::unique_ptr<SiteRecord> Site(const std::string& name, bool complex, const std::string& picked) {
    auto r = std::make_unique<SiteRecord>();
    r->Fields[field::Name] = name;
    r->Complex = complex ? 1 : 0;
    r->PickedCategory = picked;
    return r;
}

TEST(ResultRows, SuccessRowCarriesTheCategoryOfComplexRecordsOfThatName) {
    SiteList sites;
    sites.Add(Site("Alpha", true, "Arts"));
    sites.Add(Site("Beta", false, "NULL"));
    sites.Add(Site("Alpha", true, "Business"));
    // In the Dispatch phase, each complex record named Alpha adds a "Category:" cell, so two
    // records give two categories.
    EXPECT_EQ("SUCCESSFUL:<TD>Alpha<TD>Category: <TD>Arts<TD>Category: <TD>Business",
              SuccessRow("Alpha", sites, CollectPhase::Dispatch));
    // The Final phase looks at the first record of the name only, so only Arts shows.
    EXPECT_EQ("SUCCESSFUL:<TD>Alpha<TD>Category: <TD>Arts", SuccessRow("Alpha", sites, CollectPhase::Final));
    EXPECT_EQ("SUCCESSFUL:<TD>Beta", SuccessRow("Beta", sites, CollectPhase::Dispatch));
    // The final phase looks at the first record of the name only.
    SiteList plainFirst;
    plainFirst.Add(Site("Gamma", false, "NULL"));
    plainFirst.Add(Site("Gamma", true, "Kids"));
    // Gamma's first record is not complex, so no category appears even though the second record
    // has one.
    EXPECT_EQ("SUCCESSFUL:<TD>Gamma", SuccessRow("Gamma", plainFirst, CollectPhase::Final));
    // Names compare exactly.
    EXPECT_EQ("SUCCESSFUL:<TD>alpha", SuccessRow("alpha", sites, CollectPhase::Dispatch));
}

TEST(ResultRows, TheFailureRowLinksToTheAnchorOfTheErrorLine) {
    const std::string errorLog = "/p/ERRORS/host-03140905.HTM";
    // The link target is the error log path, "#" and the site name, matching the A NAME that
    // ErrorLine writes.
    EXPECT_EQ(
        "<FONT COLOR=#D00000><a href=\"/p/ERRORS/host-03140905.HTM#Site One\">FAILED:</FONT><TD>Site One",
        FailureRow("Site One", errorLog));
    EXPECT_EQ("<TR><TD><A NAME=\"Site One\">Site One<TD>detail</A>\n", ErrorLine("Site One", "detail"));
}

// Quotes become &quot; as well, so a name cannot end the href or NAME attribute early.
TEST(ResultRows, NamesCategoriesAndDetailsFromDataAreEscaped) {
    SiteList sites;
    sites.Add(Site("<b>Bold</b> & Co", true, "Arts \"&\" <Crafts>"));
    EXPECT_EQ(
        "SUCCESSFUL:<TD>&lt;b&gt;Bold&lt;/b&gt; &amp; Co<TD>Category: <TD>Arts &quot;&amp;&quot; "
        "&lt;Crafts&gt;",
        SuccessRow("<b>Bold</b> & Co", sites, CollectPhase::Dispatch));
    EXPECT_EQ(
        "<FONT COLOR=#D00000><a href=\"/p/E&amp;R.HTM#x&quot;&gt;&lt;script&gt;\">FAILED:</FONT><TD>"
        "x&quot;&gt;&lt;script&gt;",
        FailureRow("x\"><script>", "/p/E&R.HTM"));
    EXPECT_EQ(
        "<TR><TD><A NAME=\"A&lt;B\">A&lt;B<TD>HTTP.error [0] "
        "[&lt;/A&gt;&lt;script&gt;alert(1)&lt;/script&gt;]</A>\n",
        ErrorLine("A<B", "HTTP.error [0] [</A><script>alert(1)</script>]"));
}

struct DetailCase {
    const char* what;
    int httpRc;
    uint32_t httpHttpRc;
    int smtpRc;
    const char* httpError;
    const char* httpUrl;
    const char* httpStatus;
    const char* smtpError;
    const char* expected;
    // dump tells whether DescribeFailure asks for an HTML dump of the transaction.
    bool dump;
};

TEST(DetailTexts, EachFailureGetsItsOwnText) {
    const DetailCase cases[] = {
        {"method of no known kind", 0, 1, 1, "No Site Data Format Type", "", "", "",
         "HTTP.error [0] [No Site Data Format Type] [] [] [1] []", true},
        {"mail stopped by ABORT", 1, 1, 0, "", "", "", "Process Stopped", "SMTP.error [0] [Process Stopped]",
         false},
        {"page not found", 0, 404, 1, "Bad Response", "http://h/f", "Not Found", "",
         "HTTP.error [0] [Bad Response] [msg] [http://h/f] [404] [Not Found]", true},
        {"library error number", 0, 12007, 1, "Unresolved", "http://h/f", "", "",
         "HTTP.error [0] [Unresolved] [msg] [http://h/f] [12007] []", true},
        {"stopped for running too long", 1, 1, 1, "", "http://h/f", "", "",
         "UnHandled Error RC: [0] ERROR: [Thread Terminated] HTTP_HOST:[h] HTTP_RC:[1] HTTP_ERROR:[] "
         "HTTP_HTTP_RC:[1] HTTP_HTTP_STATUS:[] SMTP_RC:[1] SMTP_ERROR:[]",
         true},
    };
    for (const auto& c : cases) {
        Transactions t;
        TransactionRecord& r = t[3];
        r.HTTP_RC = c.httpRc;
        r.HTTP_HTTP_RC = c.httpHttpRc;
        r.SMTP_RC = c.smtpRc;
        r.Control.Result = 0;
        r.HTTP_ERROR = c.httpError;
        r.HTTP_URL = c.httpUrl;
        // The message is set only when a URL is, so the first case shows an empty message field.
        r.HTTP_MESSAGE = *c.httpUrl ? "msg" : "";
        r.HTTP_HTTP_STATUS = c.httpStatus;
        r.HTTP_HOST = "h";
        r.SMTP_ERROR = c.smtpError;
        r.ErrorNote = "Thread Terminated";
        // Control.Result is 0 in every case, so none of them counts as a success.
        EXPECT_FALSE(TransactionSucceeded(r)) << c.what;
        FailureDetail d = DescribeFailure(r);
        EXPECT_EQ(c.expected, d.text) << c.what;
        EXPECT_EQ(c.dump, d.dump) << c.what;
    }
}

TEST(DetailTexts, AreCutToTheirBufferWithoutSplittingACharacter) {
    Transactions t;
    TransactionRecord& r = t[0];
    r.HTTP_RC = 0;
    r.HTTP_HTTP_RC = 500;
    // An error of 1023 bytes alone fills the limit, so the prefix and the start of the error take
    // the whole 1023 bytes.
    r.HTTP_ERROR = std::string(1023, 'e');  // a full field by itself
    std::string text = HttpFailureText(r);
    EXPECT_EQ(1023u, text.size());
    EXPECT_EQ(0u, text.find("HTTP.error [0] [eee"));

    // A two-byte character that would straddle the last byte is left out.
    std::string prefix = "HTTP.error [0] [";
    // The 16-byte prefix plus 1006 'e's makes 1022 bytes. The two bytes of é would be the 1023rd
    // and 1024th, so the character is dropped whole and the text stays at 1022.
    std::string error(1023 - prefix.size() - 1, 'e');
    error += "\xC3\xA9tail";
    r.HTTP_ERROR = error;
    text = HttpFailureText(r);
    EXPECT_EQ(1022u, text.size());
    EXPECT_EQ('e', text.back());

    r.SMTP_RC = 0;
    r.SMTP_ERROR = std::string(255, 's');
    // 16 + 255 + 1 = 272 bytes is under the mail text's limit, so nothing is cut.
    EXPECT_EQ("SMTP.error [0] [" + std::string(255, 's') + "]", MailFailureText(r));
}

class WriteSubmitErrorLineTest : public ::testing::Test, protected test::LogFixture {
protected:
    void SetUp() override {
        logs = MakeRunLogs(state, "http://host/", clock.Now());
        // The slot number matches the index r is bound to, and it is the number the debug trace
        // prints.
        r.Control.Slot = 7;
        r.Control.SubmitLogFile = logs.SubmitLog;
        r.Control.ErrorLogFile = logs.ErrorLog;
        r.SITE_NAME = "Site One";
        r.HTTP_URL = "http://target/add";
        r.HTTP_PAGE = "Thanks";
        r.HTTP_ERROR = "";
        r.HTTP_HTTP_RC = 200;
    }
    void Fail404() {
        r.HTTP_RC = 0;
        r.HTTP_HTTP_RC = 404;
        r.HTTP_ERROR = "Bad Response";
        r.HTTP_HTTP_STATUS = "HTTP/1.0 404 Not Found";
        r.Control.Result = 0;
        // A failed record carries the failure row as its result row.
        r.Control.ResultRow = FailureRow("Site One", logs.ErrorLog);
    }
    std::string Dump() { return Read(HtmlDumpPath(state)); }

    RunLogs logs;
    Transactions t;
    // Declared after t: members are initialized in declaration order, so t exists when the
    // reference binds to t[7].
    TransactionRecord& r = t[7];
};

TEST_F(WriteSubmitErrorLineTest, ASuccessIsOneRowAndNothingInTheErrorLog) {
    // With HtmlLog and FullLog off, a success writes only its row and sets Success to 1.
    r.Control.Result = 1;
    r.Control.ResultRow = "SUCCESSFUL:<TD>Site One";
    WriteSubmitErrorLine(state, r, clock);
    EXPECT_EQ("<TR><TD>SUCCESSFUL:<TD>Site One\n", Read(logs.SubmitLog));
    EXPECT_FALSE(FileExists(logs.ErrorLog));
    EXPECT_EQ(1, r.Control.Success.load());
    EXPECT_FALSE(FileExists(HtmlDumpPath(state)));
    EXPECT_FALSE(FileExists(state.DebugLogPath));
}

TEST_F(WriteSubmitErrorLineTest, AFailureGetsItsRowAndAnErrorLineWhoseAnchorTheRowLinksTo) {
    Fail404();
    WriteSubmitErrorLine(state, r, clock);
    EXPECT_EQ(0, r.Control.Success.load());
    const std::string row = Read(logs.SubmitLog);
    EXPECT_EQ(
        "<TR><TD><FONT COLOR=#D00000><a href=\"" + logs.ErrorLog + "#Site One\">FAILED:</FONT><TD>Site One\n",
        row);
    EXPECT_EQ(
        "<TR><TD><A NAME=\"Site One\">Site One<TD>HTTP.error [0] [Bad Response] [] [http://target/add] "
        "[404] [HTTP/1.0 404 Not Found]</A>\n",
        Read(logs.ErrorLog));
}

TEST_F(WriteSubmitErrorLineTest, AFailureGivenTheSuccessRowIsStillLoggedAsFailed) {
    Fail404();
    // Control.Result decides the outcome, so the success text is replaced by a failure row.
    r.Control.ResultRow = "SUCCESSFUL:<TD>Site One";
    WriteSubmitErrorLine(state, r, clock);
    EXPECT_EQ("<TR><TD>" + FailureRow("Site One", logs.ErrorLog) + "\n", Read(logs.SubmitLog));
    EXPECT_NE(std::string::npos, Read(logs.ErrorLog).find("<A NAME=\"Site One\">"));
}

TEST_F(WriteSubmitErrorLineTest, HtmlDumpsOfSuccessesFailuresAndMailSites) {
    state.HtmlLog = 1;
    r.Control.Result = 1;
    r.HTTP_ERROR = "none";
    WriteSubmitErrorLine(state, r, clock);
    // A dump holds three lines: URL, page, and for a success the HTTP_ERROR text.
    EXPECT_EQ("http://target/add\nThanks\nnone\n", Dump());

    DeleteFileIfPresent(HtmlDumpPath(state));
    Fail404();
    r.HTTP_PAGE = "Not here";
    WriteSubmitErrorLine(state, r, clock);
    // For a failure the third line is empty, even though HTTP_ERROR is set.
    EXPECT_EQ("http://target/add\nNot here\n\n", Dump());

    // A mail site: its success dump is three empty texts; its failure no dump.
    DeleteFileIfPresent(HtmlDumpPath(state));
    Transactions mail;
    TransactionRecord& m = mail[2];
    m.Control.SubmitLogFile = logs.SubmitLog;
    m.Control.ErrorLogFile = logs.ErrorLog;
    m.SITE_NAME = "Mail Site";
    m.Control.Result = 1;
    // A mail site has no URL, page or HTTP error, so its success dump is three newlines.
    WriteSubmitErrorLine(state, m, clock);
    EXPECT_EQ("\n\n\n", Dump());
    DeleteFileIfPresent(HtmlDumpPath(state));
    m.SMTP_RC = 0;
    m.SMTP_ERROR = "Process Stopped";
    m.Control.Result = 0;
    WriteSubmitErrorLine(state, m, clock);
    // An SMTP failure writes no dump, matching dump false for the mail case in DetailTexts.
    EXPECT_FALSE(FileExists(HtmlDumpPath(state)));
    EXPECT_NE(std::string::npos,
              Read(logs.ErrorLog)
                  .find("<A NAME=\"Mail Site\">Mail Site<TD>SMTP.error [0] [Process Stopped]</A>\n"));
}

TEST_F(WriteSubmitErrorLineTest, FullLogTracesEachStepWithTimeAndSlot) {
    state.FullLog = 1;
    state.HtmlLog = 1;
    Fail404();
    WriteSubmitErrorLine(state, r, clock);
    // Each trace line is the time as HH:MM:SS, the slot padded to three digits, and the step,
    // ending in CRLF.
    EXPECT_EQ(
        "09:05:00: 007: Entering WriteSubmitErrorLine\r\n"
        "09:05:00: 007: Logging HTML TRANSACTION\r\n"
        "09:05:00: 007: Logging Transaction\r\n"
        "09:05:00: 007: Leaving WriteSubmitErrorLine\r\n",
        Read(state.DebugLogPath));
    DeleteFileIfPresent(state.DebugLogPath);
    r.HTTP_RC = 1;
    r.Control.Result = 1;
    r.Control.Success = 1;
    // A success with HTTP_RC 1 takes the full-transaction branch and traces that step instead.
    WriteSubmitErrorLine(state, r, clock);
    EXPECT_NE(std::string::npos,
              Read(state.DebugLogPath).find("09:05:00: 007: Logging FULL HTML TRANSACTION\r\n"));
}

}  // namespace
}  // namespace qv
