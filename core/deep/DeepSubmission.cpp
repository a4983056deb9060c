/*
 * Runs a deep submission over the main window's form. RunDeepSubmission marks the program busy and
 * hands control to DeepRun::Run. Run reads the profile's URL and title and crawls from them on a
 * worker thread while a modeless progress window shows status. It then lists titles, lets the
 * checklist confirm the pages and sends the IndexNow endpoints the whole list at once. Each page
 * then runs as its own submission through the form. The form's Url, Title and ChosenSites, and
 * st_.RunProfile, are rewritten during the run and put back at its end.
 */
#include "deep/DeepSubmission.h"

#include <atomic>
#include <thread>

#include "deep/CrawlJob.h"
#include "deep/DeepCheckListDlg.h"
#include "deep/DeepPages.h"
#include "deep/DeepRetrievalDlg.h"
#include "deep/SiteUrl.h"
#include "kwcheck/BrowserLookup.h"
#include "logs/DebugLog.h"
#include "logs/ErrorListDlg.h"
#include "platform/WakeSignal.h"
#include "sitedb/SiteListOps.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"
#include "submit/CaptureProfile.h"
#include "submit/IndexNow.h"
#include "submit/IndexNowBatch.h"
#include "submit/PreSubmissionChecks.h"
#include "submit/RunSubmission.h"
#include "submit/ThreadWindow.h"

namespace qv {

namespace {

// Longest sleep between two message pumps while a worker thread runs.
constexpr int kWaitSliceMs = 20;

// snprintf cuts output longer than 31 characters; the formats used here yield at most a few
// digits.
std::string Numbered(const char* format, int number) {
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

class DeepRun {
public:
    DeepRun(Program& program, CThreadWindowDlg& threadWindow, const DeepRunOptions& options)
        : p_(program),
          st_(program.state),
          ui_(program.ui),
          form_(program.MainForm()),
          threadWindow_(threadWindow),
          options_(options) {}

    DeepRunSummary Run();

private:
    // "Got Title " writes two brackets, for example "12:00:01: Got Title [Home] for: [url]". Every
    // other trace writes one.
    void Trace(const std::string& what, const std::string& a, const std::string& b = {}) {
        std::string line = p_.clock.FormatNow("%H:%M:%S") + ": " + what;
        if (what == "Got Title ")
            line += "[" + a + "] for: [" + b + "]\r\n";
        else
            line += "[" + a + "]\r\n";
        AppendDebugLine(st_, st_.FullLog, line, p_.clock);
    }
    // Waits for the crawl, the windows kept alive and the progress text
    // current.
    void WaitForCrawl(CrawlJob& job, WakeSignal& wake) {
        // The status is shown once more after the join, so the final crawl status replaces any
        // text taken mid-run.
        uint64_t seen = wake.Generation();
        while (!job.Done) {
            ui_.PumpMessages();
            ShowProgress(job.Status());
            wake.WaitFor(seen, kWaitSliceMs);
            seen = wake.Generation();
        }
        job.Thread.Join();
        ShowProgress(job.Status());
    }
    void ShowProgress(const std::string& text) {
        // Nothing is written when the window failed to open or the text is unchanged, which avoids
        // a repaint and pump on every wait slice.
        if (retrievalOpen_ && retrieval_.ProgressText() != text) {
            retrieval_.SetProgressText(text);
            ui_.PumpMessages();
        }
    }
    bool Crawl(const std::string& url, CrawlJob& job);
    void RetrieveTitles(CrawlJob& job);
    bool CheckList();
    bool RefuseIndexNowWithoutKey();
    // The IndexNow endpoints leave the chosen list for the runs of the pages
    // and come back at the end; meanwhile each gets every page at once.
    void HoldIndexNowTargets();
    void RestoreIndexNowTargets();
    void SendIndexNow(DeepRunSummary& summary);
    void SubmitPages(DeepRunSummary& summary);
    void OfferErrorReview();
    void DiscardElements();

    Program& p_;
    ProgramState& st_;
    Ui& ui_;
    Form& form_;
    CThreadWindowDlg& threadWindow_;
    const DeepRunOptions& options_;
    CDeepRetrievalDlg retrieval_;
    // Gates ShowProgress; Run sets it from OpenModeless and clears it once the window is closed.
    bool retrievalOpen_ = false;
    std::string siteUrl_, siteTitle_;
    // The first entry is always the start page, and RetrieveTitles reads its URL from there.
    std::vector<DeepElement> elements_;
    std::vector<ErrorLogEntry> errors_;
    std::string notice_;    // what the bounds left out, for the progress text
    bool refused_ = false;  // the checks refused a page
    // Points into p_.sites and is filled by HoldIndexNowTargets in reverse list order. It is empty
    // again after RestoreIndexNowTargets.
    std::vector<const SiteRecord*> indexNow_;
};

// The key is checked only when at least one chosen site uses the IndexNow method. A refusal
// returns true, so Run ends with an empty summary before any crawl.
bool DeepRun::RefuseIndexNowWithoutKey() {
    ListBox& chosen = form_.List(ctl::ChosenSites);
    bool any = false;
    for (int i = 0; i < chosen.Count() && !any; ++i) {
        const SiteRecord* site = p_.sites.Find(chosen.Text(i));
        any = site && site->Fields[field::Method] == kIndexNowMethod;
    }
    if (!any || ValidIndexNowKey(TrimWhiteSpace(form_.Text(ctl::IndexNowKey)))) return false;
    ui_.MessageBox(kIndexNowKeyCheckMessage, form_.Caption(), MessageIcon::Exclamation);
    return true;
}

void DeepRun::HoldIndexNowTargets() {
    ListBox& chosen = form_.List(ctl::ChosenSites);
    // Walks backwards so that deleting entry i does not shift entries not yet visited.
    for (int i = chosen.Count() - 1; i >= 0; --i) {
        const SiteRecord* site = p_.sites.Find(chosen.Text(i));
        if (!site || site->Fields[field::Method] != kIndexNowMethod) continue;
        indexNow_.push_back(site);
        chosen.Delete(i);
    }
}

void DeepRun::RestoreIndexNowTargets() {
    ListBox& chosen = form_.List(ctl::ChosenSites);
    // Names are re-added only when absent, so a site the user added meanwhile is not doubled.
    for (const SiteRecord* site : indexNow_)
        if (chosen.FindExact(site->Name()) < 0) chosen.Add(site->Name());
    indexNow_.clear();
}

// Every listed page, the start page included, goes to each held endpoint in one batch on a worker
// thread. The lambda captures locals by reference, which is why the thread is joined before they
// leave scope. A log folder is passed only when the HTML log is on.
void DeepRun::SendIndexNow(DeepRunSummary& summary) {
    if (indexNow_.empty()) return;
    std::vector<std::string> pages;
    for (const DeepElement& element : elements_) pages.push_back(element.Url);
    SetRunState(p_, "BUSY");
    ui_.PumpMessages();
    // The requests may take their time: the windows stay live meanwhile.
    std::vector<IndexNowBatchRow> rows;
    std::atomic<bool> done{false};
    const std::string key = TrimWhiteSpace(form_.Text(ctl::IndexNowKey));
    const std::string keyLocation = TrimWhiteSpace(form_.Text(ctl::IndexNowKeyLocation));
    std::thread post([&] {
        rows = PostIndexNowBatches(indexNow_, siteUrl_, key, keyLocation, pages,
                                   st_.HtmlLog ? st_.LogsDir : std::string(), DefaultClock());
        done = true;
    });
    while (!done) {
        ui_.PumpMessages();
        p_.clock.SleepMs(kWaitSliceMs);
    }
    post.join();
    summary.indexNowEndpoints = static_cast<int>(rows.size());
    for (const IndexNowBatchRow& row : rows) {
        summary.indexNowGood += row.success ? 1 : 0;
        AppendDebugLine(st_, st_.FullLog,
                        "IndexNow " + row.site + ": " + std::to_string(row.urls) + " URLs, status " +
                            std::to_string(row.status) + ", " + row.meaning + "\r\n",
                        p_.clock);
    }
    summary.indexNowLog = WriteIndexNowLog(st_, siteUrl_, rows, p_.clock.Now(), p_.clock);
}

bool DeepRun::Crawl(const std::string& url, CrawlJob& job) {
    // `wake` is local, so WaitForCrawl must join the crawl thread before this function returns.
    WakeSignal wake;
    job.Url = url;
    job.IsStart = true;
    job.Options = options_.fetch;
    job.Wake = &wake;
    // The status is set before the start, so the first progress text is the URL rather than an
    // empty status.
    job.SetStatus(url);
    ShowProgress(url);
    StartCrawl(job);
    WaitForCrawl(job, wake);
    if (job.LimitReached) notice_ += " (only the first 5,000 pages are listed)";
    if (job.CutPages > 0)
        notice_ += " (" + std::to_string(job.CutPages) + " page(s) longer than 2 MB read only in part)";
    if (!job.Found.empty()) return true;
    // The message names siteUrl_, the form's text, not the normalized start URL handed to the
    // crawl.
    ui_.MessageBox((job.Message == "ERROR OPENING" ? "Couldn't Retreive Page At "
                                                   : "No Links Could Be Cataloged From ") +
                       siteUrl_,
                   "Deep Submission", MessageIcon::Information);
    return false;
}

void DeepRun::RetrieveTitles(CrawlJob& job) {
    TitleHooks hooks;
    // Every hook captures this run by reference and is used only within the ListFoundPages call
    // below.
    hooks.progress = [&](int counter) {
        ShowProgress("Getting Titles... Got " + std::to_string(counter) + notice_);
    };
    hooks.pump = [&] { ui_.PumpMessages(); };
    hooks.gettingTitle = [&](const std::string& url) { Trace("Getting Title for: ", url); };
    hooks.gotTitle = [&](const std::string& title, const std::string& url) {
        Trace("Got Title ", title, url);
    };
    hooks.errorRetrieving = [&](const std::string& url) { Trace("Error retreiving ", url); };
    // The start URL comes from elements_, so the normalized form seeds the duplicate check. The
    // whole list is then replaced by the result.
    elements_ = ListFoundPages(job, elements_.front().Url, siteTitle_, options_.fetch, hooks);
}

bool DeepRun::CheckList() {
    CDeepCheckListDlg checklist(ui_);
    checklist.ElementList = elements_;
    checklist.SiteUrl = siteUrl_;
    bool ok;
    // Unattended, the dialog's own init and OK handling run without a window, so ElementList ends
    // as the checklist's default.
    if (options_.unattended) {
        checklist.OnInitDialog();
        checklist.OnCommand(IDOK);
        ok = true;
    } else {
        ok = ui_.RunModal(checklist) == IDOK;
    }
    if (!ok) return false;
    elements_ = checklist.ElementList;
    // Called only after OK, with the list exactly as it will be submitted.
    if (options_.onPagesChosen) options_.onPagesChosen(elements_);
    return true;
}

void DeepRun::SubmitPages(DeepRunSummary& summary) {
    for (const DeepElement& element : elements_) {
        form_.SetText(ctl::Url, element.Url);
        // Only titles longer than two characters are used. A two-character title passes
        // ListFoundPages but is submitted under the site title.
        form_.SetText(ctl::Title, element.Title.size() > 2 ? element.Title : siteTitle_);
        ui_.PumpMessages();
        SetRunState(p_, "BUSY");
        int count = RunPreSubmissionChecks(p_);
        // A count of zero or less means the checks refused the page. refused_ then also suppresses
        // the error review.
        if (count <= 0) {
            // Refused checks end the deep run without a review.
            refused_ = true;
            break;
        }
        RunSummary run = RunSubmission(p_, threadWindow_, count);
        // Set back to 1 after each page run, so the whole deep run stays marked active.
        st_.SubmissionActive = 1;
        ++summary.pagesRun;
        summary.sites += run.total;
        summary.good += run.good;
        summary.failed += run.failed;
        summary.submitLog = run.submitLog;
        if (st_.ErrorsFound) {
            errors_.push_back({st_.ErrorLogPath, p_.clock.Now()});
            summary.errorLogs.push_back(st_.ErrorLogPath);
        }
        st_.ErrorsFound = 0;
        // Reset so the next page's run starts with no error log recorded.
        st_.ErrorLogPath = "NULL";
        ResetSelection(p_);
        // "ABORT" stops the deep run, not only the page it was pressed on.
        if (threadWindow_.GetForm().Checked(twc::Abort)) break;
    }
}

void DeepRun::OfferErrorReview() {
    // The review needs a found browser; when none is found, a message is shown and errors_ stays
    // as it was.
    if (errors_.empty() || options_.unattended || refused_) return;
    if (!FindBrowser(BrowserKeyFor(st_.Global.Browser), st_.BrowserPath)) {
        ui_.MessageBox("Could Not Find " + st_.Global.Browser, kMainWindowCaption);
        return;
    }
    CErrorListDlg review;
    review.ErrorLogList = errors_;
    review.BrowserPath = st_.BrowserPath;
    ui_.RunModal(review);
    if (st_.DebugLog) {
        AppendDebugLine(st_, st_.DebugLog, "**** DELETING ErrDlg.ErrorLogList\r\n", p_.clock);
        for (std::size_t i = 0; i < errors_.size(); ++i)
            AppendDebugLine(st_, st_.DebugLog, Numbered("%04d\r\n", static_cast<int>(i + 1)), p_.clock);
    }
    errors_.clear();
}

void DeepRun::DiscardElements() {
    // Logs one line per element before clearing, so the debug log shows how many pages were
    // dropped.
    for (std::size_t i = 0; i < elements_.size(); ++i)
        AppendDebugLine(st_, st_.DebugLog,
                        "**** DELETING Dlg2.ElementList\r\n" + Numbered("%04d:\r\n", static_cast<int>(i + 1)),
                        p_.clock);
    elements_.clear();
}

DeepRunSummary DeepRun::Run() {
    DeepRunSummary summary;
    siteUrl_ = form_.Text(ctl::Url);
    siteTitle_ = form_.Text(ctl::Title);
    if (RefuseIndexNowWithoutKey()) return summary;
    std::string url = DeepStartUrl(siteUrl_);
    // When normalization yields nothing, the raw start URL is used instead.
    elements_.push_back({NormalizePageUrl(url).value_or(url), siteTitle_, "", ""});

    retrievalOpen_ = ui_.OpenModeless(retrieval_);
    // Without the window the run still continues; ShowProgress then writes nothing.
    if (!retrievalOpen_)
        ui_.MessageBox("Could not create DEEP Progress Dialog", "Deep Submission", MessageIcon::Stop);
    CrawlJob job;
    bool found = Crawl(url, job);
    if (found) RetrieveTitles(job);
    // Closed before the checklist opens, whether the crawl found pages or not.
    if (retrievalOpen_) ui_.CloseModeless(retrieval_);
    retrievalOpen_ = false;
    if (!found) return summary;

    if (!CheckList()) {
        DiscardElements();
        return summary;
    }
    summary.pagesListed = static_cast<int>(elements_.size());
    // A batch keeps its profile's path here; it comes back at the end.
    const std::string previousRunProfile = st_.RunProfile;
    st_.RunProfile = "DEEP";
    HoldIndexNowTargets();
    SendIndexNow(summary);
    // Per-page runs are skipped only when IndexNow endpoints were held and no other chosen site is
    // left.
    if (form_.List(ctl::ChosenSites).Count() > 0 || indexNow_.empty()) SubmitPages(summary);
    RestoreIndexNowTargets();
    // The profile is the user's: its URL and title come back once every page
    // has had its turn.
    form_.SetText(ctl::Url, siteUrl_);
    form_.SetText(ctl::Title, siteTitle_);
    summary.submitted = summary.pagesRun > 0 || summary.indexNowEndpoints > 0;
    OfferErrorReview();
    DiscardElements();
    st_.RunProfile = previousRunProfile;
    return summary;
}

}  // namespace

std::string DeepStartUrl(const std::string& siteUrl) {
    std::size_t k = siteUrl.rfind('\\');
    if (k == std::string::npos) k = siteUrl.rfind('/');
    long position = k == std::string::npos ? -1 : static_cast<long>(k);
    return position < 8 ? siteUrl + "/" : siteUrl;
}

DeepRunSummary RunDeepSubmission(Program& program, CThreadWindowDlg& threadWindow,
                                 const DeepRunOptions& options) {
    // The program must not close under the crawl, the checklist or between
    // two pages: the whole deep run counts as an active submission.
    program.state.SubmissionActive = 1;
    DeepRun run(program, threadWindow, options);
    DeepRunSummary summary = run.Run();
    program.state.SubmissionActive = 0;
    return summary;
}

}  // namespace qv
