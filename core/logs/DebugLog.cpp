/*
 * Builds the trace lines of DEBUG.WRI and writes them, and the names for SiteErr.wri, through
 * AppendToFile only when their setting allows it. The builders in debuglog only return text, and
 * the caller passes each line to AppendDebugLine with the flag that governs it, so a line is
 * formatted even when it is then dropped. Timed lines read the passed-in Clock, so a test can fix
 * the time they show.
 */
#include "logs/DebugLog.h"

#include "logs/LogNames.h"
#include "logs/LogText.h"
#include "platform/AppendToFile.h"
#include "platform/Clock.h"
#include "state/ProgramState.h"

namespace qv {

// Any nonzero flag writes, and every kind of trace line goes to the same DebugLogPath.
void AppendDebugLine(const ProgramState& state, int32_t flag, const std::string& text, Clock& clock) {
    if (flag) AppendToFile(state.DebugLogPath, text, clock);
}

// This is governed by VerboseLog rather than by a flag passed in, and the name goes out with no
// line end, so successive names run together in the file.
void AppendSiteErrName(const ProgramState& state, const std::string& siteName, Clock& clock) {
    if (state.VerboseLog) AppendToFile(SiteErrPath(state), siteName, clock);
}

namespace debuglog {

namespace {
// This is local wall time, for example "09:05:03".
std::string Now(Clock& clock) {
    return FormatLocalTime("%H:%M:%S", clock.Now());
}

// Slot 7 at 09:05:03 with "Logging Transaction" gives "09:05:03: 007: Logging Transaction\r\n".
std::string TimedSlotLine(Clock& clock, int slot, const char* what) {
    return FormatText("%s: %03d: %s\r\n", Now(clock).c_str(), slot, what);
}
}  // namespace

// This line ends in "\n" alone, unlike the "\r\n" of the other site database lines.
std::string DuplicateSite(const std::string& typeCode, const std::string& name) {
    return "DUP: " + typeCode + " " + name + "\n";
}
std::string DeleteSiteListBegin() {
    return "********** Delete SiteList Begin**********\r\n";
}
// Number 12 and "abc" give "0012: abc\r\n"; a number past 9999 prints all of its digits.
std::string DeleteSiteListEntry(int number, const std::string& name) {
    return FormatText("%04d: %s\r\n", number, name.c_str());
}
std::string DeleteSiteListEnd() {
    return "********** Delete SiteList End**********\r\n";
}
std::string DeleteLookUpArrayBegin() {
    return "********** Delete LookUpArray Begin**********\r\n";
}
std::string DeleteLookUpArrayEntry(int number) {
    return FormatText("%04d\r\n", number);
}
std::string DeleteLookUpArrayEnd() {
    return "********** Delete LookUpArray End**********\r\n";
}

std::string PickedCategory(const std::string& category, const std::string& siteName) {
    return "Picked category " + category + " for site " + siteName + "\r\n";
}

std::string LoadedForSubmitHttp(const std::string& url, const std::string& postData,
                                const std::string& headers) {
    return "Loaded for submit \r\n" + url + "\r\n" + postData + "\r\n" + headers + "\r\n\r\n";
}
std::string LoadedForSubmitMail(const std::string& subject, const std::string& body) {
    return "Loaded for submit \r\n" + subject + "\r\n" + body + "\r\n\r\n";
}
std::string SubmittingToSite(int slot, const std::string& name) {
    return FormatText("%03d: Submitting to site: %s\r\n", slot, name.c_str());
}
std::string CompletedSite(int slot, const std::string& name) {
    return FormatText("%03d: Completed site: %s\r\n", slot, name.c_str());
}
// There is no line end: these are collected after kStillRunning, for example "Still Running: 003
// 017 ", and the result is written through StillRunningLine.
std::string StillRunningSlot(int slot) {
    return FormatText("%03d ", slot);
}
// Without FullLog the line carries no time.
std::string StillRunningLine(const std::string& list, bool fullLog, Clock& clock) {
    if (fullLog) return Now(clock) + ": " + list + "\n";
    return list + "\n";
}
std::string KillvarPauseChecks(Clock& clock) {
    return Now(clock) + ": Finished KILLVAR an PAUSE checks\r\n";
}
// FormatSpan renders the running time from whole seconds.
std::string ThreadRunningTime(Clock& clock, int slot, int64_t runSeconds) {
    return FormatText("%s: %03d: Thread Running Time %s\r\n", Now(clock).c_str(), slot,
                      FormatSpan(runSeconds).c_str());
}

std::string EnteringWriteSubmitErrorLine(Clock& clock, int slot) {
    return TimedSlotLine(clock, slot, "Entering WriteSubmitErrorLine");
}
std::string LoggingFullHtmlTransaction(Clock& clock, int slot) {
    return TimedSlotLine(clock, slot, "Logging FULL HTML TRANSACTION");
}
std::string LoggingHtmlTransaction(Clock& clock, int slot) {
    return TimedSlotLine(clock, slot, "Logging HTML TRANSACTION");
}
std::string LoggingTransaction(Clock& clock, int slot) {
    return TimedSlotLine(clock, slot, "Logging Transaction");
}
std::string LeavingWriteSubmitErrorLine(Clock& clock, int slot) {
    return TimedSlotLine(clock, slot, "Leaving WriteSubmitErrorLine");
}

}  // namespace debuglog
}  // namespace qv
