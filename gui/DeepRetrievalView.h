#pragma once
// The window of a deep run's crawl: the page being read, live.
#include "ModelDialog.h"

namespace qv {
class CDeepRetrievalDlg;
}

namespace qv::gui {

class DeepRetrievalView : public ModelDialog {
    Q_OBJECT
public:
    DeepRetrievalView(CDeepRetrievalDlg& model, QWidget* parent);
};

}  // namespace qv::gui
