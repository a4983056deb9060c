/*
 * Checks WriteSubmissionReport, which rewrites a finished submission log in place. It turns line
 * ends into CRLF and inserts a summary of the form's site fields just before the "Submission Log
 * File" header line. It moves failed and terminated rows after a count of successes and adds a
 * count of failures before the table closes. The rebuilt text goes through a work file found by
 * ReportWorkPath. Tests check that this file is gone afterwards, and that a log which cannot be
 * rebuilt is left as it was. The fixture fills a Form with one set of site values, and Summary()
 * gives the text these produce.
 */
#include <gtest/gtest.h>

#include "LogFixture.h"
#include "logs/LogNames.h"
#include "logs/LogPieces.h"
#include "logs/LogRows.h"
#include "logs/SubmissionReport.h"
#include "platform/AppendToFile.h"
#include "state/MainWindowLayout.h"
#include "state/SiteRecord.h"
#include "ui/Form.h"

namespace qv {
namespace {

class SubmissionReportTest : public ::testing::Test, protected test::LogFixture {
protected:
    void SetUp() override {
        // Tests write this file themselves, with WriteWholeFile or the log writers, before calling
        // Report.
        log = JoinPath(state.LogsDir, "host-03140905.HTM");
        form.SetText(ctl::Url, "http://host/");
        form.SetText(ctl::Title, "My Site");
        form.SetText(ctl::Company, "ACME");
        form.SetText(ctl::FirstName, "Ann");
        form.SetText(ctl::LastName, "Lee");
        form.SetText(ctl::EMail, "ann@host");
        form.SetText(ctl::Street1, "1 Main St");
        form.SetText(ctl::City, "Springfield");
        form.SetText(ctl::State, "IL");
        form.SetText(ctl::PostalCode, "62701");
        form.SetText(ctl::Description, "Best site");
    }
    void Report() { WriteSubmissionReport(log, state.ProgramDir, form, clock); }
    // The summary the fields above give, with the keyword text in its place.
    std::string Summary(const std::string& keywords, const std::string& street = "1 Main St") {
        // The street lines and the city run on without a separator, and the keyword text follows
        // the description directly.
        return "<HR><BR><CENTER><B>Submission Report Of:</B><BR><I>http://host/</I></CENTER><BR><BR>"
               "<B>WebSite Title:</B>My Site<BR><B>Company / Organization Name:</B>ACME<BR>"
               "<B>Contact Name:</B>Ann Lee<BR><B>Contact Email Address:</B>ann@host<BR>"
               "<B>Street Address:</B><BR>" +
               street + "Springfield,IL 62701<BR><BR><B>Web Site Description:</B><BR>Best site<BR>" +
               keywords + "<BR><HR><BR>\r\n";
    }

    std::string log;
    Form form;
};

// Ten rows: seven plain, two failure links and one starting with TERMINATED, so the counts come to
// 7 and 3.
TEST_F(SubmissionReportTest, FailedAndTerminatedRowsGatherAfterTheCountOfSuccesses) {
    std::string text =
        "<HTML>\n<TITLE>Submission Log Of host</TITLE>\n<B>Submission Log File [Version 1.93.B]</B>\n"
        "<TABLE BORDER=ALL>\n";
    const std::string f1 = FailureRow("f1", "/e.HTM");
    const std::string f2 = FailureRow("f2 TERMINATED", "/e.HTM");
    const std::string rows[] = {"ok1", f1, "ok2", "ok3", "TERMINATED t1", "ok4", f2, "ok5", "ok6", "ok7"};
    for (const std::string& row : rows) text += "<TR><TD>" + row + "\n";
    text += "</TABLE>\n<B>Submission took</B>\n";
    WriteWholeFile(log, text);
    Report();
    // The summary lands between TITLE and the header line. The failure-link rows come before
    // "TERMINATED t1", even though that row stood between them in the log.
    EXPECT_EQ("<HTML>\r\n<TITLE>Submission Log Of host</TITLE>\r\n" + Summary("") +
                  "<B>Submission Log File [Version 1.93.B]</B>\r\n<TABLE BORDER=ALL>\r\n"
                  "<TR><TD>ok1\r\n<TR><TD>ok2\r\n<TR><TD>ok3\r\n<TR><TD>ok4\r\n<TR><TD>ok5\r\n<TR><TD>ok6\r\n"
                  "<TR><TD>ok7\r\n"
                  "<TR><TD>7 Successful<TR><TD>"
                  "<TR><TD>" +
                  f1 + "\r\n<TR><TD>" + f2 + "\r\n<TR><TD>TERMINATED t1\r\n" +
                  "<TR><TD>3 UnSuccessful<TR><TD></TABLE>\r\n<B>Submission took</B>\r\n",
              Read(log));
    // The work file is removed once the log has been rewritten.
    EXPECT_FALSE(FileExists(ReportWorkPath(state.ProgramDir)));
}

// An empty table still gets both counts, placed just before </TABLE>.
TEST_F(SubmissionReportTest, AnEmptyTableCountsNothing) {
    WriteWholeFile(log, "<B>Submission Log File</B>\n<TABLE>\n</TABLE>\n");
    Report();
    EXPECT_TRUE(Read(log).ends_with(
        "<TABLE>\r\n<TR><TD>0 Successful<TR><TD><TR><TD>0 UnSuccessful<TR><TD></TABLE>\r\n"));
}

TEST_F(SubmissionReportTest, OnlyTheFirstTwelveKeywordsAndAHeadingOnlyForTheFirst) {
    struct Case {
        std::vector<std::pair<int, const char*>> keywords;  // grid position, text
        std::string shown;
    } cases[] = {
        {{{12, "k13"}, {13, "k14"}, {14, "k15"}, {15, "k16"}}, ""},
        {{{1, "two"}}, " two"},
        {{{0, "one"}, {2, "three"}, {11, "twelve"}, {12, "thirteen"}},
         "<B>Keywords:</B><BR>one three twelve"},
    };
    for (const auto& c : cases) {
        // The form is shared across cases, so all keyword fields are cleared first.
        for (int id : ctl::Keywords) form.SetText(id, "");
        for (const auto& [position, text] : c.keywords)
            form.SetText(ctl::Keywords[static_cast<size_t>(position)], text);
        WriteWholeFile(log, "<B>Submission Log File</B>\n");
        Report();
        EXPECT_EQ(Summary(c.shown) + "<B>Submission Log File</B>\r\n", Read(log)) << c.shown;
    }
}

TEST_F(SubmissionReportTest, TheSecondStreetLineFollowsTheFirstDirectly) {
    form.SetText(ctl::Street2, "Suite 5");
    // The "\r\r\n" soft break is removed so "one" and "two" join, while the plain "\r\n" stays.
    form.SetText(ctl::Description, "one\r\r\ntwo\r\nthree");  // a soft break from word wrapping
    WriteWholeFile(log, "<B>Submission Log File</B>\n");
    Report();
    std::string report = Read(log);
    EXPECT_NE(std::string::npos,
              report.find("<B>Street Address:</B><BR>1 Main StSuite 5<BR>Springfield,IL 62701"));
    EXPECT_NE(std::string::npos, report.find("<BR>onetwo\r\nthree<BR>"));
}

TEST_F(SubmissionReportTest, AMissingLogChangesNothing) {
    // With no log, no log file and no work file are created.
    Report();
    EXPECT_FALSE(FileExists(log));
    EXPECT_FALSE(FileExists(ReportWorkPath(state.ProgramDir)));
}

TEST_F(SubmissionReportTest, AWorkFileLeftFromBeforeDoesNotEndUpInTheReport) {
    // Text left in the work file must not reach the log: only the log's own line comes back, now
    // ending in CRLF.
    WriteWholeFile(ReportWorkPath(state.ProgramDir), "stale report\r\n");
    WriteWholeFile(log, "line\n");
    Report();
    EXPECT_EQ("line\r\n", Read(log));
}

TEST_F(SubmissionReportTest, ALogWhoseTableNeverClosedKeepsItsFailedRows) {
    const std::string failed = "<TR><TD>" + FailureRow("x", "/e.HTM");
    // With no </TABLE>, the counts are appended at the end, and the failed row still follows the
    // success count.
    WriteWholeFile(log, "<TABLE>\n<TR><TD>ok\n" + failed + "\n");
    Report();
    EXPECT_EQ("<TABLE>\r\n<TR><TD>ok\r\n<TR><TD>1 Successful<TR><TD>" + failed +
                  "\r\n<TR><TD>1 UnSuccessful<TR><TD>",
              Read(log));
}

TEST_F(SubmissionReportTest, AReportThatCannotBeWrittenWholeLeavesTheLogAsItWas) {
    // The report is built in LOGS under the program directory; without it no
    // piece can be written.
    test::TempDir elsewhere;
    std::string original = "<B>Submission Log File</B>\n<TABLE>\n</TABLE>\n";
    WriteWholeFile(log, original);
    // This directory has no LOGS folder, so the log keeps its LF endings and contents unchanged.
    WriteSubmissionReport(log, elsewhere.path(), form, clock);
    EXPECT_EQ(original, Read(log));
}

TEST_F(SubmissionReportTest, ALogReportedTwiceGetsNoDoubledLineEnds) {
    WriteWholeFile(log, "<TABLE>\n<TR><TD>ok\n</TABLE>\n");
    // The second pass finds CRLF already in place and adds a second pair of counts. The first
    // pair's rows count as neither success nor failure, so the numbers stay 1 and 0.
    Report();
    Report();
    EXPECT_EQ(
        "<TABLE>\r\n<TR><TD>ok\r\n<TR><TD>1 Successful<TR><TD><TR><TD>0 UnSuccessful<TR><TD>"
        "<TR><TD>1 Successful<TR><TD><TR><TD>0 UnSuccessful<TR><TD></TABLE>\r\n",
        Read(log));
}

// A whole log as the run writes it, with site names and profile values that
// look like the log's own markup or markers.
TEST_F(SubmissionReportTest, NamesThatLookLikeMarkersOrMarkupChangeNoCountAndNoPart) {
    SiteList sites;
    RunLogs logs = MakeRunLogs(state, "http://host/", clock.Now());
    log = logs.SubmitLog;
    form.SetText(ctl::Title, "<script>alert(1)</script>");
    WriteLogHeaders(state, logs, clock);
    // These names contain FAILED, </TABLE>, TERMINATED and the header text, but SuccessRow writes
    // them as successful rows.
    for (const char* name :
         {"FAILED Links", "Table </TABLE> Engine", "TERMINATED Search", "Submission Log File"})
        AppendToFile(logs.SubmitLog, "<TR><TD>" + SuccessRow(name, sites, CollectPhase::Dispatch) + "\n",
                     clock);
    AppendToFile(logs.SubmitLog, "<TR><TD>" + FailureRow("<TABLE> Finder", logs.ErrorLog) + "\n", clock);
    // Four successes out of five transactions match the rows written above.
    WriteLogClosings(state, logs, 4, 5, clock);
    Report();

    const std::string report = Read(log);
    // Counts overlapping matches too, since each search restarts one byte past the last hit.
    auto count = [&report](const std::string& what) {
        int n = 0;
        for (size_t at = report.find(what); at != std::string::npos; at = report.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(1, count("<TR><TD>4 Successful<TR><TD>"));
    EXPECT_EQ(1, count("<TR><TD>1 UnSuccessful<TR><TD>"));
    EXPECT_EQ(1, count(" Successful<TR><TD>")) << "the counts come once";
    EXPECT_EQ(1, count("<B>Submission Report Of:</B>")) << "the summary comes once";
    EXPECT_EQ(1, count("</TABLE>"));
    EXPECT_EQ(0, count("<script>"));
    EXPECT_EQ(1, count("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_EQ(1, count("Table &lt;/TABLE&gt; Engine"));
    // The failed row is gathered after the count of successes, the others stay in order.
    EXPECT_LT(report.find("FAILED Links"), report.find("4 Successful"));
    EXPECT_GT(report.find("&lt;TABLE&gt; Finder"), report.find("4 Successful"));
}

}  // namespace
}  // namespace qv
