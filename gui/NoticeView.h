#pragma once
// The one-line notice: a centred text and nothing to press.
#include "ModelDialog.h"

namespace qv {
class CNoticeDlg;
}

namespace qv::gui {

class NoticeView : public ModelDialog {
    Q_OBJECT
public:
    NoticeView(CNoticeDlg& model, QWidget* parent);
};

}  // namespace qv::gui
