#include "logs/LogNames.h"

#include "logs/LogText.h"
#include "platform/Paths.h"
#include "state/ProgramState.h"

namespace qv {

namespace {
std::string StampOf(TimePoint when) {
    return FormatLocalTime("%m%d%H%M", when);
}
}  // namespace

std::string LogBaseName(const std::string& urlText) {
    std::string base = urlText.size() > 7 ? urlText.substr(7) : std::string();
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
    return state.RunProfile != "NULL" && state.RunProfile != "DEEP";
}

std::string HtmlDumpPath(const ProgramState& state) {
    return JoinPath(state.LogsDir, "HTMLDUMP.WRI");
}

std::string SiteErrPath(const ProgramState& state) {
    return JoinPath(state.LogsDir, "SiteErr.wri");
}

std::string ReportWorkPath(const std::string& programDir) {
    return JoinPath(JoinPath(programDir, "LOGS"), "NEWLOG.HTML");
}

}  // namespace qv
