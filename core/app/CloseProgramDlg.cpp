/*
 * Sets up the Close Program dialog's caption and its OK and Cancel buttons. Its one text line can
 * be replaced later through SetText.
 */
#include "app/CloseProgramDlg.h"

namespace qv {

CCloseProgramDlg::CCloseProgramDlg(const std::string& text) {
    Form& form = GetForm();
    form.SetCaption("Close Program");
    form.SetText(IDOK, "OK");
    form.SetText(IDCANCEL, "Cancel");
    SetText(text);
}

void CCloseProgramDlg::SetText(const std::string& text) {
    GetForm().SetText(close_program_ctl::Text, text);
}

}  // namespace qv
