#pragma once
// The main window's initialization, in its fixed order, the unattended
// profile and batch runs and the exit routine.
#include <string>
#include <vector>

#include "batch/BatchRun.h"

namespace qv {

struct Application;
struct Program;

struct StartupOptions {
    std::string programDir;              // the working directory
    std::vector<std::string> arguments;  // after the program name
};

struct StartupResult {
    // False: the process ends at once with `exitCode` (the configuration could
    // not be read or written, or an unattended run is over).
    bool showWindow = true;
    int exitCode = 0;
    bool unattended = false;
};

StartupResult InitializeMainWindow(Application& program, const StartupOptions& options);

// "/PROFILE=": loads the profile, runs it without questions and reports one
// summary line on `summaryOut`. 0 when a run took place, 1 when the profile
// could not be loaded or the checks refused it.
int RunUnattendedProfile(Application& program, const std::string& profilePath, std::string& summary);

// "/BATCH=": loads the batch file and runs its profiles without questions and
// without the error review; one summary line per profile and one for the
// batch go to `summary`. 0 when the batch ran, 1 when the batch file could not
// be read.
int RunUnattendedBatch(Application& program, const std::string& batchFile, std::vector<std::string>& summary);

// How this program runs a batch: the deep run for profiles that ask for it,
// without questions when nobody is there.
BatchOptions MakeBatchOptions(bool unattended);

// The "Exit" button and the window's close command; true when the main
// window may end.
bool ExitRoutine(Program& program);

}  // namespace qv
