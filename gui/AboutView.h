#pragma once
// The About box: the icon beside the five branding lines, and "Dismiss".
#include "ModelDialog.h"

namespace qv {
class CAboutDlg;
}

namespace qv::gui {

class AboutView : public ModelDialog {
    Q_OBJECT
public:
    AboutView(CAboutDlg& model, QWidget* parent);
};

}  // namespace qv::gui
