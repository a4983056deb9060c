#pragma once
// The lines of the trace file DEBUG.WRI (and SiteErr.wri). Each builder
// returns one line's text exactly as the file gets it; AppendDebugLine
// writes a line when its flag is set. A leading time is "%H:%M:%S", a slot
// number "%03d".
#include <cstdint>
#include <string>

namespace qv {

class Clock;
struct ProgramState;

// Appends `text` to DebugLogPath when `flag` (DebugLog, SiteLog or FullLog)
// is set. A failure to log is ignored.
void AppendDebugLine(const ProgramState& state, int32_t flag, const std::string& text, Clock& clock);

// SiteErr.wri: the name of a site the request builder gave up on, with no
// line end, when VerboseLog is set.
void AppendSiteErrName(const ProgramState& state, const std::string& siteName, Clock& clock);

namespace debuglog {

// Site database (DebugLog).
std::string DuplicateSite(const std::string& typeCode, const std::string& name);
std::string DeleteSiteListBegin();
std::string DeleteSiteListEntry(int number, const std::string& name);
std::string DeleteSiteListEnd();
std::string DeleteLookUpArrayBegin();
std::string DeleteLookUpArrayEntry(int number);
std::string DeleteLookUpArrayEnd();

// Request builder (SiteLog).
std::string PickedCategory(const std::string& category, const std::string& siteName);

// Run driver.
std::string LoadedForSubmitHttp(const std::string& url, const std::string& postData,
                                const std::string& headers);
std::string LoadedForSubmitMail(const std::string& subject, const std::string& body);
std::string SubmittingToSite(int slot, const std::string& name);
std::string CompletedSite(int slot, const std::string& name);
// "Still Running: " + "%03d " per running slot, collected during a pass.
inline constexpr const char* kStillRunning = "Still Running: ";
std::string StillRunningSlot(int slot);
// The collected list as written: list + "\n", or with FullLog "%s: %s\n".
std::string StillRunningLine(const std::string& list, bool fullLog, Clock& clock);
std::string KillvarPauseChecks(Clock& clock);
std::string ThreadRunningTime(Clock& clock, int slot, int64_t runSeconds);

// WriteSubmitErrorLine's own lines (FullLog).
std::string EnteringWriteSubmitErrorLine(Clock& clock, int slot);
std::string LoggingFullHtmlTransaction(Clock& clock, int slot);
std::string LoggingHtmlTransaction(Clock& clock, int slot);
std::string LoggingTransaction(Clock& clock, int slot);
std::string LeavingWriteSubmitErrorLine(Clock& clock, int slot);

}  // namespace debuglog
}  // namespace qv
