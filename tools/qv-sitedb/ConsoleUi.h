#pragma once
// A Ui without windows: messages go to standard error, questions get their
// default answer, dialogs do not open.
#include "ui/Ui.h"

namespace qv::tools {

class ConsoleUi : public Ui {
public:
    MessageAnswer MessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                             MessageButtons buttons) override;
    std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
    int RunModal(DialogModel& dialog) override;
    bool OpenModeless(DialogModel& dialog) override;
    void CloseModeless(DialogModel& dialog) override;
    void PumpMessages() override {}
};

}  // namespace qv::tools
