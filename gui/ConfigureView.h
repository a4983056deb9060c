#pragma once
// The Configure dialog ("Select"): the three speed boxes, the nine site-type
// boxes, the own mail server and the proxy, and "Save".
#include "ModelDialog.h"

namespace qv {
class CConfigureDlg;
}

namespace qv::gui {

class ConfigureView : public ModelDialog {
    Q_OBJECT
public:
    ConfigureView(CConfigureDlg& model, QWidget* parent);
};

}  // namespace qv::gui
