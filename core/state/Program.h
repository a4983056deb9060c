#pragma once
// Everything program-wide that the subsystems read and write: the state, the
// slot records, the site list, the main window's Form, and the clock and Ui
// the operations use. Tests make a Program of their own with a scripted Ui
// and a fake clock.
#include <functional>
#include <string>

#include "platform/Clock.h"
#include "platform/WakeSignal.h"
#include "state/LookUpArray.h"
#include "state/ProgramState.h"
#include "state/SiteRecord.h"
#include "state/TransactionRecord.h"
#include "ui/Form.h"
#include "ui/Ui.h"

namespace qv {

struct Program {
    Program(Ui& theUi, Clock& theClock);
    // A worker that a run gave up on may still be writing into its record:
    // the records outlive it (the network time-outs bound its life).
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Ui& ui;
    Clock& clock;
    ProgramState state;
    Transactions transactions;
    SiteList sites;
    LookUpArray lookUpArray;
    // The main window's controls; its model (at the top) shows this Form.
    Form mainForm;
    // Workers tell it when they finish, so the run driver wakes at once. It
    // lives as long as the program, as a worker may end after its run.
    WakeSignal workerWake;
    // Opens the help window at the section of that heading; set by the
    // application (empty where there is no help window, as in most tests).
    std::function<void(const std::string& section)> openHelp;

    Form& MainForm() { return mainForm; }
};

// The status field shows RunState.
void SetRunState(Program& program, const std::string& state);

}  // namespace qv
