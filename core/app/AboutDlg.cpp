#include "app/AboutDlg.h"

#include "platform/Paths.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"
#include "state/ProgramState.h"

namespace qv {

std::string AboutMenuText(const ProgramState& state) {
    return "About: " + state.Branding[0];
}

void AddAboutMenuItem(Program& program) {
    program.MainForm().SetText(kAboutCommand, AboutMenuText(program.state));
}

CAboutDlg::CAboutDlg(const ProgramState& state) {
    Form& form = GetForm();
    form.SetCaption(AboutMenuText(state));
    form.SetText(about_ctl::Line1, state.Branding[0]);
    form.SetText(about_ctl::Line3, state.Branding[2]);
    form.SetText(about_ctl::Line2, state.Branding[1]);
    form.SetText(about_ctl::Sales, "Sales : " + state.Branding[3]);
    form.SetText(about_ctl::Information, "Information : " + state.Branding[4]);
    // The icon is looked for in ProgramDir, or in the current directory when ProgramDir is empty.
    // The control gets empty text when no icon file exists there.
    const std::string icon =
        JoinPath(state.ProgramDir.empty() ? CurrentDirectory() : state.ProgramDir, "icon.ico");
    form.SetText(about_ctl::Icon, FileExists(icon) ? icon : std::string());
    form.SetText(about_ctl::Dismiss, "Dismiss");
}

void ShowAboutBox(Program& program) {
    CAboutDlg about(program.state);
    program.ui.RunModal(about);
}

}  // namespace qv
