/*
 * Sets up the start-up progress form and updates its stage and counter fields by control id. The
 * counter stays hidden until ShowCounter, which the site loader calls before its first SetCount.
 */
#include "sitedb/ProgressDialog.h"

namespace qv {

CProgressDlg::CProgressDlg() {
    Form& form = GetForm();
    form.SetCaption("Initializing");
    form.SetText(progress_ctl::StageLabel, "Stage:");
    form.SetText(progress_ctl::Stage, "");
    form.SetText(progress_ctl::LoadedLabel, "Loaded");
    form.SetText(progress_ctl::Count, "");
    // Only the stage line shows until a loader starts counting.
    form.SetVisible(progress_ctl::LoadedLabel, false);
    form.SetVisible(progress_ctl::Count, false);
}

void CProgressDlg::SetStage(const std::string& text) {
    GetForm().SetText(progress_ctl::Stage, text);
}

void CProgressDlg::ShowCounter() {
    GetForm().SetVisible(progress_ctl::LoadedLabel, true);
    GetForm().SetVisible(progress_ctl::Count, true);
}

void CProgressDlg::SetCount(int sites) {
    // A count of 12 shows as "12 Sites".
    GetForm().SetText(progress_ctl::Count, std::to_string(sites) + " Sites");
}

}  // namespace qv
