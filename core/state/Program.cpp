#include "state/Program.h"

#include <chrono>
#include <thread>

#include "state/MainWindowLayout.h"

namespace qv {

Program::Program(Ui& theUi, Clock& theClock) : ui(theUi), clock(theClock) {
    InitMainWindowForm(mainForm);
}

Program::~Program() {
    for (int i = 0; i < kSlotCount; ++i)
        while (transactions[i].Control.WorkerRunning)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void SetRunState(Program& program, const std::string& state) {
    program.state.RunState = state;
    program.MainForm().SetText(ctl::Status, state);
}

}  // namespace qv
