/*
 * Maps the connection-speed setting to a run's worker count and normalizes a speed read from
 * configuration. It also fills the path fields from the program directory and lets the environment
 * override the support mailbox.
 */
#include "state/ProgramState.h"

#include <cstdlib>

#include "platform/Paths.h"

namespace qv {

int WorkerThreadsForSpeed(int32_t connectionSpeed) {
    switch (connectionSpeed) {
        case 28: return 10;
        case 128: return 15;
        case 256: return 30;
        default: return 15;
    }
}

// Example: a configured 56 is none of the three codes, so it becomes 128, which
// WorkerThreadsForSpeed turns into 15 threads.
int32_t NormalizeConnectionSpeed(int32_t connectionSpeed) {
    if (connectionSpeed == 28 || connectionSpeed == 128 || connectionSpeed == 256) return connectionSpeed;
    return 128;
}

void SetProgramPaths(ProgramState& state, const std::string& programDir) {
    state.ProgramDir = programDir;
    state.LogsDir = JoinPath(programDir, "LOGS");
    state.ErrorsDir = JoinPath(programDir, "ERRORS");
    state.DebugLogPath = JoinPath(state.LogsDir, "DEBUG.WRI");
    state.ConfigPath = JoinPath(programDir, "spider.cfg");
}

void ApplySettingsFromEnvironment(ProgramState& state) {
    const char* mail = std::getenv("QUORVANTIX_SUPPORT_MAIL");
    // An unset or empty variable leaves the default mailbox in place.
    if (mail && *mail) state.SupportMailAddress = mail;
}

}  // namespace qv
