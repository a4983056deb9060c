#pragma once
// Everything program-wide in one place: the state, the slot records, the
// main window's model, and the clock and Ui the operations use. Tests make a
// Program of their own with a scripted Ui and a fake clock.
#include <string>
#include <thread>

#include "app/LookUpArray.h"
#include "app/MainWindow.h"
#include "platform/Clock.h"
#include "platform/WakeSignal.h"
#include "sitedb/SiteRecord.h"
#include "state/ProgramState.h"
#include "state/TransactionRecord.h"
#include "submit/ThreadWindow.h"
#include "ui/Ui.h"

namespace qv {

struct Program {
    Program(Ui& theUi, Clock& theClock) : ui(theUi), clock(theClock), mainWindow(*this) {}
    // A worker that a run gave up on may still be writing into its record:
    // the records outlive it (the network time-outs bound its life).
    ~Program() {
        for (int i = 0; i < kSlotCount; ++i)
            while (transactions[i].Control.WorkerRunning)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Ui& ui;
    Clock& clock;
    ProgramState state;
    Transactions transactions;
    SiteList sites;
    LookUpArray lookUpArray;
    CMainWindowDlg mainWindow;
    CThreadWindowDlg threadWindow{mainWindow.GetForm()};
    // Workers tell it when they finish, so the run driver wakes at once. It
    // lives as long as the program, as a worker may end after its run.
    WakeSignal workerWake;

    Form& MainForm() { return mainWindow.GetForm(); }
};

}  // namespace qv
