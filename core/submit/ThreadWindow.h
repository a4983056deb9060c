#pragma once
// The "Submission Thread Window": one line per worker slot, the run's
// counters, the running time, the last site taken from the queue, the
// overall progress and the "ABORT" and "Pause" toggles. The window is
// passive: the run driver opens it, writes into it, reads the two toggles
// and closes it. Every update is left out while the window is not open.
#include <cstdint>
#include <string>

#include "state/TransactionRecord.h"
#include "ui/DialogModel.h"

namespace qv {

class Ui;

// Control ids of the window (layout 150).
namespace twc {
constexpr int Reminder = 1300;
constexpr int RunningTimeLabel = 1301;
constexpr int RunningTime = 1302;
constexpr int ThreadsLabel = 1303;
constexpr int Threads = 1304;
constexpr int ToGoLabel = 1305;
constexpr int ToGo = 1306;
constexpr int GoodLabel = 1307;
constexpr int Good = 1308;
constexpr int FailureLabel = 1309;
constexpr int Failure = 1310;
constexpr int SuccessLabel = 1311;
constexpr int Success = 1312;
constexpr int LastSiteLabel = 1313;
constexpr int LastSite = 1314;
constexpr int OverallLabel = 1315;
// The progress bar: its text is the position, ProgressRange's text the upper
// end of the range (the lower end is 0).
constexpr int Progress = 1316;
constexpr int ProgressRange = 1317;
constexpr int Abort = 1318;
constexpr int Pause = 1319;
constexpr int ThreadsGroup = 1320;
// Slot n's text field and its lamp (checked = lit green).
constexpr int FirstSlotText = 1400;
constexpr int FirstSlotLamp = 1450;
constexpr int SlotText(int slot) {
    return FirstSlotText + slot;
}
constexpr int SlotLamp(int slot) {
    return FirstSlotLamp + slot;
}
}  // namespace twc

inline constexpr const char* kThreadWindowTitle = "Submission Thread Window";
inline constexpr const char* kThreadWindowFailed = "Could not create Debug Dialog";
inline constexpr const char* kThreadWindowReminder =
    "Reminder: The speed and quality of your connection to the internet directly affect the performance of "
    "this program.";

// Where slot n's line sits: row n / 2 (top to bottom), left column for even n.
constexpr int SlotRow(int slot) {
    return slot / 2;
}
constexpr int SlotColumn(int slot) {
    return slot % 2;
}

// The record the driver hands to RefreshCounters.
struct ThreadWindowCounters {
    bool updateCounters = false;
    std::string lastSite;
    int total = 0;
    double done = 0;
    double good = 0;
    double failed = 0;
    int threads = 0;
    std::string logFile;
    bool stepProgress = false;
    bool updateThreads = false;
};

// The "Success" text: "0" while nothing is done, else good/done*100 with two
// decimals, at most "100.00".
std::string SuccessRateText(double good, double done);
// The "To Go" text: "%4.0f" of total - done, "0" when that is negative.
std::string ToGoText(int total, double done);

class CThreadWindowDlg : public DialogModel {
public:
    // The main window's Form: RefreshCounters writes its title.
    explicit CThreadWindowDlg(Form& mainWindowForm);
    std::string Kind() const override { return "CThreadWindowDlg"; }

    // A freshly created window: every lamp green, every field empty, the
    // toggles up, the progress at 0 of 0..100.
    void OnInitDialog() override;
    // Passive: Escape, the close box and the toggles end nothing; the driver
    // reads the toggles and closes the window.
    void OnCommand(int id) override;

    // Creates and shows the window through the Ui. When it cannot be created,
    // shows "Could not create Debug Dialog" once and stays closed; the run
    // goes on without the window. Returns whether the window is open.
    bool Open(Ui& ui);
    void Close(Ui& ui);
    bool IsOpen() const { return open_; }

    // "Submitting: " + the profile's URL.
    void SetTitle(const std::string& url);
    // The start of a run of `total` sites: "To Go", "Good" and "Failure" at
    // "0", the progress at 0 of 0..total+1, UpdateSlot(0).
    void PrepareRun(int total);
    void SetToGoZero();
    void SetProgressRange(int high);
    void SetProgressPosition(int position);
    void StepProgress();

    // The one slot text, and the slot line it is written into.
    void SetSlotText(const std::string& text);
    const std::string& SlotTextValue() const { return slotText_; }
    void UpdateSlot(int slot);

    void RefreshCounters(const ThreadWindowCounters& counters);
    // "Running Time": the seconds since the run began, as "%H:%M:%S".
    void SetRunningTime(int64_t seconds);

    // The toggles as the user left them; both up while the window is closed.
    bool AbortPressed() const;
    bool PausePressed() const;

    int ProgressPosition() const { return progressPos_; }
    int ProgressHigh() const { return progressHigh_; }

private:
    void ShowProgress();

    Form& mainForm_;
    bool open_ = false;
    bool initialized_ = false;
    std::string slotText_;
    int progressHigh_ = 100;
    int progressPos_ = 0;
    int progressStep_ = 1;
};

}  // namespace qv
