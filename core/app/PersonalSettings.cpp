/*
 * Copies the personal page's name, e-mail and browser choice into the global record, then writes
 * the configuration and reads it back. A failed write is reported and ends the save before the
 * read-back.
 */
#include "app/PersonalSettings.h"

#include "app/Config.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"

namespace qv {

void SavePersonalSettings(Program& program) {
    GlobalRecord& g = program.state.Global;
    Form& form = program.MainForm();
    g.FirstName = form.Text(ctl::UserFirstName);
    g.MiddleName = form.Text(ctl::UserMiddleName);
    g.LastName = form.Text(ctl::UserLastName);
    g.EMail = form.Text(ctl::UserEMail);
    const ListBox& browsers = form.List(ctl::BrowserList);
    const int selected = browsers.CurrentSelection();
    // With no line selected (an index below zero), this stores "Internet Explorer", the first of
    // the two lines InitializeMainWindow puts in the browser list.
    g.Browser = selected >= 0 ? browsers.Text(selected) : std::string("Internet Explorer");

    if (!WriteConfig(program)) {
        ReportConfigWriteFailure(program);
        return;
    }
    // Only a read-back result of exactly 1 shows the restart message; any other result ends the
    // save without one.
    if (ReadConfig(program) == 1)
        program.ui.MessageBox(kNewConfigurationMessage, kMainWindowCaption, MessageIcon::Information);
}

}  // namespace qv
