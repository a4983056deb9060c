#pragma once
// A one-line notice the caller opens, while it works, and closes again.
#include <string>

#include "ui/DialogModel.h"

namespace qv {

namespace notice_ctl {
constexpr int Text = 1072;
}

class CNoticeDlg : public DialogModel {
public:
    explicit CNoticeDlg(const std::string& text = std::string());
    std::string Kind() const override { return "CNoticeDlg"; }

    void SetText(const std::string& text);
    // The person has no say: only the caller closes it.
    void OnCommand(int) override {}
};

}  // namespace qv
