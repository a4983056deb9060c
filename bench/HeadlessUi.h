#pragma once
// The Ui of a benchmark: nobody is there to answer, so every question is
// declined, every modal dialog cancelled, and there are no window messages
// to pump (a hook may watch each pump instead).
#include <functional>

#include "ui/DialogModel.h"
#include "ui/Ui.h"

namespace qv::bench {

class HeadlessUi final : public Ui {
public:
    MessageAnswer MessageBox(const std::string&, const std::string&, MessageIcon,
                             MessageButtons buttons) override {
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    }
    std::optional<std::string> FileDialog(const FileDialogRequest&) override { return std::nullopt; }
    int RunModal(DialogModel&) override { return IDCANCEL; }
    bool OpenModeless(DialogModel&) override { return true; }
    void CloseModeless(DialogModel&) override {}
    void PumpMessages() override {
        if (onPump) onPump();
    }
    std::function<void()> onPump;
};

}  // namespace qv::bench
