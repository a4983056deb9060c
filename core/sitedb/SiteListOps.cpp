#include "sitedb/SiteListOps.h"

#include <cstdio>
#include <string>

#include "platform/AppendToFile.h"
#include "state/Program.h"

namespace qv {

namespace {
void AppendDebug(Program& program, const std::string& text) {
    if (program.state.DebugLog) AppendToFile(program.state.DebugLogPath, text, program.clock);
}

std::string Numbered(const char* format, int number) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, number);
    return buffer;
}
}  // namespace

void DeleteSiteList(Program& program) {
    AppendDebug(program, "********** Delete SiteList Begin**********\r\n");
    int number = 0;
    // One record at a time, so that the list stays whole for anything that
    // runs while messages are pumped.
    while (program.sites.Count() > 0) {
        program.ui.PumpMessages();
        std::unique_ptr<SiteRecord> record = program.sites.TakeFirst();
        if (!record) break;
        if (program.state.DebugLog)
            AppendDebug(program, Numbered("%04d: ", ++number) + record->Name() + "\r\n");
    }
    program.sites.Clear();
    AppendDebug(program, "********** Delete SiteList End**********\r\n");
}

// By position, checked after every pump: whatever runs meanwhile may have
// changed the list.
void ResetSelection(Program& program) {
    for (int i = 0; i < program.sites.Count(); ++i) {
        program.ui.PumpMessages();
        if (i < program.sites.Count()) program.sites[i].Selected = 0;
    }
    for (int slot = 0; slot < Transactions::size(); ++slot) {
        // A worker a run gave up on still owns its record until it ends.
        if (program.transactions[slot].Control.WorkerRunning) continue;
        ResetHttpPart(program.transactions[slot]);
        ResetMailPart(program.transactions[slot]);
    }
}

void ClearFailedFlags(Program& program) {
    for (int i = 0; i < program.sites.Count(); ++i) {
        program.ui.PumpMessages();
        if (i < program.sites.Count()) program.sites[i].Failed = 0;
    }
}

void DeleteLookUpArray(Program& program) {
    AppendDebug(program, "********** Delete LookUpArray Begin**********\r\n");
    const int entries = program.lookUpArray.Count();
    for (int number = 1; number <= entries; ++number) {
        program.ui.PumpMessages();
        AppendDebug(program, Numbered("%04d\r\n", number));
    }
    program.lookUpArray.Clear();
    AppendDebug(program, "********** Delete LookUpArray End**********\r\n");
}

}  // namespace qv
