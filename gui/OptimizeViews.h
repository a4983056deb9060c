#pragma once
// The page optimizer's dialogs: the warning ("Yes"/"No") and the done note.
#include "ModelDialog.h"

namespace qv {
class COptimizeWarningDlg;
class COptimizeDoneDlg;
}  // namespace qv

namespace qv::gui {

class OptimizeWarningView : public ModelDialog {
    Q_OBJECT
public:
    OptimizeWarningView(COptimizeWarningDlg& model, QWidget* parent);
};

class OptimizeDoneView : public ModelDialog {
    Q_OBJECT
public:
    OptimizeDoneView(COptimizeDoneDlg& model, QWidget* parent);
};

}  // namespace qv::gui
