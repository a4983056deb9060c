#include "app/MainWindow.h"

#include <fstream>

#include "app/AboutDlg.h"
#include "app/ConfigureDlg.h"
#include "app/HelpText.h"
#include "app/PersonalSettings.h"
#include "app/ProfileFile.h"
#include "app/Program.h"
#include "app/Startup.h"
#include "submit/RunSubmission.h"
#include "app/SmartMatch.h"
#include "kwcheck/KeywordCheck.h"
#include "sitedb/SiteSelection.h"

namespace qv {

void InitMainWindowForm(Form& form) {
    for (const ControlInfo& c : MainWindowControls()) {
        switch (c.kind) {
            case ControlKind::List: {
                // The browser list keeps its two names in the order given.
                bool sorted = c.id != ctl::BrowserList;
                form.List(c.id, sorted, ListBox::Selection::Single);
                break;
            }
            case ControlKind::MultiList:
                form.List(c.id, true, ListBox::Selection::Multiple);
                break;
            default:
                form.SetText(c.id, c.templateText);
                break;
        }
    }
    // The tab control: one entry per page, the selection is the current page.
    form.List(ctl::Tabs, false, ListBox::Selection::Single);
    form.SetCaption(kMainWindowCaption);
    form.SetText(ctl::Status, "");
    ShowPage(form, 0);
}

bool LoadMessageCatalogue(Form& form, const std::string& path) {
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

void ShowPage(Form& form, int page) {
    for (const ControlInfo& c : MainWindowControls()) {
        if (c.page < 0) continue;
        form.SetVisible(c.id, c.page == page);
    }
    ListBox& tabs = form.List(ctl::Tabs, false, ListBox::Selection::Single);
    if (page >= 0 && page < tabs.Count() && tabs.CurrentSelection() != page) tabs.SetCurrentSelection(page);
}

void SetRunState(Program& program, const std::string& state) {
    program.state.RunState = state;
    program.mainWindow.GetForm().SetText(ctl::Status, state);
}

CMainWindowDlg::CMainWindowDlg(Program& program) : program_(program) { InitMainWindowForm(GetForm()); }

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
            BuildAndGo(program_);
            busy_ = false;
            break;
        }
        case ctl::SaveProfile:
            busy_ = true;
            OnSaveProfileButton(program_);
            busy_ = false;
            break;
        case ctl::LoadProfile: LoadProfile(program_); break;
        // Tools of a later version: say so rather than do nothing.
        case ctl::Optimize:
        case ctl::BatchSubmission:
            program_.ui.MessageBox(GetForm().Text(id) + " is not available in this version yet.", kMainWindowCaption,
                                   MessageIcon::Information);
            break;
        case ctl::DeepSubmission:
            if (!GetForm().Checked(ctl::DeepSubmission)) program_.state.Global.PageTypes = kDefaultPageTypes;
            break;
        case ctl::Configure: RunConfigureDialog(program_); break;
        case ctl::SavePersonal: SavePersonalSettings(program_); break;
        case ctl::Check: OnKeywordCheck(program_); break;
        case ctl::Help: OpenHelpWindow(program_); break;
        case kAboutCommand: ShowAboutBox(program_); break;
        case ctl::AddSelected: AddSelectedSites(program_); break;
        case ctl::AddAll: AddAllSites(program_); break;
        case ctl::RemoveSelected: RemoveSelectedSites(program_); break;
        case ctl::RemoveAll: RemoveAllSites(program_); break;
        default:
            DialogModel::OnCommand(id);
            break;
    }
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

void CMainWindowDlg::OnPageChange(int page) { ShowPage(GetForm(), page); }

}  // namespace qv
