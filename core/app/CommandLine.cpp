/*
 * Turns command-line arguments into logging flags and finds the profile and batch paths. The flags
 * are only ever set to 1, never cleared, so repeats do not matter.
 */
#include "app/CommandLine.h"

#include "state/ProgramState.h"

namespace qv {

std::optional<std::string> ApplyCommandLine(ProgramState& state, const std::vector<std::string>& arguments) {
    std::optional<std::string> profile;
    for (const std::string& a : arguments) {
        if (a == "/VERBOSE" || a == "/TEST") state.VerboseLog = 1;
        if (a == "/SITELOG") state.SiteLog = state.DebugLog = 1;
        if (a == "/FULL") state.DebugLog = state.FullLog = state.SiteLog = 1;
        if (a == "/HTML") state.HtmlLog = 1;
        if (a == "/LOG") state.DebugLog = 1;
        if (a == "/WILDFIRE") state.SiteLog = state.HtmlLog = state.DebugLog = 1;
        // The switch may appear anywhere in the argument, and the value is everything after the
        // argument's first '='. For example, "/PROFILE=run.qv" gives "run.qv". When several such
        // arguments are given, the last one wins.
        if (a.find("/PROFILE=") != std::string::npos) profile = a.substr(a.find('=') + 1);
    }
    return profile;
}

std::optional<std::string> BatchFileArgument(const std::vector<std::string>& arguments) {
    std::optional<std::string> batch;
    for (const std::string& a : arguments)
        if (a.find("/BATCH=") != std::string::npos) batch = a.substr(a.find('=') + 1);
    return batch;
}

bool IsUnattendedCommandLine(const std::vector<std::string>& arguments) {
    for (const std::string& a : arguments)
        if (a.find("/PROFILE=") != std::string::npos || a.find("/BATCH=") != std::string::npos) return true;
    return false;
}

}  // namespace qv
