#pragma once
// The page-type chooser: twelve check boxes in three columns and "OK".
#include "ModelDialog.h"

namespace qv {
class CPageTypesDlg;
}

namespace qv::gui {

class PageTypesView : public ModelDialog {
    Q_OBJECT
public:
    PageTypesView(CPageTypesDlg& model, QWidget* parent);
};

}  // namespace qv::gui
