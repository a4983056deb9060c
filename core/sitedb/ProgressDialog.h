#pragma once
// The small progress window of the start-up: a stage line, and a "Loaded"
// counter that the site database loader shows while it reads.
#include <string>

#include "ui/DialogModel.h"

namespace qv {

namespace progress_ctl {
constexpr int StageLabel = 0xFFFF;  // the template's static "Stage:" text
constexpr int Stage = 1192;
constexpr int LoadedLabel = 1011;
constexpr int Count = 1009;
}  // namespace progress_ctl

class CProgressDlg : public DialogModel {
public:
    CProgressDlg();
    std::string Kind() const override { return "CProgressDlg"; }

    // Nobody closes it but its owner.
    void OnCommand(int) override {}

    void SetStage(const std::string& text);
    // Shows the "Loaded" label and its count field.
    void ShowCounter();
    // "%d Sites" in the count field.
    void SetCount(int sites);
};

}  // namespace qv
