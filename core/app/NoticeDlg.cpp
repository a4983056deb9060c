/*
 * A notice window captioned like the main window, with one text that SetText can replace later.
 */
#include "app/NoticeDlg.h"

#include "state/MainWindowLayout.h"

namespace qv {

CNoticeDlg::CNoticeDlg(const std::string& text) {
    GetForm().SetCaption(kMainWindowCaption);
    SetText(text);
}

void CNoticeDlg::SetText(const std::string& text) {
    GetForm().SetText(notice_ctl::Text, text);
}

}  // namespace qv
