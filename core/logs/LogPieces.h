#pragma once
// The fixed pieces of a run's two HTML logs (and of the batch log in batch
// mode): the headers at the start of a run, the stop row after an abort, the
// closings at the end, and the error log's closing after failures. The run
// driver decides when each is written; every piece goes through AppendToFile.
// Every text that comes from data (branding, paths, the URL) is HTML-escaped.
#include <string>

#include "logs/LogNames.h"

namespace qv {

class Clock;
struct ProgramState;

// The first piece of both logs: the page's head declares UTF-8, so accented
// profile values show as typed.
extern const std::string kLogPageOpening;

// Pieces that carry a path, the URL or the program directory are formatted
// into buffers of this many bytes.
constexpr std::size_t kLogPieceBuffer = 256;

// Batch mode only: the profile's row and the URL's row in the batch log,
// written before the headers.
void WriteBatchRunRows(const ProgramState& state, const std::string& urlText, Clock& clock);

// Creates both logs (or appends to them) with their opening pieces, the
// branding pieces, the titles and the table openings.
void WriteLogHeaders(const ProgramState& state, const RunLogs& logs, Clock& clock);

// The stop row of an aborted run, in both logs.
void WriteStopLine(const RunLogs& logs, Clock& clock);

// "</TABLE>" in both logs, the run's time (now - RunStart) and the success
// ratio in the submission log (and the batch log in batch mode).
void WriteLogClosings(const ProgramState& state, const RunLogs& logs, double good, double done, Clock& clock);

// The error log's three closing lines; only for a run in which sites failed.
void WriteErrorLogClosing(const RunLogs& logs, const std::string& failureProfilePath, Clock& clock);

// The texts of the closing lines, as written.
std::string RunTimeLine(int64_t seconds);
std::string SuccessRatioLine(double good, double done);

}  // namespace qv
