#pragma once
// The checklist of a deep run: the pages in a list that allows several
// selected lines, "Remove Selected", a new URL and title with "Add", "OK".
#include "ModelDialog.h"

namespace qv {
class CDeepCheckListDlg;
}

namespace qv::gui {

class DeepCheckListView : public ModelDialog {
    Q_OBJECT
public:
    DeepCheckListView(CDeepCheckListDlg& model, QWidget* parent);
};

}  // namespace qv::gui
