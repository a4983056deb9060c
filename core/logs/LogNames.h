#pragma once
// The names of a run's files: the log base name taken from the URL field,
// the submission and error logs, the failure profile, and the trace files
// beside them.
#include <string>

#include "platform/Clock.h"

namespace qv {

struct ProgramState;

// Room for "-MMDDHHMM.HTM" (13 bytes) in a file name of at most 255 bytes.
constexpr std::size_t kMaxLogBaseName = 242;

// The URL field without its scheme ("http://", "https://", any other), every one of
// \ / : * ? " < > | replaced by "-". A name too long for the file system is
// cut, so that the run's files can still be created.
std::string LogBaseName(const std::string& urlText);

// "<dir>/<base>-MMDDHHMM.HTM" with the month, day, hour and minute of `runStart`.
std::string LogFileName(const std::string& directory, const std::string& baseName, TimePoint runStart);

// "<ErrorsDir>/<base>-MMDDHHMM.qv2": where a run's failed sites are saved.
std::string FailureProfilePath(const std::string& errorsDir, const std::string& baseName, TimePoint runStart);

// The values one run's logs are written with; made once at the run's start.
struct RunLogs {
    std::string UrlText;   // the URL field as the run read it
    std::string BaseName;  // LogBaseName of it
    TimePoint RunStart{};
    std::string SubmitLog;  // in LogsDir
    std::string ErrorLog;   // in ErrorsDir, same name
};

RunLogs MakeRunLogs(const ProgramState& state, const std::string& urlText, TimePoint runStart);

// Batch mode: RunProfile is a profile path (neither "NULL" nor "DEEP").
bool IsBatchMode(const ProgramState& state);

std::string HtmlDumpPath(const ProgramState& state);        // LogsDir/HTMLDUMP.WRI
std::string SiteErrPath(const ProgramState& state);         // LogsDir/SiteErr.wri
std::string ReportWorkPath(const std::string& programDir);  // ProgramDir/LOGS/NEWLOG.HTML

}  // namespace qv
