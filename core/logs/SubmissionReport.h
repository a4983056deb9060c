#pragma once
// The submission report: a run's submission log rewritten in place so that
// it opens with a summary of the site profile and its table ends with the
// count of successful sites, the failed and terminated rows gathered
// together, and the count of unsuccessful ones.
#include <string>

namespace qv {

class Clock;
class Form;

// Builds the report in ProgramDir/LOGS/NEWLOG.HTML from the log at `logPath`
// and the main window's profile fields, then copies it over the log and
// deletes it. Does nothing when the log does not exist; leaves the log as it
// was when it cannot be read or the report cannot be written whole.
void WriteSubmissionReport(const std::string& logPath, const std::string& programDir, Form& mainForm,
                           Clock& clock);

}  // namespace qv
