#pragma once
// The window at the end of an interactive run: what happened (counts), the
// report and the logs folder to open, and, when sites failed, loading the
// failure profile so that those sites can be tried again. It does not block
// the main window and comes after the run's own end-of-run questions.
#include <string>

#include "submit/RunSubmission.h"
#include "ui/DialogModel.h"

namespace qv {

struct Program;

namespace run_end_ctl {
constexpr int Counts = 1501;
constexpr int Report = 1502;
constexpr int LogsFolder = 1503;
constexpr int OpenReport = 1504;
constexpr int OpenLogsFolder = 1505;
constexpr int LoadFailureProfile = 1506;
constexpr int Close = IDCANCEL;
}  // namespace run_end_ctl

class CRunEndDlg : public DialogModel {
public:
    explicit CRunEndDlg(Program& program);
    std::string Kind() const override { return "CRunEndDlg"; }

    // Fills the window from a finished run.
    void SetSummary(const RunSummary& summary);
    const RunSummary& Summary() const { return summary_; }

    void OnCommand(int id) override;

private:
    void OpenLogsFolder();
    void LoadFailureProfile();

    Program& program_;
    RunSummary summary_;
};

struct Application;

// Shows the application's run-end window for `summary` (a window still open
// from an earlier run shows the new one).
void ShowRunEnd(Application& program, const RunSummary& summary);

// The counts line of the window.
std::string RunEndCountsText(const RunSummary& summary);

}  // namespace qv
