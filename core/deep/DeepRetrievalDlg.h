#pragma once
// The window a deep run shows while it crawls and retrieves titles: the
// page being read or how many titles came, live.
#include <string>

#include "ui/DialogModel.h"

namespace qv {

namespace deep_retrieval_ctl {
constexpr int Heading = 0xFFFE;  // "Indexing Page at (or below):"
constexpr int Progress = 1032;   // read-only edit with the current progress text
constexpr int StandBy = 0xFFFF;  // "Please Stand By..."
constexpr int Button = IDOK;     // hidden
}  // namespace deep_retrieval_ctl

class CDeepRetrievalDlg : public DialogModel {
public:
    CDeepRetrievalDlg();
    std::string Kind() const override { return "CDeepRetrievalDlg"; }

    // Only the deep run closes it.
    void OnCommand(int) override {}

    std::string ProgressText() const { return GetForm().Text(deep_retrieval_ctl::Progress); }
    void SetProgressText(const std::string& text);
};

}  // namespace qv
