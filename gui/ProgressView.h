#pragma once
// The start-up's progress window: "Stage:" with its text line, and the
// "Loaded" counter the site database loader fills.
#include "ModelDialog.h"

namespace qv {
class CProgressDlg;
}

namespace qv::gui {

class ProgressView : public ModelDialog {
    Q_OBJECT
public:
    ProgressView(CProgressDlg& model, QWidget* parent);
};

}  // namespace qv::gui
