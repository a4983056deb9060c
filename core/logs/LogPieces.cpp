/*
 * Appends the fixed HTML of a run's logs: the pieces that open the submission and error logs (and
 * add rows to the batch log) at a run's start, and the pieces that close them at its end. The
 * submission log is finished by the run's closing, while the error log stays open until its own
 * closing after failures. Each piece is a separate append, so the files hold the pieces in call
 * order, and all paths come from the RunLogs made at the run's start.
 */
#include "logs/LogPieces.h"

#include <chrono>

#include "logs/LogText.h"
#include "platform/AppendToFile.h"
#include "platform/Clock.h"
#include "state/ProgramState.h"

namespace qv {

const std::string kLogPageOpening =
    "<HTML>\n<HEAD>" + std::string(kHtmlCharsetMeta) +
    "</HEAD>\n<BODY BGCOLOR=#C0C0C0 LINK=#FF0000 VLINK=#FF0000 ALINK=#FF0000>\n";

namespace {
const char* const kDateFormat = "%A, %B %d, %Y";
const char* const kTimeFormat = "%H:%M";

// A text for both logs goes to the submission log first.
void ToBoth(const RunLogs& logs, const std::string& text, Clock& clock) {
    AppendToFile(logs.SubmitLog, text, clock);
    AppendToFile(logs.ErrorLog, text, clock);
}

bool Set(const std::string& brandingLine) {
    // "NULL" in a branding slot marks it unset; any other text, an empty one included, is shown.
    return brandingLine != "NULL";
}
}  // namespace

void WriteBatchRunRows(const ProgramState& state, const std::string& urlText, Clock& clock) {
    // Outside batch mode the batch log is not touched.
    if (!IsBatchMode(state)) return;
    // The batch log shows paths and URLs as text, whatever characters they hold.
    AppendToFile(state.BatchLogPath, "<TR><TD><B>" + HtmlEscape(state.RunProfile) + "</B><BR>\n", clock);
    AppendToFile(state.BatchLogPath, "<TR><TD><I>" + HtmlEscape(urlText) + "</I><BR>\n", clock);
}

void WriteLogHeaders(const ProgramState& state, const RunLogs& logs, Clock& clock) {
    const auto& b = state.Branding;
    const bool batch = IsBatchMode(state);

    ToBoth(logs, kLogPageOpening, clock);
    // The branding slots are used this way: 6 is a picture, 7 is a heading after slot 2 with 8
    // appended, and 9 is a support address; each is left out when its slot is "NULL".
    if (Set(b[6])) {
        // A picture on the web is taken as is; a local one lies beside the program.
        std::string source = b[6].find("://") != std::string::npos ? b[6] : "..\\" + b[6];
        ToBoth(logs, "<CENTER><IMG SRC=\"" + HtmlEscape(source) + "\" alt=\"Vendor's Graphic\"></CENTER><BR>",
               clock);
    }
    if (Set(b[7])) {
        std::string heading = "<CENTER><H3>" + HtmlEscape(b[2]) + ": " + HtmlEscape(b[7]);
        if (Set(b[8])) heading += " " + HtmlEscape(b[8]);
        ToBoth(logs, heading + "</H3></CENTER>", clock);
    }
    if (Set(b[9])) {
        // The escaped address serves both as the mailto target and as the link's shown text.
        const std::string address = HtmlEscape(b[9]);
        ToBoth(logs,
               "<CENTER>Mail Support At: <a href=\"mailto:" + address + "\">" + address + "</a></CENTER><BR>",
               clock);
    }
    const std::string baseName = HtmlEscape(logs.BaseName);
    // The titles differ per log, and the batch log gets the submission title as plain text in a
    // new row.
    AppendToFile(logs.SubmitLog, "<TITLE>Submission Log Of " + baseName + "</TITLE>\n", clock);
    if (batch) {
        AppendToFile(state.BatchLogPath, "<TR><TD>", clock);
        AppendToFile(state.BatchLogPath, "Submission Log Of " + baseName + "<BR>\n", clock);
    }
    AppendToFile(logs.ErrorLog, "<TITLE>Submission Error Log Of " + baseName + "</TITLE>\n", clock);

    // Both header lines use the run's start time rather than the time of writing, so a log's
    // created date and time match its file-name stamp.
    const std::string date = FormatLocalTime(kDateFormat, logs.RunStart);
    const std::string time = FormatLocalTime(kTimeFormat, logs.RunStart);
    AppendToFile(
        logs.SubmitLog,
        FormatPiece(kLogPieceBuffer, "<B>Submission Log File [Version %s] created on %s at %s</B><BR>\n",
                    {state.ProgramVersion, date, time}),
        clock);
    AppendToFile(logs.ErrorLog,
                 FormatPiece(kLogPieceBuffer, "<B>Error Log File [Version %s] created on %s at %s</B><BR>\n",
                             {state.ProgramVersion, date, time}),
                 clock);
    AppendToFile(logs.ErrorLog,
                 FormatPiece(kLogPieceBuffer,
                             "Program Debugging Information:<BR>DIR: %s<BR>VER: %s<BR>DAT: %s<BR><BR>",
                             {HtmlEscape(state.ProgramDir), state.ProgramVersion, state.ProgramDate}),
                 clock);

    // The link is built once and shared by the submission log and the batch log; the error log
    // itself carries no link.
    const std::string errorLink =
        FormatPiece(kLogPieceBuffer, "<a href=\"file://%s \"> Verbose Error Log</a><BR><BR>\n",
                    {HtmlEscape(logs.ErrorLog)});
    AppendToFile(logs.SubmitLog, errorLink, clock);
    if (batch) {
        AppendToFile(state.BatchLogPath,
                     FormatPiece(kLogPieceBuffer, "<a href=\"file://%s \"> Submission Log</a><BR><BR>\n",
                                 {HtmlEscape(logs.SubmitLog)}),
                     clock);
        AppendToFile(state.BatchLogPath, errorLink, clock);
    }

    const std::string nowSubmitting =
        FormatPiece(kLogPieceBuffer, "<B>Now Submitting %s </B><BR>\n", {HtmlEscape(logs.UrlText)});
    const std::string tableOpen = "<TABLE BORDER=ALL CELLSPACING=1 CELLPADDING=1>\n";
    // Each log gets its "Now Submitting" line before the table opening that WriteLogClosings later
    // ends.
    AppendToFile(logs.SubmitLog, nowSubmitting, clock);
    AppendToFile(logs.SubmitLog, tableOpen, clock);
    AppendToFile(logs.ErrorLog, nowSubmitting, clock);
    AppendToFile(logs.ErrorLog, tableOpen, clock);
}

void WriteStopLine(const RunLogs& logs, Clock& clock) {
    // The font tag goes in through %s, so the stop row shows in blue.
    ToBoth(logs, FormatText("<TR><TD>%s Submission Stopped Successfully</FONT>\n", "<FONT COLOR=#0000FF>"),
           clock);
}

std::string RunTimeLine(int64_t seconds) {
    // A clock set back before RunStart gives a negative span, which is shown as zero.
    if (seconds < 0) seconds = 0;
    // For example, 3725 seconds gives 1 hour and 5 seconds, with the minutes taken from
    // MinutesPart.
    return FormatText("<B>Submission took: %d hours %d minutes and %d seconds</B><BR>\n",
                      static_cast<int>((seconds / 3600) % 24), static_cast<int>(MinutesPart(seconds)),
                      static_cast<int>(seconds % 60));
}

std::string SuccessRatioLine(double good, double done) {
    // With no sites done the ratio is 0 instead of a division by zero; 3 good of 4 done prints
    // "75.00".
    double ratio = done > 0 ? good / done * 100.0 : 0.0;
    return FormatText("<BR>Effective Success Ratio for this submission: %04.2f<BR>\n", ratio);
}

void WriteLogClosings(const ProgramState& state, const RunLogs& logs, double good, double done,
                      Clock& clock) {
    const TimePoint closing = clock.Now();
    // Whole seconds from RunStart to now, with any fraction dropped.
    const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(closing - logs.RunStart).count();
    const bool batch = IsBatchMode(state);

    ToBoth(logs, "</TABLE>\n", clock);
    const std::string timeLine = RunTimeLine(seconds);
    AppendToFile(logs.SubmitLog, timeLine, clock);
    if (batch) AppendToFile(state.BatchLogPath, timeLine, clock);
    const std::string ratioLine = SuccessRatioLine(good, done);
    AppendToFile(logs.SubmitLog, ratioLine, clock);
    // The submission log is closed before the ratio reaches the batch log; the error log is left
    // open here.
    AppendToFile(logs.SubmitLog, "</BODY>\n</HTML>\n", clock);
    if (batch) AppendToFile(state.BatchLogPath, ratioLine, clock);
}

void WriteErrorLogClosing(const RunLogs& logs, const std::string& failureProfilePath, Clock& clock) {
    AppendToFile(logs.ErrorLog,
                 "<BR><B><I>Wrote Failure Profile " + HtmlEscape(failureProfilePath) + "</B></I><BR>\n",
                 clock);
    // Only the date is written, in the header's date format, with no time of closing.
    AppendToFile(logs.ErrorLog,
                 FormatText("<B>Error Log File closed on %s </B><BR>\n",
                            FormatLocalTime(kDateFormat, clock.Now()).c_str()),
                 clock);
    AppendToFile(logs.ErrorLog, "</BODY>\n</HTML>\n", clock);
}

}  // namespace qv
