#pragma once
// The page optimizer's two dialogs: the warning before any mirror is written
// and the note that the mirrors are ready.
#include <string>

#include "ui/DialogModel.h"

namespace qv {

namespace optimize_ctl {
constexpr int WarningText = 1021;
constexpr int Yes = IDOK;
constexpr int No = IDCANCEL;
constexpr int DoneText = 1035;
constexpr int Ok = IDOK;
}  // namespace optimize_ctl

inline constexpr const char* kOptimizeWarning =
    "Some search engines treat MIRRORED pages as SPAM, and as such reduce the visibility of, remove, or "
    "reject such sites.  Be advised that mirroring the pages on your site can have dramatic OR DISASTROUS "
    "results.  \r\n\r\nIf you would rather NOT tempt fate, press NO WAY! \r\n\rIf you press THAT'S FINE, you "
    "will be prompted to Select your HTML Page to Optimize";
inline constexpr const char* kOptimizeDone =
    "The OPTIMIZATION Procedure is complete. To Utilize this feature fully, you now need to upload the "
    "generated mirror files to your web site...";

// "Optimization Warning": the text, "Yes" and "No".
class COptimizeWarningDlg : public DialogModel {
public:
    COptimizeWarningDlg();
    std::string Kind() const override { return "COptimizeWarningDlg"; }
};

// "Optimization Done": a read-only note and "OK".
class COptimizeDoneDlg : public DialogModel {
public:
    COptimizeDoneDlg();
    std::string Kind() const override { return "COptimizeDoneDlg"; }
};

}  // namespace qv
