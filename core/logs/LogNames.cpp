/*
 * Derives every path of a run from the URL field and the run's start time. The base name loses its
 * scheme and the characters a file name cannot hold, then gets a "-MMDDHHMM" stamp and an
 * extension. The submission and error logs share one name in different directories, and the
 * failure profile uses the same stamp, so a run's files can be matched up.
 */
#include "logs/LogNames.h"

#include <cctype>

#include "logs/LogText.h"
#include "platform/Paths.h"
#include "state/ProgramState.h"

namespace qv {

namespace {
// This gives two digits each of month, day, hour and minute in local time, eight characters in
// all, so runs started in the same minute get the same stamp.
std::string StampOf(TimePoint when) {
    return FormatLocalTime("%m%d%H%M", when);
}

// The length of a leading "scheme://" (or of a text that is a scheme and
// its colon alone); 0 when the text does not begin with a scheme.
std::size_t SchemeLength(const std::string& url) {
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return 0;
    std::size_t i = 1;
    while (i < url.size() && (std::isalnum(static_cast<unsigned char>(url[i])) || url[i] == '+' ||
                              url[i] == '-' || url[i] == '.'))
        ++i;
    if (i >= url.size() || url[i] != ':') return 0;
    if (i + 1 == url.size()) return i + 1;
    return url.compare(i + 1, 2, "//") == 0 ? i + 3 : 0;
}
}  // namespace

std::string LogBaseName(const std::string& urlText) {
    std::string base = urlText.substr(SchemeLength(urlText));
    for (char& c : base) {
        switch (c) {
            case '\\':
            case '/':
            case ':':
            case '*':
            case '?':
            case '"':
            case '<':
            case '>':
            case '|': c = '-'; break;
            default: break;
        }
    }
    return CutToBytes(base, kMaxLogBaseName);
}

std::string LogFileName(const std::string& directory, const std::string& baseName, TimePoint runStart) {
    return JoinPath(directory, baseName + "-" + StampOf(runStart) + ".HTM");
}

std::string FailureProfilePath(const std::string& errorsDir, const std::string& baseName,
                               TimePoint runStart) {
    return JoinPath(errorsDir, baseName + "-" + StampOf(runStart) + ".qv2");
}

RunLogs MakeRunLogs(const ProgramState& state, const std::string& urlText, TimePoint runStart) {
    RunLogs logs;
    logs.UrlText = urlText;
    logs.BaseName = LogBaseName(urlText);
    logs.RunStart = runStart;
    logs.SubmitLog = LogFileName(state.LogsDir, logs.BaseName, runStart);
    logs.ErrorLog = LogFileName(state.ErrorsDir, logs.BaseName, runStart);
    return logs;
}

bool IsBatchMode(const ProgramState& state) {
    // The comparison is case-sensitive: only the exact texts "NULL" and "DEEP" mark a run that is
    // not batch.
    return state.RunProfile != "NULL" && state.RunProfile != "DEEP";
}

std::string HtmlDumpPath(const ProgramState& state) {
    return JoinPath(state.LogsDir, "HTMLDUMP.WRI");
}

std::string SiteErrPath(const ProgramState& state) {
    return JoinPath(state.LogsDir, "SiteErr.wri");
}

// This path is built from the program directory, not from LogsDir.
std::string ReportWorkPath(const std::string& programDir) {
    return JoinPath(JoinPath(programDir, "LOGS"), "NEWLOG.HTML");
}

}  // namespace qv
