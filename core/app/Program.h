#pragma once
// Everything program-wide in one place: the state, the slot records, the
// main window's model, and the clock and Ui the operations use. Tests make a
// Program of their own with a scripted Ui and a fake clock.
#include "app/LookUpArray.h"
#include "app/MainWindow.h"
#include "platform/Clock.h"
#include "sitedb/SiteRecord.h"
#include "state/ProgramState.h"
#include "state/TransactionRecord.h"
#include "ui/Ui.h"

namespace qv {

struct Program {
    Program(Ui& theUi, Clock& theClock) : ui(theUi), clock(theClock), mainWindow(*this) {}
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Ui& ui;
    Clock& clock;
    ProgramState state;
    Transactions transactions;
    SiteList sites;
    LookUpArray lookUpArray;
    CMainWindowDlg mainWindow;

    Form& MainForm() { return mainWindow.GetForm(); }
};

}  // namespace qv
