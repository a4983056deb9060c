#pragma once
// The review after a batch or deep submission: the error logs of its runs in
// one list; "View Selected" opens the chosen one in the browser.
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "ui/DialogModel.h"

namespace qv {

// One error log waiting for review, and when it was recorded.
struct ErrorLogEntry {
    std::string Path;
    TimePoint Time{};
};

namespace error_list_ctl {
constexpr int Text = 0xFFFF;  // the static instruction
constexpr int ViewSelected = IDOK;
constexpr int Finished = IDCANCEL;
constexpr int Logs = 1224;
}  // namespace error_list_ctl

class CErrorListDlg : public DialogModel {
public:
    CErrorListDlg();
    std::string Kind() const override { return "CErrorListDlg"; }

    // Set by the caller before the dialog is shown.
    std::vector<ErrorLogEntry> ErrorLogList;
    std::string BrowserPath;

    // Lists each path once (a path already listed, case ignored, is not added
    // again) and selects the first line.
    void OnInitDialog() override;
    // "View Selected" starts the browser on the selected log and stays open.
    void OnCommand(int id) override;
};

}  // namespace qv
