/*
 * Runs one submission. SubmissionRun::Run calls Prepare, StartFirstWorkers, DispatchLoop,
 * FinalPhase and Close in that order, and they share one set of counters, log names and the slot
 * records in program.transactions. A slot counts as in use while its ErrorLogFile is not "NULL".
 * Fill makes a slot in use and hands its record to a worker; Collect joins that worker and counts
 * its verdict. The dispatch loop refills each freed slot with the next selected site until the
 * queue runs out, the final phase waits for the remaining workers, and Close writes the closing
 * logs, the report and the failure profile and returns the program to idle.
 */
#include "submit/RunSubmission.h"

#include <strings.h>

#include <chrono>

#include "logs/DebugLog.h"
#include "logs/ErrorReview.h"
#include "logs/LogNames.h"
#include "logs/LogPieces.h"
#include "logs/LogRows.h"
#include "logs/LogText.h"
#include "logs/SubmissionReport.h"
#include "logs/SubmitErrorLine.h"
#include "platform/AppendToFile.h"
#include "sitedb/SiteListOps.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"
#include "submit/IndexNow.h"
#include "submit/PreSubmissionChecks.h"
#include "submit/ProfileFile.h"
#include "submit/SubmissionWorker.h"
#include "submit/ThreadWindow.h"

namespace qv {

namespace {

using namespace debuglog;

// Status of a slot the final phase has collected; ShowSlot blanks such a slot and TimeWatch leaves
// it alone.
constexpr const char* kFinishedAndIdle = "Finished and Idle";
// Both the dispatch loop and the final phase treat this status as finished, even while Finished is
// still 0.
constexpr const char* kClosingConnection = "Closing Connection";

// A mail target may be written as a link ("mailto:" and the address); the
// server is given the address alone.
std::string MailRecipient(const std::string& actionUrl) {
    // The length test keeps a bare "mailto:" unchanged, so the result is never empty; the prefix
    // is matched with case ignored, so "MAILTO:" is stripped as well.
    if (actionUrl.size() > 7 && strncasecmp(actionUrl.c_str(), "mailto:", 7) == 0) return actionUrl.substr(7);
    return actionUrl;
}

// Truncates to whole seconds: 59.9 s counts as 59.
int64_t SecondsBetween(TimePoint from, TimePoint to) {
    return std::chrono::duration_cast<std::chrono::seconds>(to - from).count();
}

// The state of one run, built and used once by RunSubmission. The counters are doubles that grow
// in steps of 1 and are cast to int in the summary.
class SubmissionRun {
public:
    SubmissionRun(Program& program, CThreadWindowDlg& threadWindow, int total)
        : p_(program),
          st_(program.state),
          win_(threadWindow),
          clock_(program.clock),
          ui_(program.ui),
          form_(program.MainForm()),
          total_(total) {}

    RunSummary Run();

private:
    // Slot records live in the program and outlast the run, which lets WaitForLateWorkers find a
    // worker left over from an earlier run.
    TransactionRecord& Slot(int i) { return p_.transactions[i]; }
    // ErrorLogFile doubles as the busy flag: Prepare and the idle paths write "NULL" into it, and
    // Fill writes the run's error log path.
    bool InUse(int i) { return Slot(i).Control.ErrorLogFile != "NULL"; }

    void Debug(const std::string& text) {
        if (st_.DebugLog) AppendToFile(st_.DebugLogPath, text, clock_);
    }

    // Sends one snapshot of the run's counters to the thread window; the flags choose which parts
    // it updates, and threadCount is the number shown as running.
    void Refresh(bool counters, bool step, bool threads, int threadCount) {
        ThreadWindowCounters c;
        c.updateCounters = counters;
        c.lastSite = lastSite_;
        c.total = total_;
        c.done = done_;
        c.good = good_;
        c.failed = failed_;
        c.threads = threadCount;
        c.logFile = logs_.SubmitLog;
        c.stepProgress = step;
        c.updateThreads = threads;
        win_.RefreshCounters(c);
    }

    void ShowRunningTime() { win_.SetRunningTime(SecondsBetween(dispatchStart_, clock_.Now())); }

    // Does nothing once the window is closed; a slot that is finished and idle shows an empty
    // line.
    void ShowSlot(int i) {
        if (!win_.IsOpen()) return;
        TransactionRecord& r = Slot(i);
        win_.SetSlotText(r.Control.Status == kFinishedAndIdle ? std::string() : r.SITE_NAME.str());
        win_.UpdateSlot(i);
    }

    // The next record marked Selected from the queue position on.
    SiteRecord* NextSelected() {
        // The first starts and every refill share queuePos_, so each record is visited once per
        // run. When this returns nullptr, queuePos_ equals the record count, which also fails
        // DispatchLoop's condition.
        while (queuePos_ < p_.sites.Count()) {
            SiteRecord& site = p_.sites[queuePos_++];
            if (site.Selected) return &site;
        }
        return nullptr;
    }

    // KILLVAR goes to all kSlotCount slots, not only the n_ in use; the final phase still joins
    // and counts the workers flagged this way.
    void Abort() {
        aborted_ = true;
        for (int i = 0; i < kSlotCount; ++i) Slot(i).Control.KILLVAR = 1;
    }

    // Nothing is collected or started while the run is paused.
    void HoldWhilePaused(int sleepMs, bool flagWorkers) {
        // With flagWorkers, each active slot's PAUSE is 1 for the whole hold and 0 after it;
        // messages keep being pumped so the pause button can be released.
        if (!win_.PausePressed()) return;
        if (flagWorkers)
            for (int i = 0; i < n_; ++i) Slot(i).Control.PAUSE = 1;
        while (win_.PausePressed()) {
            ui_.PumpMessages();
            clock_.SleepMs(sleepMs);
        }
        if (flagWorkers)
            for (int i = 0; i < n_; ++i) Slot(i).Control.PAUSE = 0;
    }

    void Fill(int i, SiteRecord& site, bool refill, bool firstStart);
    void Collect(int i, CollectPhase phase);
    void TimeWatch(int i);
    void WaitForLateWorkers();
    void Prepare();
    void StartFirstWorkers();
    void DispatchLoop();
    void FinalPhase();
    void Close();

    Program& p_;
    ProgramState& st_;
    CThreadWindowDlg& win_;
    Clock& clock_;
    Ui& ui_;
    Form& form_;

    int total_;
    int n_ = 0;
    double done_ = 0, good_ = 0, failed_ = 0;
    int running_ = 0;
    int queuePos_ = 0;
    bool queueEmpty_ = false;
    bool aborted_ = false;
    int terminateMinutes_ = 1;
    int giveUpMinutes_ = 3;
    std::string url_;
    std::string lastSite_;
    std::string stillRunning_;
    std::string savedTitle_;
    RunLogs logs_;
    TimePoint dispatchStart_{};
};

// Resets the flags of slot i, copies the site's prepared request into it and starts its worker.
// Writing ErrorLogFile marks the slot in use. Success starts at 1, so Collect counts the site as
// good unless the worker clears it.
void SubmissionRun::Fill(int i, SiteRecord& site, bool refill, bool firstStart) {
    TransactionRecord& r = Slot(i);
    ThreadControl& c = r.Control;
    c.Finished = 0;
    c.Status.Set("Connecting...");
    c.KILLVAR = 0;
    c.PAUSE = 0;
    c.Reserved = 0;
    c.ErrorLogFile = logs_.ErrorLog;
    c.SubmitLogFile = logs_.SubmitLog;
    c.Slot = i;
    c.Success = 1;
    c.ResultRow.clear();
    ResetHttpPart(r);
    ResetMailPart(r);

    r.SITE_NAME = site.Name();
    const std::string& method = site.Fields[field::Method];
    r.HTTP_METHOD = method;
    // A method holding "POST" or "GET" anywhere, or equal to the IndexNow method, is sent as HTTP;
    // one holding "MAILTO" is sent as mail. Any other method leaves both parts as the resets left
    // them.
    if (method.find("POST") != std::string::npos || method.find("GET") != std::string::npos ||
        method == kIndexNowMethod) {
        r.HTTP_URL = site.RequestUrl;
        r.HTTP_FORMURL =
            site.Fields[field::FormPageUrl] == " " ? std::string() : site.Fields[field::FormPageUrl];
        r.HTTP_POSTDATA = site.RequestBody;
        r.HTTP_HEADERS = site.RequestHeaders;
        // The loaded request is logged on the first start only, not on refills.
        if (st_.SiteLog && firstStart)
            AppendToFile(st_.DebugLogPath,
                         LoadedForSubmitHttp(r.HTTP_URL.str(), r.HTTP_POSTDATA.str(), r.HTTP_HEADERS.str()),
                         clock_);
    } else if (method.find("MAILTO") != std::string::npos) {
        r.SMTP_BODY = site.RequestBody;
        r.SMTP_SERVER = st_.Global.SmtpServer;
        r.SMTP_SUBJECT = kSubmissionSubject;
        r.SMTP_TO = MailRecipient(site.Fields[field::ActionUrl]);
        r.SMTP_RC = 1;
        if (st_.SiteLog && firstStart)
            AppendToFile(st_.DebugLogPath, LoadedForSubmitMail(r.SMTP_SUBJECT.str(), r.SMTP_BODY.str()),
                         clock_);
    }

    r.Settings.EMail = st_.Global.EMail;
    r.Settings.SmtpServer = st_.Global.SmtpServer;
    r.Settings.SupportMailAddress = st_.SupportMailAddress;
    r.Settings.LogsDir = st_.LogsDir;
    r.Settings.SiteLog = st_.SiteLog;
    r.Settings.HtmlLog = st_.HtmlLog;
    r.Settings.clock = &clock_;
    r.Settings.wake = &p_.workerWake;

    if (win_.IsOpen()) {
        win_.SetSlotText(site.Name());
        win_.UpdateSlot(i);
    }
    if (refill) clock_.SleepMs(kRefillSleepMs);
    // StartTime is set after the refill sleep and just before the worker starts, so TimeWatch
    // measures only the worker's own time.
    c.StartTime = clock_.Now();
    StartSubmissionWorker(r);
    lastSite_ = site.Name();
}

// Blocks in Join until the worker of slot i has ended, so it is only called once the slot reads as
// finished. It then builds the result row, updates the counters and writes the error line; Result
// is overwritten with the worker's Success value.
void SubmissionRun::Collect(int i, CollectPhase phase) {
    TransactionRecord& r = Slot(i);
    ThreadControl& c = r.Control;
    c.Thread.Join();
    c.Result = c.Success.load();
    c.Status.Set(kClosingConnection);
    // The worker's verdict stands: a failed site is never counted as good.
    const std::string name = r.SITE_NAME.str();
    if (c.Success) {
        c.ResultRow = SuccessRow(name, p_.sites, phase);
        // A note left by the worker goes into an extra cell of the success row.
        if (!r.RESULT_NOTE.empty()) c.ResultRow += "<TD>" + r.RESULT_NOTE.str();
        good_ += 1;
    } else {
        c.ResultRow = FailureRow(name, logs_.ErrorLog);
        failed_ += 1;
        // Close saves the failure profile and only then calls ClearFailedFlags.
        if (SiteRecord* site = p_.sites.Find(name)) site->Failed = 1;
    }
    Debug(CompletedSite(i, name));
    WriteSubmitErrorLine(st_, r, clock_);
    done_ += 1;
    // Only the dispatch phase steps the progress bar here; the final phase refreshes on its own
    // after each collect.
    if (phase == CollectPhase::Dispatch) Refresh(false, true, false, 0);
}

// Marks a worker for termination once its minute count passes terminateMinutes_. With a limit of
// 2, a minute count of 2 shows "Thread Lingering" and 3 sets KILLVAR. With a limit of 1, any count
// above 1 already terminates, so the lingering status is not reached.
void SubmissionRun::TimeWatch(int i) {
    TransactionRecord& r = Slot(i);
    ThreadControl& c = r.Control;
    if (!InUse(i)) return;
    int64_t seconds = SecondsBetween(c.StartTime, clock_.Now());
    c.RunSeconds = static_cast<int32_t>(seconds);
    int64_t minutes = MinutesPart(seconds);
    if (c.Status == kFinishedAndIdle) return;
    if (minutes > terminateMinutes_ && c.KILLVAR == 0) {
        if (st_.FullLog) AppendToFile(st_.DebugLogPath, ThreadRunningTime(clock_, i, seconds), clock_);
        c.Status.Set("Thread Terminated");
        r.ErrorNote = "Thread Terminated";
        c.Result = 0;
        // The slot is not collected here; that waits until the worker itself reports finished.
        c.KILLVAR = 1;
    }
    if (minutes > 1 && c.KILLVAR == 0) c.Status.Set("Thread Lingering");
}

// A worker that an earlier run gave up on still owns its slot record; the
// run waits for it (the network time-outs bound its life) before reusing it.
void SubmissionRun::WaitForLateWorkers() {
    for (int i = 0; i < kSlotCount; ++i) {
        while (Slot(i).Control.WorkerRunning) {
            ui_.PumpMessages();
            // Each wait lasts at most 10 ms, or less if a worker signals workerWake, and messages
            // are pumped between waits.
            clock_.SleepUnlessSignalled(p_.workerWake, p_.workerWake.Generation(), 10);
        }
        // The join follows the flag, so the slot's thread object is finished with before Fill
        // starts a new worker in that slot.
        Slot(i).Control.Thread.Join();
    }
}

// Sizes the run and opens the window and the logs before any worker starts. dispatchStart_ is
// taken here, so the shown running time and the final phase's give-up limit both include the first
// starts.
void SubmissionRun::Prepare() {
    // StartFirstWorkers may lower n_ when fewer sites are selected.
    n_ = WorkerThreadsForSpeed(st_.Global.ConnectionSpeed);
    // Runs with the HTML log get longer limits: termination after 2 minutes instead of 1, and
    // giving up after 5 minutes instead of 3.
    terminateMinutes_ = st_.HtmlLog ? 2 : 1;
    giveUpMinutes_ = st_.HtmlLog ? 5 : 3;
    url_ = form_.Text(ctl::Url);
    // This wait comes before the slot reset below, so no slot is reset while a worker from an
    // earlier run still writes to it.
    WaitForLateWorkers();

    win_.Open(ui_);
    win_.SetToGoZero();
    win_.SetTitle(url_);
    if (IsBatchMode(st_)) WriteBatchRunRows(st_, url_, clock_);
    win_.PrepareRun(total_);

    logs_ = MakeRunLogs(st_, url_, clock_.Now());
    WriteLogHeaders(st_, logs_, clock_);

    done_ = good_ = failed_ = 0;
    st_.SubmissionActive = 1;
    dispatchStart_ = clock_.Now();
    savedTitle_ = form_.Caption();
    // Every slot, including those beyond n_, starts unused, finished and successful; the final
    // phase's idle count depends on this.
    for (int i = 0; i < kSlotCount; ++i) {
        ThreadControl& c = Slot(i).Control;
        c.ErrorLogFile = "NULL";
        c.Success = 1;
        c.Finished = 1;
        Slot(i).HTTP_ERROR.Clear();
    }
    // A pause pressed before the start holds the run here, before any worker is started.
    while (win_.PausePressed()) {
        ui_.PumpMessages();
        clock_.SleepMs(1);
    }
}

// Fills slots 0 to n_-1 with the first selected sites. With fewer sites than slots, n_ drops to
// the number filled. For example, 3 selected sites and an n_ of 5 leave n_ at 3, and queuePos_ is
// then at the end, so DispatchLoop does not run.
void SubmissionRun::StartFirstWorkers() {
    for (int i = 0; i < n_; ++i) {
        SiteRecord* site = NextSelected();
        if (!site) {
            n_ = i;
            break;
        }
        Fill(i, *site, false, true);
        Refresh(true, false, true, i + 1);
    }
}

// Each pass collects and refills every finished slot, counts the others as running, then sleeps
// for up to kPassMs. The loop ends on abort, or when a refill finds no selected site left.
void SubmissionRun::DispatchLoop() {
    while (!aborted_ && !queueEmpty_ && queuePos_ < p_.sites.Count()) {
        // The wake generation is read before the scan and passed to the sleep at the end of the
        // pass, so a signal given during the scan is compared against the value from before it.
        uint64_t seen = p_.workerWake.Generation();
        ui_.PumpMessages();
        if (win_.AbortPressed()) {
            Abort();
            break;
        }
        HoldWhilePaused(1, true);
        ShowRunningTime();
        if (st_.DebugLog) stillRunning_ = "Still Running: ";
        running_ = 0;
        bool anyStillRunning = false;
        for (int i = 0; i < n_; ++i) {
            ShowSlot(i);
            if (!InUse(i)) continue;
            ThreadControl& c = Slot(i).Control;
            if (c.Finished == 0 && !(c.Status == kClosingConnection)) {
                ++running_;
                if (st_.DebugLog) {
                    stillRunning_ += StillRunningSlot(i);
                    anyStillRunning = true;
                }
            } else {
                Collect(i, CollectPhase::Dispatch);
                if (SiteRecord* next = NextSelected()) {
                    Debug(SubmittingToSite(i, next->Name()));
                    Fill(i, *next, true, false);
                } else {
                    Slot(i).SITE_NAME.Clear();
                    c.Finished = 1;
                    c.Status.Set(kClosingConnection);
                    c.ErrorLogFile = "NULL";
                    queueEmpty_ = true;
                }
                Refresh(true, false, false, 0);
            }
            // TimeWatch also runs on a slot that was just refilled; its fresh StartTime keeps it
            // under the limit.
            TimeWatch(i);
        }
        Refresh(false, false, true, running_);
        clock_.SleepUnlessSignalled(p_.workerWake, seen, kPassMs);
        // A press during the sleep sets aborted_, and the loop then stops at its condition.
        if (win_.AbortPressed()) Abort();
        HoldWhilePaused(1, true);
        if (st_.FullLog) AppendToFile(st_.DebugLogPath, KillvarPauseChecks(clock_), clock_);
        if (st_.DebugLog && anyStillRunning)
            AppendToFile(st_.DebugLogPath, StillRunningLine(stillRunning_, st_.FullLog != 0, clock_), clock_);
    }
}

// Waits for the workers still running after the queue is used up or the run is aborted, collects
// each one as it finishes and leaves its slot idle. It ends when no in-use slot is left, or it
// gives up on a last worker.
void SubmissionRun::FinalPhase() {
    lastSite_ = "Last Sites being submitted...";
    ShowRunningTime();
    for (;;) {
        uint64_t seen = p_.workerWake.Generation();
        ui_.PumpMessages();
        // Unlike the dispatch loop, this pause does not set the workers' PAUSE flag.
        while (win_.PausePressed()) {
            ui_.PumpMessages();
            clock_.SleepMs(10);
        }
        if (st_.DebugLog) stillRunning_ = "Still Running: ";
        running_ = 0;
        Refresh(true, false, false, 0);
        // Slots beyond n_ are kept marked unused; the scan below looks only at the first n_.
        for (int i = n_; i < kSlotCount; ++i) Slot(i).Control.ErrorLogFile = "NULL";
        bool allDone = true;
        bool anyStillRunning = false;
        int idle = 0, busy = 0;
        for (int i = 0; i < n_; ++i) {
            ShowSlot(i);
            TransactionRecord& r = Slot(i);
            ThreadControl& c = r.Control;
            if (InUse(i) && (c.Finished || c.Status == kClosingConnection)) {
                Collect(i, CollectPhase::Final);
                Refresh(true, true, true, running_);
                c.ErrorLogFile = "NULL";
                r.SITE_NAME.Clear();
                c.Status.Set(kFinishedAndIdle);
                c.Success = 1;
                if (win_.IsOpen()) {
                    win_.SetSlotText("");
                    win_.UpdateSlot(i);
                }
            } else if (InUse(i)) {
                allDone = false;
                ++running_;
                if (st_.DebugLog) {
                    stillRunning_ += StillRunningSlot(i);
                    anyStillRunning = true;
                }
            }
            if (c.Finished && !InUse(i))
                ++idle;
            else
                ++busy;
            TimeWatch(i);
        }
        if (st_.DebugLog && anyStillRunning)
            AppendToFile(st_.DebugLogPath, StillRunningLine(stillRunning_, false, clock_), clock_);
        Refresh(false, false, true, running_);
        clock_.SleepUnlessSignalled(p_.workerWake, seen, kPassMs);
        ShowRunningTime();
        // allDone is tested before the time limit, so a pass in which the last worker ends never
        // detaches anything.
        if (allDone) break;
        int64_t minutes = MinutesPart(SecondsBetween(dispatchStart_, clock_.Now()));
        // Gives up once more than giveUpMinutes_ have passed since dispatch began, at most one
        // slot is not idle, and at most one worker is running. Example: with n_ of 4, three idle
        // slots and one running, idle is 3 >= 3, running_ is 1 and busy is 1. Once the minute
        // count passes 3 (5 with the HTML log), that worker is detached.
        if (minutes > giveUpMinutes_ && idle >= n_ - 1 && (running_ == 0 || (running_ == 1 && busy == 1))) {
            // Left to itself: it keeps its slot until it ends, and no record of
            // another site is handed to that slot before then.
            for (int i = 0; i < n_; ++i)
                if (Slot(i).Control.WorkerRunning) Slot(i).Control.Thread.Detach();
            break;
        }
    }
}

// Closes the window and writes the closing logs and the report. When any site failed, the failure
// profile is saved and the failure flags are cleared; an interactive run shows the errors at once,
// while an unattended run stores the flag and the error log path instead.
void SubmissionRun::Close() {
    win_.Close(ui_);
    if (aborted_) WriteStopLine(logs_, clock_);
    // Taken before the closing logs are written; the new-minute check below uses it.
    TimePoint closing = clock_.Now();
    WriteLogClosings(st_, logs_, good_, done_, clock_);
    form_.SetCaption("Cleaning Up Log Files...");
    WriteSubmissionReport(logs_.SubmitLog, st_.ProgramDir, form_, clock_);
    if (failed_ > 0) {
        std::string failureProfile = FailureProfilePath(st_.ErrorsDir, logs_.BaseName, logs_.RunStart);
        form_.SetCaption("Saving Error Profile....");
        SaveProfile(p_, failureProfile);
        form_.SetCaption("Deleting Internal Error List....");
        ClearFailedFlags(p_);
        WriteErrorLogClosing(logs_, failureProfile, clock_);
        if (st_.RunProfile == "NULL") {
            ShowErrorsFound(p_, logs_.ErrorLog);
        } else {
            st_.ErrorsFound = 1;
            st_.ErrorLogPath = logs_.ErrorLog;
        }
    }
    clock_.SleepMs(100);
    form_.SetCaption("Deleting Internal Submission List....");
    ResetSelection(p_);
    // The wait happens only when the run started and closed within the same minute count, and it
    // lasts until 60 s have passed since RunStart.
    if (st_.RunProfile != "NULL" && MinutesPart(SecondsBetween(logs_.RunStart, closing)) == 0) {
        // Unattended runs end on a new minute, so the next run's logs get names of their own.
        while (SecondsBetween(logs_.RunStart, clock_.Now()) < 60) {
            ui_.PumpMessages();
            clock_.SleepMs(10);
        }
    }
    SetRunState(p_, "IDLE");
    form_.SetCaption(savedTitle_);
    ui_.PumpMessages();
    // Cleared last, after the state is set to IDLE and the caption is restored.
    st_.SubmissionActive = 0;
}

// The five phases run in this fixed order; the counters they share are copied into the summary
// only after Close.
RunSummary SubmissionRun::Run() {
    Prepare();
    StartFirstWorkers();
    DispatchLoop();
    FinalPhase();
    Close();
    RunSummary summary;
    summary.ran = true;
    summary.aborted = aborted_;
    summary.errorLog = logs_.ErrorLog;
    if (failed_ > 0)
        summary.failureProfile = FailureProfilePath(st_.ErrorsDir, logs_.BaseName, logs_.RunStart);
    summary.total = total_;
    summary.done = static_cast<int>(done_);
    summary.good = static_cast<int>(good_);
    summary.failed = static_cast<int>(failed_);
    summary.submitLog = logs_.SubmitLog;
    return summary;
}

}  // namespace

RunSummary RunSubmission(Program& program, CThreadWindowDlg& threadWindow, int total) {
    return SubmissionRun(program, threadWindow, total).Run();
}

// Sets BUSY and pumps messages so the state shows before the checks run. The checks return the
// number of sites to submit; zero or less returns an empty summary with ran false.
RunSummary BuildAndGo(Program& program, CThreadWindowDlg& threadWindow) {
    SetRunState(program, "BUSY");
    program.ui.PumpMessages();
    int count = RunPreSubmissionChecks(program);
    return count > 0 ? RunSubmission(program, threadWindow, count) : RunSummary{};
}

}  // namespace qv
