#pragma once
// The batch run: the profiles of a run list loaded and submitted one after
// another without questions, the batch log that frames the runs' rows, and
// one error review at the end.
#include <functional>
#include <string>
#include <vector>

#include "logs/ErrorListDlg.h"
#include "submit/RunSubmission.h"

namespace qv {

struct Program;
class CThreadWindowDlg;

inline constexpr const char* kRunListName = "BATCH.TMP";

// One profile of the run list and what became of it.
struct BatchProfileResult {
    std::string Path;
    bool Loaded = false;
    bool Submitted = false;  // a run took place
    RunSummary Run;
};

struct BatchResult {
    bool Started = false;  // the dialog ended with "Go" (or the list was given)
    std::string BatchLog;
    std::vector<BatchProfileResult> Profiles;
    std::vector<ErrorLogEntry> ErrorLogs;
};

// The run of a profile whose deep-submission toggle is down. True when a run
// took place. Empty while deep submission is not part of the program.
using DeepRun = std::function<bool(Program&, CThreadWindowDlg&, RunSummary&)>;

struct BatchOptions {
    DeepRun deepRun;
    // False in an unattended batch: nobody is there to review the errors.
    bool offerErrorReview = true;
};

// "<ProgramDir>/BATCH.TMP".
std::string RunListPath(const std::string& programDir);
// "<LogsDir>/BatchLog-MMDDHHMM.HTM" with the start's month, day, hour, minute.
std::string BatchLogPath(const std::string& logsDir, TimePoint start);
// "BATCH: Submission Total Time: ..." for a span of seconds; the hours are
// not reduced by whole days.
std::string BatchTotalTimeLine(int64_t seconds);

// The "Batch Submission" button: the batch dialog, then the run of its list.
BatchResult OnBatchSubmission(Program& program, CThreadWindowDlg& threadWindow, const BatchOptions& options);

// Runs the run list at `runListPath` (it is deleted afterwards) into a new
// or existing batch log.
BatchResult RunBatchList(Program& program, CThreadWindowDlg& threadWindow, const std::string& runListPath,
                         const BatchOptions& options);

// What "Build + GO!" does for the profile in the main window: the deep run
// when its toggle is down, otherwise the checks and the run driver.
bool SubmitLoadedProfile(Program& program, CThreadWindowDlg& threadWindow, const BatchOptions& options,
                         RunSummary& run);

}  // namespace qv
