/*
 * Checks the HTML pieces a run writes to its submission log, error log and batch log: headers,
 * branding, the stop line, closings, escaping and length cuts. Each test builds RunLogs from the
 * fixture state and clock. It then calls the writers in the order a run does: batch rows, headers,
 * table rows, stop line, closings, then the error-log closing. Finally it compares whole files or
 * searches them for one piece. The fixture clock is advanced between headers and closings so the
 * run-time line has a known value.
 */
#include <gtest/gtest.h>

#include <array>

#include "LogFixture.h"
#include "logs/LogPieces.h"
#include "platform/AppendToFile.h"

namespace qv {
namespace {

// Opening text that every log shares, ahead of any branding and the TITLE line.
const std::string kBody =
    "<HTML>\n<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\"></HEAD>\n"
    "<BODY BGCOLOR=#C0C0C0 LINK=#FF0000 VLINK=#FF0000 ALINK=#FF0000>\n";
const std::string kTable = "<TABLE BORDER=ALL CELLSPACING=1 CELLPADDING=1>\n";
const std::string kStop = "<TR><TD><FONT COLOR=#0000FF> Submission Stopped Successfully</FONT>\n";

class LogPiecesTest : public ::testing::Test, protected test::LogFixture {
protected:
    // Each test gets logs for the same URL at the clock's current time; tests that need another
    // URL or different state build their own RunLogs.
    void SetUp() override { logs = MakeRunLogs(state, "http://host/shop", clock.Now()); }
    RunLogs logs;
};

TEST_F(LogPiecesTest, AnAbortedRunWithFailuresReadsAsAWholeInBothLogs) {
    WriteLogHeaders(state, logs, clock);
    AppendToFile(logs.SubmitLog, "<TR><TD>row\n");
    // 3725 s = 3600 + 120 + 5, which the closing prints as "1 hours 2 minutes and 5 seconds".
    clock.Advance(std::chrono::seconds(3725));
    WriteStopLine(logs, clock);
    // Two successes out of three give 2 / 3 * 100 = 66.67, printed with two decimals.
    WriteLogClosings(state, logs, 2, 3, clock);
    WriteErrorLogClosing(logs, "/p/ERRORS/host-shop-03140905.qv2", clock);

    // The submission log holds the row, stop line, run time and ratio. The error log has no row,
    // time or ratio; instead it carries the debugging block, the failure-profile line and a
    // closing line with the date only.
    EXPECT_EQ(
        kBody + "<TITLE>Submission Log Of host-shop</TITLE>\n" +
            "<B>Submission Log File [Version 1.93.B] created on Thursday, March 14, 2002 at 09:05</B><BR>\n" +
            "<a href=\"file://" + logs.ErrorLog + " \"> Verbose Error Log</a><BR><BR>\n" +
            "<B>Now Submitting http://host/shop </B><BR>\n" + kTable + "<TR><TD>row\n" + kStop +
            "</TABLE>\n" + "<B>Submission took: 1 hours 2 minutes and 5 seconds</B><BR>\n" +
            "<BR>Effective Success Ratio for this submission: 66.67<BR>\n" + "</BODY>\n</HTML>\n",
        Read(logs.SubmitLog));
    EXPECT_EQ(
        kBody + "<TITLE>Submission Error Log Of host-shop</TITLE>\n" +
            "<B>Error Log File [Version 1.93.B] created on Thursday, March 14, 2002 at 09:05</B><BR>\n" +
            "Program Debugging Information:<BR>DIR: " + state.ProgramDir +
            "<BR>VER: 1.93.B<BR>DAT: October 10, 1999<BR><BR>" +
            "<B>Now Submitting http://host/shop </B><BR>\n" + kTable + kStop + "</TABLE>\n" +
            "<BR><B><I>Wrote Failure Profile /p/ERRORS/host-shop-03140905.qv2</B></I><BR>\n" +
            "<B>Error Log File closed on Thursday, March 14, 2002 </B><BR>\n" + "</BODY>\n</HTML>\n",
        Read(logs.ErrorLog));
}

// Without WriteErrorLogClosing, the error log ends at its closed table with no BODY or HTML end
// tags.
TEST_F(LogPiecesTest, ARunWithoutFailuresLeavesTheErrorLogEndingWithItsTable) {
    WriteLogHeaders(state, logs, clock);
    WriteLogClosings(state, logs, 3, 3, clock);
    EXPECT_TRUE(Read(logs.ErrorLog).ends_with(kTable + "</TABLE>\n"));
}

TEST_F(LogPiecesTest, BrandingPiecesFollowTheBodyTagInBothLogs) {
    struct Case {
        std::array<const char*, 4> lines;  // branding lines 7, 8, 9, 10
        std::string pieces;
    } cases[] = {
        {{"logo.gif", "NULL", "NULL", "NULL"},
         "<CENTER><IMG SRC=\"..\\logo.gif\" alt=\"Vendor's Graphic\"></CENTER><BR>"},
        {{"http://vendor/logo.gif", "NULL", "NULL", "NULL"},
         "<CENTER><IMG SRC=\"http://vendor/logo.gif\" alt=\"Vendor's Graphic\"></CENTER><BR>"},
        {{"NULL", "Edition", "NULL", "NULL"}, "<CENTER><H3>Product: Edition</H3></CENTER>"},
        {{"NULL", "Edition", "2000", "NULL"}, "<CENTER><H3>Product: Edition 2000</H3></CENTER>"},
        {{"NULL", "NULL", "2000", "help@vendor"},
         "<CENTER>Mail Support At: <a href=\"mailto:help@vendor\">help@vendor</a></CENTER><BR>"},
    };
    // Both logs are removed first so each case reads only the text of its own headers.
    for (const auto& c : cases) {
        DeleteFileIfPresent(logs.SubmitLog);
        DeleteFileIfPresent(logs.ErrorLog);
        // Branding[2] is the name the H3 line starts with; entries 6 to 9 take the case's four
        // lines, and "NULL" marks a line as absent.
        state.Branding[2] = "Product";
        for (int i = 0; i < 4; ++i)
            state.Branding[6 + static_cast<size_t>(i)] = c.lines[static_cast<size_t>(i)];
        // The cases show that a plain logo name gets a "..\" prefix while a URL stays as given. A
        // year only shows beside an edition: the last case has a year but no edition and yields
        // just the mail line.
        WriteLogHeaders(state, logs, clock);
        EXPECT_TRUE(Read(logs.SubmitLog).starts_with(kBody + c.pieces + "<TITLE>Submission Log Of"))
            << c.pieces;
        EXPECT_TRUE(Read(logs.ErrorLog).starts_with(kBody + c.pieces + "<TITLE>Submission Error Log Of"))
            << c.pieces;
    }
}

TEST_F(LogPiecesTest, BatchModeWritesItsRowsLinksAndClosingLinesToTheBatchLog) {
    state.RunProfile = "/home/me/one.qv2";
    state.BatchLogPath = dir.File("batch.htm");
    // Batch rows name the profile and the URL before any log exists; the closings later add links,
    // run time and ratio to the same batch file.
    WriteBatchRunRows(state, "http://host/shop", clock);
    WriteLogHeaders(state, logs, clock);
    // 61 s prints as 0 hours 1 minutes and 1 seconds; with 0 of 0 sites the ratio prints as 0.00.
    clock.Advance(std::chrono::seconds(61));
    WriteLogClosings(state, logs, 0, 0, clock);
    EXPECT_EQ(std::string("<TR><TD><B>/home/me/one.qv2</B><BR>\n") + "<TR><TD><I>http://host/shop</I><BR>\n" +
                  "<TR><TD>" + "Submission Log Of host-shop<BR>\n" + "<a href=\"file://" + logs.SubmitLog +
                  " \"> Submission Log</a><BR><BR>\n" + "<a href=\"file://" + logs.ErrorLog +
                  " \"> Verbose Error Log</a><BR><BR>\n" +
                  "<B>Submission took: 0 hours 1 minutes and 1 seconds</B><BR>\n" +
                  "<BR>Effective Success Ratio for this submission: 0.00<BR>\n",
              Read(state.BatchLogPath));

    // A deep run is no batch run.
    DeleteFileIfPresent(state.BatchLogPath);
    // A RunProfile of "DEEP" turns batch logging off, so the batch file is never created.
    state.RunProfile = "DEEP";
    WriteBatchRunRows(state, "http://host/shop", clock);
    WriteLogHeaders(state, logs, clock);
    WriteLogClosings(state, logs, 1, 1, clock);
    EXPECT_FALSE(FileExists(state.BatchLogPath));
}

// Every field fed from data carries markup, or a quote that would end an attribute early, so each
// writer's escaping is exercised.
TEST_F(LogPiecesTest, TextsFromDataAreEscapedInEveryPiece) {
    state.Branding[2] = "A&B <i>Tools</i>";
    state.Branding[6] = "logo.gif\" onerror=\"x";
    state.Branding[7] = "<script>";
    state.Branding[9] = "help@vendor\"><script>";
    state.RunProfile = "/home/me/<b>.qv2";
    state.BatchLogPath = dir.File("batch.htm");
    state.ProgramDir = "/opt/<dir>";
    // The URL's & and < must reach the logs as &amp; and &lt;, as checked further down.
    RunLogs marked = MakeRunLogs(state, "http://host/?a=1&b=<script>alert(1)</script>", clock.Now());
    WriteBatchRunRows(state, marked.UrlText, clock);
    WriteLogHeaders(state, marked, clock);
    WriteLogClosings(state, marked, 0, 1, clock);
    WriteErrorLogClosing(marked, "/p/ERRORS/<x>.qv2", clock);
    // The same four markers must be absent from all three files.
    for (const std::string& path : {marked.SubmitLog, marked.ErrorLog, state.BatchLogPath}) {
        const std::string text = Read(path);
        SCOPED_TRACE(path);
        EXPECT_EQ(std::string::npos, text.find("<script>"));
        EXPECT_EQ(std::string::npos, text.find("<b>"));
        EXPECT_EQ(std::string::npos, text.find("<dir>"));
        EXPECT_EQ(std::string::npos, text.find("\" onerror"));
    }
    const std::string submitLog = Read(marked.SubmitLog);
    EXPECT_NE(std::string::npos, submitLog.find("<B>Now Submitting http://host/?a=1&amp;b=&lt;script&gt;"));
    // The product name and the edition line are joined by ": ", and both are escaped.
    EXPECT_NE(std::string::npos,
              submitLog.find("<CENTER><H3>A&amp;B &lt;i&gt;Tools&lt;/i&gt;: &lt;script&gt;"));
    EXPECT_NE(std::string::npos, Read(marked.ErrorLog).find("DIR: /opt/&lt;dir&gt;<BR>"));
    EXPECT_NE(std::string::npos, Read(marked.ErrorLog).find("Wrote Failure Profile /p/ERRORS/&lt;x&gt;.qv2"));
}

TEST(LogClosingTexts, RatioAndRunTime) {
    EXPECT_EQ("<BR>Effective Success Ratio for this submission: 0.00<BR>\n", SuccessRatioLine(0, 0));
    EXPECT_EQ("<BR>Effective Success Ratio for this submission: 66.67<BR>\n", SuccessRatioLine(2, 3));
    EXPECT_EQ("<BR>Effective Success Ratio for this submission: 100.00<BR>\n", SuccessRatioLine(3, 3));
    EXPECT_EQ("<B>Submission took: 0 hours 0 minutes and 40 seconds</B><BR>\n", RunTimeLine(40));
    // 26 * 3600 = 93600 s reads as 2 hours: the hour count shown wraps at 24.
    EXPECT_EQ("<B>Submission took: 2 hours 0 minutes and 0 seconds</B><BR>\n", RunTimeLine(26 * 3600));
}

TEST_F(LogPiecesTest, LongValuesAreCutSoEveryPieceKeepsItsTagsAndLineEnd) {
    // A 307-byte URL pushes both the log-link line and the "Now Submitting" line past the line
    // limit.
    std::string url = "http://" + std::string(300, 'u');
    RunLogs longLogs = MakeRunLogs(state, url, clock.Now());
    WriteLogHeaders(state, longLogs, clock);
    std::string log = Read(longLogs.SubmitLog);
    // Every line of the log is whole: the table still opens on a line of its own.
    EXPECT_NE(std::string::npos, log.find(" </B><BR>\n" + kTable));
    size_t link = log.find("<a href=\"file://");
    ASSERT_NE(std::string::npos, link);
    size_t end = log.find('\n', link);
    // The link line, newline included, is at most 255 bytes; the cut falls inside the URL so the
    // closing text survives whole.
    EXPECT_LE(end - link + 1, 255u);
    EXPECT_TRUE(log.substr(link, end - link).ends_with("uuu \"> Verbose Error Log</a><BR><BR>"));
    size_t now = log.find("<B>Now Submitting ");
    // The "Now Submitting" line is cut to exactly 255 bytes counting its newline.
    EXPECT_EQ(255u, log.find('\n', now) - now + 1);
}

}  // namespace
}  // namespace qv
