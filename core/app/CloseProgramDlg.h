#pragma once
// "Close Program": one line set by the caller, OK and Cancel.
#include <string>

#include "ui/DialogModel.h"

namespace qv {

namespace close_program_ctl {
constexpr int Text = 1040;
}

class CCloseProgramDlg : public DialogModel {
public:
    explicit CCloseProgramDlg(const std::string& text = std::string());
    std::string Kind() const override { return "CCloseProgramDlg"; }

    void SetText(const std::string& text);
};

}  // namespace qv
