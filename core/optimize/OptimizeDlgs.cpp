/*
 * Fills the two dialogs' caption and control texts; the ids come from optimize_ctl, where Yes and
 * Ok both are IDOK.
 */
#include "optimize/OptimizeDlgs.h"

namespace qv {

namespace oc = optimize_ctl;

COptimizeWarningDlg::COptimizeWarningDlg() {
    Form& form = GetForm();
    form.SetCaption("Optimization Warning");
    form.SetText(oc::WarningText, kOptimizeWarning);
    form.SetText(oc::Yes, "Yes");
    form.SetText(oc::No, "No");
}

COptimizeDoneDlg::COptimizeDoneDlg() {
    Form& form = GetForm();
    form.SetCaption("Optimization Done");
    form.SetText(oc::DoneText, kOptimizeDone);
    form.SetText(oc::Ok, "OK");
}

}  // namespace qv
