#pragma once
// The logging of one collected site: its row in the submission log, its
// error line in the error log when it failed, and its transaction in
// HTMLDUMP.WRI when HTML dumps are wanted.
namespace qv {

class Clock;
struct ProgramState;
struct TransactionRecord;

// Called by the run driver for every collected slot, after it has set the
// control block's Result, Status and ResultRow. Judges the record
// (TransactionSucceeded); on failure sets Control.Success to 0, turns a
// success row into the failure row, and writes the error line with its
// detail text to Control.ErrorLogFile. The row goes to Control.SubmitLogFile.
void WriteSubmitErrorLine(const ProgramState& state, TransactionRecord& record, Clock& clock);

}  // namespace qv
