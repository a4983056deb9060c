/*
 * Shows the page-type chooser. OnInitDialog ticks each used box whose caption appears as a word in
 * PageTypes. OK writes the ticked captions back into PageTypes.
 */
#include "deep/PageTypesDlg.h"

#include <sstream>

#include "state/ProgramState.h"

namespace qv {

CPageTypesDlg::CPageTypesDlg() {
    GetForm().SetCaption("Select the Web Page TYPES to index");
    GetForm().SetText(IDOK, "OK");
}

void CPageTypesDlg::OnInitDialog() {
    Form& form = GetForm();
    std::vector<std::string> pieces;
    std::istringstream in(PageTypes);
    for (std::string piece; in >> piece;) pieces.push_back(piece);
    for (const auto& box : page_types_ctl::kBoxes) {
        form.SetText(box.id, box.caption);
        form.SetEnabled(box.id, box.used);
        bool ticked = false;
        // Unused boxes are never ticked, even if "Unused" appears as a word in PageTypes.
        for (const std::string& piece : pieces) ticked = ticked || (box.used && piece == box.caption);
        form.SetChecked(box.id, ticked);
    }
    form.SetCaption("Select the Web Page TYPES to index");
}

void CPageTypesDlg::OnCommand(int id) {
    if (id != IDOK) {
        DialogModel::OnCommand(id);
        return;
    }
    // Each caption is followed by a blank, as in "HTM* ASP ". If nothing is ticked,
    // kDefaultPageTypes is used instead of an empty string.
    std::string result;
    for (const auto& box : page_types_ctl::kBoxes)
        if (box.used && GetForm().Checked(box.id)) result += std::string(box.caption) + " ";
    PageTypes = result.empty() ? std::string(kDefaultPageTypes) : result;
    EndDialog(IDOK);
}

}  // namespace qv
