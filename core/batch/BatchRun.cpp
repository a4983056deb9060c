/*
 * Runs a batch from a run list file. BatchRun opens an HTML batch log named after the start time,
 * reads the list's header and profile paths, and loads and submits each profile in turn. It
 * collects per-profile results and error logs into a BatchResult. Each profile's path reaches the
 * loader through state.RunProfile, and the error state is reset after each profile.
 * OnBatchSubmission is the interactive entry: CBatchDlg writes the run list, which is then run.
 */
#include "batch/BatchRun.h"

#include <chrono>
#include <fstream>

#include "batch/BatchDlg.h"
#include "kwcheck/BrowserLookup.h"
#include "logs/DebugLog.h"
#include "logs/LogText.h"
#include "platform/AppendToFile.h"
#include "platform/Paths.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"
#include "submit/PreSubmissionChecks.h"
#include "submit/ProfileFile.h"
#include "submit/ThreadWindow.h"

namespace qv {

namespace {

// One object per batch: result_ gathers every HandleProfile call, so a second Run on the same
// object would add to the same result.
class BatchRun {
public:
    BatchRun(Program& program, CThreadWindowDlg& threadWindow, const BatchOptions& options)
        : p_(program), st_(program.state), clock_(program.clock), win_(threadWindow), options_(options) {}

    BatchResult Run(const std::string& runListPath);

private:
    void Log(const std::string& text) { AppendToFile(st_.BatchLogPath, text, clock_); }
    void Debug(const std::string& what) {
        AppendDebugLine(st_, st_.FullLog, clock_.FormatNow("%H:%M:%S") + ": " + what + "\r\n", clock_);
    }
    void HandleProfile(const std::string& path, bool inPlaceOfHeader);
    void OfferErrorReview();

    Program& p_;
    ProgramState& st_;
    Clock& clock_;
    CThreadWindowDlg& win_;
    // options_ is a reference, so the BatchOptions must outlive the BatchRun, as they do in
    // RunBatchList where both live in one expression.
    const BatchOptions& options_;
    BatchResult result_;
};

BatchResult BatchRun::Run(const std::string& runListPath) {
    result_.Started = true;
    const TimePoint start = clock_.Now();
    // The log's name is formed from the start's month, day, hour and minute (%m%d%H%M) under the
    // logs folder.
    st_.BatchLogPath = BatchLogPath(st_.LogsDir, start);
    result_.BatchLog = st_.BatchLogPath;
    Log("<HTML>\n<BODY BGCOLOR=#C0C0C0 LINK=#FF0000 VLINK=#FF0000 ALINK=#FF0000>\n");
    Log("<TITLE>BATCH: Submission Log</TITLE>\n");
    Log("<CENTER><B>Submission Log File created on " + FormatLocalTime("%A, %B %d, %Y", start) + " at " +
        FormatLocalTime("%H:%M", start) + "</B></CENTER><BR><HR>\n");
    Log("<TABLE BORDER=ALL CELLSPACING=1 CELLPADDING=1>\n");
    Debug("Opening Batch Temp File " + runListPath);

    // A missing run list still produces a complete log with no rows and no profile results.
    const bool listExists = FileExists(runListPath);
    std::ifstream in;
    if (listExists) in.open(runListPath, std::ios::binary);
    if (in.is_open()) {
        // The end of the file reads as an empty line, which ends the list too.
        auto next = [&in](std::string& line) {
            if (!std::getline(in, line)) line.clear();
            if (!line.empty() && line.back() == '\r') line.pop_back();
        };
        std::string line;
        next(line);
        // A first line that is neither header is taken as the first profile path, with errors
        // shown.
        if (line == "NOERROR" || line == "ERROR") {
            st_.ShowBatchErrors = line == "ERROR" ? 1 : 0;
        } else {
            st_.ShowBatchErrors = 1;
            HandleProfile(line, true);
        }
        // The list ends at DATAEND, an empty line or the end of the file. Example: NOERROR, a.qv2,
        // b.qv2, DATAEND submits two profiles with the error review off.
        for (next(line); line != "DATAEND" && !line.empty(); next(line)) HandleProfile(line, false);
        Debug("End of Data");
        st_.RunProfile = "NULL";
        in.close();
    }
    // The run list is deleted once read, so each batch needs a new one.
    if (listExists) DeleteFileIfPresent(runListPath);
    Debug("Done Submitting Profiles");

    // The elapsed time is counted in whole seconds; BatchTotalTimeLine turns a negative value into
    // zero.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(clock_.Now() - start).count();
    Log("</TABLE>\n");
    Log(BatchTotalTimeLine(elapsed));
    Log("</BODY>\n</HTML>\n");

    // The review opens only when some profile left an error log, the list asked for errors, and
    // the caller allows a review.
    if (!result_.ErrorLogs.empty() && st_.ShowBatchErrors && options_.offerErrorReview) OfferErrorReview();
    st_.RunProfile = "NULL";
    st_.ShowBatchErrors = 1;
    return result_;
}

void BatchRun::HandleProfile(const std::string& path, bool inPlaceOfHeader) {
    BatchProfileResult profile;
    profile.Path = path;
    Debug((inPlaceOfHeader ? "Loading Profile " : "Submitting Profile ") + path);
    st_.RunProfile = path;
    // Only a loader result of exactly 1 counts as loaded.
    profile.Loaded = LoadProfile(p_) == 1;
    if (inPlaceOfHeader) Debug("Submitting Profile " + path);
    if (profile.Loaded) {
        profile.Submitted = SubmitLoadedProfile(p_, win_, options_, profile.Run);
        Log("<TR>\n");
    }
    // An error log is recorded whenever ErrorsFound is set, even for a profile that did not load.
    // Both fields are then reset so the next profile starts without them.
    if (st_.ErrorsFound) result_.ErrorLogs.push_back({st_.ErrorLogPath, clock_.Now()});
    st_.ErrorLogPath = "NULL";
    st_.ErrorsFound = 0;
    result_.Profiles.push_back(std::move(profile));
}

void BatchRun::OfferErrorReview() {
    Debug("Preparing to show Error Dialog");
    CErrorListDlg review;
    review.ErrorLogList = result_.ErrorLogs;
    // When no browser is found for the configured browser name, a message is shown and the review
    // does not open.
    if (!FindBrowser(BrowserKeyFor(st_.Global.Browser), st_.BrowserPath)) {
        p_.ui.MessageBox("Could Not Find " + st_.Global.Browser, kMainWindowCaption);
        return;
    }
    review.BrowserPath = st_.BrowserPath;
    p_.ui.RunModal(review);
}

}  // namespace

std::string RunListPath(const std::string& programDir) {
    return JoinPath(programDir, kRunListName);
}

std::string BatchLogPath(const std::string& logsDir, TimePoint start) {
    return JoinPath(logsDir, "BatchLog-" + FormatLocalTime("%m%d%H%M", start) + ".HTM");
}

std::string BatchTotalTimeLine(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    // Example: 3725 seconds gives "1 hours 2 minutes and 5 seconds".
    return FormatText("<BR><B>BATCH: Submission Total Time: %d hours %d minutes and %d seconds\n",
                      static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                      static_cast<int>(seconds % 60));
}

bool SubmitLoadedProfile(Program& program, CThreadWindowDlg& threadWindow, const BatchOptions& options,
                         RunSummary& run) {
    // A deep profile goes to the options' deepRun when one is set. Otherwise it is refused with a
    // message and counts as not submitted.
    if (program.MainForm().Checked(ctl::DeepSubmission)) {
        if (options.deepRun) return options.deepRun(program, threadWindow, run);
        program.ui.MessageBox("Deep Submission is not available in this version yet: the profile " +
                                  program.state.RunProfile + " was not submitted.",
                              kMainWindowCaption, MessageIcon::Exclamation);
        return false;
    }
    SetRunState(program, "BUSY");
    program.ui.PumpMessages();
    const int count = RunPreSubmissionChecks(program);
    // A count of zero or less means the checks refused the run, and run is left as it was.
    if (count <= 0) return false;
    run = RunSubmission(program, threadWindow, count);
    return true;
}

BatchResult RunBatchList(Program& program, CThreadWindowDlg& threadWindow, const std::string& runListPath,
                         const BatchOptions& options) {
    return BatchRun(program, threadWindow, options).Run(runListPath);
}

BatchResult OnBatchSubmission(Program& program, CThreadWindowDlg& threadWindow, const BatchOptions& options) {
    ProgramState& state = program.state;
    const std::string runList = RunListPath(state.ProgramDir);
    // Any old run list is deleted first, since the dialog's Go appends to it.
    DeleteFileIfPresent(runList);
    CBatchDlg dialog(program.ui, program.clock);
    dialog.RunListPath = runList;
    // A cancelled dialog resets the profile and the error flag as a finished batch does, and
    // returns a default-constructed result.
    if (program.ui.RunModal(dialog) != IDOK) {
        state.RunProfile = "NULL";
        state.ShowBatchErrors = 1;
        return {};
    }
    return RunBatchList(program, threadWindow, runList, options);
}

}  // namespace qv
