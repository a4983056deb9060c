#include "ui/DialogModel.h"

namespace qv {

// Ends the model only on OK or Cancel, keeping that id.
void DialogModel::OnCommand(int id) {
    if (id == IDOK || id == IDCANCEL) EndDialog(id);
}

void DialogModel::EndDialog(int code) {
    ended_ = true;
    exitCode_ = code;
}

}  // namespace qv
