#include "app/NoticeDlg.h"

#include "app/MainWindowLayout.h"

namespace qv {

CNoticeDlg::CNoticeDlg(const std::string& text) {
    GetForm().SetCaption(kMainWindowCaption);
    SetText(text);
}

void CNoticeDlg::SetText(const std::string& text) {
    GetForm().SetText(notice_ctl::Text, text);
}

}  // namespace qv
