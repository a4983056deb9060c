/*
 * Fills and drives the modeless end-of-run window. ShowRunEnd refills it from a RunSummary,
 * SetSummary sets the caption, counts, report and folder lines, and OnCommand routes the buttons.
 * The summary kept in summary_ is what every button later acts on, so SetSummary must run before
 * the buttons are used. Loading the failure profile lends state.RunProfile to the loader and puts
 * the old value back afterwards.
 */
#include "app/RunEndDlg.h"

#include "app/Application.h"
#include "kwcheck/BrowserLookup.h"
#include "kwcheck/KeywordCheck.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"
#include "submit/ProfileFile.h"

namespace qv {

namespace rec = run_end_ctl;

void ShowRunEnd(Application& program, const RunSummary& summary) {
    // Closing first means a window still open from an earlier run is reopened with the new summary
    // rather than keeping the old one.
    program.ui.CloseModeless(program.runEnd);
    program.runEnd.SetSummary(summary);
    program.ui.OpenModeless(program.runEnd);
}

// Example: done 8, total 10, good 6, failed 2 gives "8 of 10 sites submitted: 6 successful, 2
// failed.", with the stopped line added below it when aborted is set.
std::string RunEndCountsText(const RunSummary& s) {
    std::string text = std::to_string(s.done) + " of " + std::to_string(s.total) +
                       " sites submitted: " + std::to_string(s.good) + " successful, " +
                       std::to_string(s.failed) + " failed.";
    if (s.aborted) text += "\nThe submission was stopped before every site was tried.";
    return text;
}

CRunEndDlg::CRunEndDlg(Program& program) : program_(program) {
    Form& form = GetForm();
    form.SetCaption("Submission Finished");
    form.SetText(rec::OpenReport, "Open Report");
    form.SetText(rec::OpenLogsFolder, "Open Logs Folder");
    form.SetText(rec::LoadFailureProfile, "Load failure profile");
    form.SetText(rec::Close, "Close");
}

void CRunEndDlg::SetSummary(const RunSummary& summary) {
    summary_ = summary;
    Form& form = GetForm();
    form.SetCaption(summary.aborted ? "Submission Stopped" : "Submission Finished");
    form.SetText(rec::Counts, RunEndCountsText(summary));
    form.SetText(rec::Report, "Report: " + summary.submitLog);
    form.SetText(rec::LogsFolder, "Logs folder: " + DirectoryOf(summary.submitLog));
    // Only a run with failures has a failure profile to load.
    const bool failures = !summary.failureProfile.empty();
    form.SetVisible(rec::LoadFailureProfile, failures);
    form.SetEnabled(rec::LoadFailureProfile, failures);
}

void CRunEndDlg::OnCommand(int id) {
    switch (id) {
        // The report is the run's submit log, handed to OnKeywordCheck.
        case rec::OpenReport: OnKeywordCheck(program_, summary_.submitLog); break;
        case rec::OpenLogsFolder: OpenLogsFolder(); break;
        case rec::LoadFailureProfile: LoadFailureProfile(); break;
        default: DialogModel::OnCommand(id); break;
    }
}

void CRunEndDlg::OpenLogsFolder() {
    const std::string folder = DirectoryOf(summary_.submitLog);
    std::string opener;
    // No file manager found and a start result of zero or less both end in the same message; when
    // no file manager is found, no process is started.
    if (!FindFileManager(opener) || StartProcess(opener, {DocumentArgument(folder)}) <= 0)
        program_.ui.MessageBox("Could not find a file manager to open " + folder, kMainWindowCaption,
                               MessageIcon::Exclamation);
}

void CRunEndDlg::LoadFailureProfile() {
    if (summary_.failureProfile.empty()) return;
    ProgramState& state = program_.state;
    // Loading replaces the chosen sites: never while a run uses them.
    if (state.SubmissionActive) {
        program_.ui.MessageBox(
            "Submission Active... Please wait until it ends, then load the failure profile.",
            kMainWindowCaption, MessageIcon::Exclamation);
        return;
    }
    // The loader takes its path through state.RunProfile, so the failure profile sits there only
    // for this call and the earlier value is restored whatever the result.
    const std::string saved = state.RunProfile;
    state.RunProfile = summary_.failureProfile;
    const int loaded = LoadProfile(program_);
    state.RunProfile = saved;
    if (!loaded) return;  // the loader has said why
    program_.ui.MessageBox(
        "Loaded the failure profile " + summary_.failureProfile + ": the sites that failed are chosen again.",
        kMainWindowCaption, MessageIcon::Information);
    // The window closes with IDOK only after a load that succeeded.
    EndDialog(IDOK);
}

}  // namespace qv
