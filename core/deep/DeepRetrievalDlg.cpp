/*
 * Sets the progress window's caption and fixed texts and hides its button, so the window offers no
 * way to close it. SetProgressText writes the edit only when the text changed.
 */
#include "deep/DeepRetrievalDlg.h"

namespace qv {

namespace drc = deep_retrieval_ctl;

CDeepRetrievalDlg::CDeepRetrievalDlg() {
    Form& form = GetForm();
    form.SetCaption("Deep Submission: Retrieval");
    form.SetText(drc::Heading, "Indexing Page at (or below):");
    form.SetText(drc::StandBy, "Please Stand By...");
    form.SetText(drc::Button, "OK");
    form.SetVisible(drc::Button, false);
}

void CDeepRetrievalDlg::SetProgressText(const std::string& text) {
    if (GetForm().Text(drc::Progress) != text) GetForm().SetText(drc::Progress, text);
}

}  // namespace qv
