#pragma once
// Releasing and resetting the site list: the steps of the exit sequence and
// the resets between runs.
namespace qv {

struct Program;

// Frees every record; with DebugLog the begin, one "%04d: name" per record
// and end lines go to the debug log.
void DeleteSiteList(Program& program);
// Clears Selected in every record and resets both parts of all 30
// transaction records.
void ResetSelection(Program& program);
// Clears Failed in every record.
void ClearFailedFlags(Program& program);

// Empties program.lookUpArray; the keyword groups themselves are static data
// and stay. With DebugLog the begin, one "%04d" per entry and end lines go to
// the debug log.
void DeleteLookUpArray(Program& program);

}  // namespace qv
