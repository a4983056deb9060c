#include "state/Program.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "state/MainWindowLayout.h"

namespace qv {

namespace {
// Kept reachable until the process ends, for a worker that may still use it.
void KeepForever(std::shared_ptr<void> object) {
    static std::mutex mutex;
    static auto* kept = new std::vector<std::shared_ptr<void>>();
    std::lock_guard<std::mutex> lock(mutex);
    kept->push_back(std::move(object));
}
}  // namespace

Program::Program(Ui& theUi, Clock& theClock) : ui(theUi), clock(theClock) {
    InitMainWindowForm(mainForm);
}

Program::~Program() {
    auto anyRunning = [this] {
        for (int i = 0; i < kSlotCount; ++i)
            if (transactions[i].Control.WorkerRunning) return true;
        return false;
    };
    for (int i = 0; i < kSlotCount; ++i)
        if (transactions[i].Control.WorkerRunning) transactions[i].Control.KILLVAR = 1;
    // Real time, whatever clock the program was given: this bounds the exit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kExitWorkerWaitMs);
    while (anyRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (anyRunning()) {
        KeepForever(transactions.Abandon());
        KeepForever(std::move(workerWakeStore));
    }
}

void SetRunState(Program& program, const std::string& state) {
    program.state.RunState = state;
    program.MainForm().SetText(ctl::Status, state);
}

}  // namespace qv
