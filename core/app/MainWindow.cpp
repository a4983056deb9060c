#include "app/MainWindow.h"

#include <fstream>

#include "app/AboutDlg.h"
#include "app/Application.h"
#include "app/ConfigureDlg.h"
#include "app/HelpText.h"
#include "app/PersonalSettings.h"
#include "app/Startup.h"
#include "batch/BatchRun.h"
#include "deep/DeepSubmission.h"
#include "deep/PageTypesDlg.h"
#include "kwcheck/KeywordCheck.h"
#include "optimize/OptimizePage.h"
#include "platform/Paths.h"
#include "sitedb/SiteSelection.h"
#include "submit/IndexNowKey.h"
#include "submit/ProfileFile.h"
#include "submit/RunSubmission.h"
#include "submit/SmartMatch.h"

namespace qv {

bool LoadMessageCatalogue(Form& form, const std::string& path) {
    // Only a regular file: a named pipe put in its place would hold up the start.
    if (!FileExists(path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string lines[kCatalogueLines];
    for (int i = 0; i < kCatalogueLines; ++i) {
        std::string line;
        if (!std::getline(in, line)) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines[i] = line;
        int id = CatalogueLineControl(i + 1);
        if (id != 0) form.SetText(id, line);
    }
    ListBox& tabs = form.List(ctl::Tabs, false, ListBox::Selection::Single);
    tabs.BeginUpdate();
    tabs.Clear();
    for (int page = 0; page < kPageCount; ++page) tabs.Add(lines[45 + page]);
    tabs.SetCurrentSelection(0);
    tabs.EndUpdate();
    return true;
}

// The Form was set up with the program-wide values.
CMainWindowDlg::CMainWindowDlg(Application& program) : DialogModel(program.mainForm), program_(program) {}

void CMainWindowDlg::OnCommand(int id) {
    // The windows stay live during a run: a second run, a profile load or a
    // settings change must not start inside the first one.
    const bool exitOrInfo = id == ctl::Exit || id == IDCANCEL || id == ctl::Help || id == kAboutCommand;
    if (busy_ && !exitOrInfo) return;
    switch (id) {
        case ctl::Exit:
        case IDCANCEL:
            if (ExitRoutine(program_)) EndDialog(IDOK);
            break;
        case ctl::BuildAndGo: {
            busy_ = true;
            // With the toggle down the pages of the site are submitted one by
            // one; the deep run offers its own review at its end.
            if (GetForm().Checked(ctl::DeepSubmission)) {
                SetRunState(program_, "BUSY");
                RunDeepSubmission(program_, program_.threadWindow);
                busy_ = false;
                break;
            }
            RunSummary run = BuildAndGo(program_, program_.threadWindow);
            busy_ = false;
            if (run.ran) ShowRunEnd(program_, run);
            break;
        }
        case ctl::SaveProfile:
            busy_ = true;
            OnSaveProfileButton(program_);
            busy_ = false;
            break;
        case ctl::LoadProfile: LoadProfile(program_); break;
        case ctl::Optimize: OptimizePage(program_); break;
        case ctl::BatchSubmission:
            busy_ = true;
            OnBatchSubmission(program_, program_.threadWindow, MakeBatchOptions(false));
            busy_ = false;
            break;
        case ctl::DeepSubmission: OnDeepSubmissionToggle(); break;
        case ctl::Configure: RunConfigureDialog(program_); break;
        case ctl::SavePersonal: SavePersonalSettings(program_); break;
        case ctl::Check: OnKeywordCheck(program_); break;
        case ctl::Help: OpenHelpWindow(program_); break;
        case kAboutCommand: ShowAboutBox(program_); break;
        case ctl::IndexNowGenerate: OnGenerateIndexNowKey(program_); break;
        case ctl::IndexNowSaveKeyFile: OnSaveIndexNowKeyFile(program_); break;
        case ctl::IndexNowCheckKeyFile: OnCheckIndexNowKeyFile(program_); break;
        case ctl::AddSelected: AddSelectedSites(program_); break;
        case ctl::AddAll: AddAllSites(program_); break;
        case ctl::RemoveSelected: RemoveSelectedSites(program_); break;
        case ctl::RemoveAll: RemoveAllSites(program_); break;
        default: DialogModel::OnCommand(id); break;
    }
}

// Down: the page types are chosen (OK keeps the choice); the toggle stays
// down either way. Up: the default page types.
void CMainWindowDlg::OnDeepSubmissionToggle() {
    if (!GetForm().Checked(ctl::DeepSubmission)) {
        program_.state.Global.PageTypes = kDefaultPageTypes;
        return;
    }
    CPageTypesDlg dialog;
    dialog.PageTypes = program_.state.Global.PageTypes;
    if (program_.ui.RunModal(dialog) == IDOK) program_.state.Global.PageTypes = dialog.PageTypes;
}

void CMainWindowDlg::OnDoubleClick(int listId) {
    switch (listId) {
        case ctl::AvailableSites: AddSelectedSites(program_); break;
        case ctl::ChosenSites: RemoveSelectedSites(program_); break;
        default: break;
    }
}

void CMainWindowDlg::OnSelectionChange(int listId) {
    switch (listId) {
        case ctl::CategorySites: ShowSiteCategories(program_); break;
        case ctl::Categories: PickSiteCategory(program_); break;
        default: break;
    }
}

void CMainWindowDlg::OnPageChange(int page) {
    ShowPage(GetForm(), page);
}

}  // namespace qv
