/*
 * Drives the category chooser. OnInitDialog fills the list from Choices; OK, double-click, cancel
 * and remove set SiteName or CancelCode and then end the dialog with IDOK or IDCANCEL. Callers set
 * SiteName, Choices and OnHelp beforehand and read the fields afterwards.
 */
#include "submit/CategoryMatchDlg.h"

namespace qv {

CCategoryMatchDlg::CCategoryMatchDlg() {
    Form& f = GetForm();
    f.SetText(cmc::CancelSubmission, "Cancel Submission");
    f.SetText(cmc::RemoveSite, "Remove Site");
    f.SetText(cmc::Help, "HELP!");
}

void CCategoryMatchDlg::OnInitDialog() {
    // Reset on every showing, so a reused dialog does not report an earlier cancel after OK.
    CancelCode = 0;
    Form& f = GetForm();
    f.SetCaption("A Match Couldn't Be Found for: " + SiteName);
    ListBox& list = Categories();
    list.BeginUpdate();
    list.Clear();
    // A category that begins an entry already listed (case ignored) adds nothing.
    for (const std::string& choice : Choices) {
        if (choice.empty() || list.FindPrefix(choice) >= 0) continue;
        list.Add(choice);
    }
    // Nothing starts selected, so OK without a click gives "NULL".
    list.SetSelected(-1, false);
    list.EndUpdate();
}

void CCategoryMatchDlg::OnOK() {
    ListBox& list = Categories();
    int selected = list.CurrentSelection();
    SiteName = selected >= 0 ? list.Text(selected) : std::string("NULL");
    EndDialog(IDOK);
}

void CCategoryMatchDlg::OnCommand(int id) {
    switch (id) {
        case IDOK: OnOK(); break;
        case IDCANCEL:
        case cmc::CancelSubmission:
            CancelCode = kCancelSubmission;
            EndDialog(IDCANCEL);
            break;
        case cmc::RemoveSite:
            CancelCode = kRemoveSite;
            EndDialog(IDCANCEL);
            break;
        case cmc::Help:
            // The guide opens beside the chooser, which stays open.
            if (OnHelp) OnHelp();
            break;
        default: break;
    }
}

void CCategoryMatchDlg::OnDoubleClick(int listId) {
    if (listId == cmc::CategoryList) OnOK();
}

}  // namespace qv
