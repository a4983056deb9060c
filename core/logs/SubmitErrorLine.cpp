/*
 * Writes one collected site's log entries. It judges the record with TransactionSucceeded. On
 * failure it demotes the slot's verdict and row and chooses the detail text. It then appends the
 * row to the submission log and, for a failed verdict, the error line to the error log. When the
 * state asks for HTML logging it also dumps the transaction, and debug lines mark entry, each
 * logging step and exit.
 */
#include "logs/SubmitErrorLine.h"

#include "logs/DebugLog.h"
#include "logs/LogNames.h"
#include "logs/LogRows.h"
#include "platform/AppendToFile.h"
#include "state/ProgramState.h"
#include "state/TransactionRecord.h"

namespace qv {

void WriteSubmitErrorLine(const ProgramState& state, TransactionRecord& r, Clock& clock) {
    ThreadControl& c = r.Control;
    const int slot = c.Slot;
    AppendDebugLine(state, state.FullLog, debuglog::EnteringWriteSubmitErrorLine(clock, slot), clock);

    const std::string dumpPath = HtmlDumpPath(state);
    std::string detail;
    // A successful transaction is dumped in full (URL, page and error text), not only failed ones.
    if (TransactionSucceeded(r)) {
        if (state.HtmlLog) {
            AppendDebugLine(state, state.FullLog, debuglog::LoggingFullHtmlTransaction(clock, slot), clock);
            AppendToFile(dumpPath, r.HTTP_URL.str(), clock);
            AppendToFile(dumpPath, "\n", clock);
            AppendToFile(dumpPath, r.HTTP_PAGE.str(), clock);
            AppendToFile(dumpPath, "\n", clock);
            AppendToFile(dumpPath, r.HTTP_ERROR.str(), clock);
            AppendToFile(dumpPath, "\n", clock);
        }
    } else {
        c.Success = 0;
        // A failed site is never logged as successful, whatever row it was given.
        if (c.ResultRow.rfind("SUCCESSFUL:", 0) == 0)
            c.ResultRow = FailureRow(r.SITE_NAME.str(), c.ErrorLogFile);
        FailureDetail failure = DescribeFailure(r);
        detail = std::move(failure.text);
        // Only failures that DescribeFailure marks for a dump write the URL and page; a mail
        // failure writes nothing here.
        if (failure.dump && state.HtmlLog) {
            AppendDebugLine(state, state.FullLog, debuglog::LoggingHtmlTransaction(clock, slot), clock);
            AppendToFile(dumpPath, r.HTTP_URL.str(), clock);
            AppendToFile(dumpPath, "\n", clock);
            AppendToFile(dumpPath, r.HTTP_PAGE.str(), clock);
            AppendToFile(dumpPath, "\n\n", clock);
        }
    }

    AppendDebugLine(state, state.FullLog, debuglog::LoggingTransaction(clock, slot), clock);
    AppendToFile(c.SubmitLogFile, "<TR><TD>" + c.ResultRow + "\n", clock);
    // This tests Control.Success and not the local verdict, so a failure the driver had already
    // set is logged even when the record itself passed.
    if (c.Success.load() == 0) {
        // A verdict of failure the record itself does not show still gets a detail.
        if (detail.empty()) detail = DescribeFailure(r).text;
        AppendToFile(c.ErrorLogFile, ErrorLine(r.SITE_NAME.str(), detail), clock);
    }
    AppendDebugLine(state, state.FullLog, debuglog::LeavingWriteSubmitErrorLine(clock, slot), clock);
}

}  // namespace qv
