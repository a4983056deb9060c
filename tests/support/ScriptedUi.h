#pragma once
// A Ui for tests: answers come from queues, every message box is recorded.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/Ui.h"

namespace qv::test {

struct ShownMessage {
    std::string text;
    std::string caption;
    MessageIcon icon;
    MessageButtons buttons;
};

class ScriptedUi : public Ui {
public:
    // A script for one modal dialog: it may change the model and call its
    // handlers; when the dialog has not ended afterwards it ends with the
    // returned code.
    using DialogScript = std::function<int(DialogModel&)>;

    void QueueAnswer(MessageAnswer answer) { answers_.push_back(answer); }
    void QueueFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
    void QueueDialog(DialogScript script) { dialogs_.push_back(std::move(script)); }

    MessageAnswer MessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                             MessageButtons buttons) override;
    std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
    int RunModal(DialogModel& dialog) override;
    bool OpenModeless(DialogModel& dialog) override;
    void CloseModeless(DialogModel& dialog) override;
    void PumpMessages() override;

    std::vector<ShownMessage> messages;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<std::string> modalKinds;
    std::vector<std::string> openedWindows;
    std::vector<std::string> closedWindows;
    // The model of the window opened last (it outlives the call for most windows).
    DialogModel* lastOpened = nullptr;
    int pumps = 0;
    bool failModeless = false;
    // Called on every pump: lets a test act while a long operation runs.
    std::function<void()> onPump;

private:
    std::deque<MessageAnswer> answers_;
    std::deque<std::optional<std::string>> files_;
    std::deque<DialogScript> dialogs_;
};

}  // namespace qv::test
