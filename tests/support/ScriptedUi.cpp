/*
 * Implements Ui for tests. Every call is recorded in a public vector, and answers are taken from
 * queues the test fills, with a default once a queue is empty.
 */
#include "ScriptedUi.h"

namespace qv::test {

namespace {
// Yes for the yes/no kinds, Ok for the others.
MessageAnswer DefaultAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel: return MessageAnswer::Yes;
        default: return MessageAnswer::Ok;
    }
}
}  // namespace

MessageAnswer ScriptedUi::MessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                                     MessageButtons buttons) {
    messages.push_back({text, caption, icon, buttons});
    // The message is recorded even when it is answered by default.
    if (answers_.empty()) return DefaultAnswer(buttons);
    MessageAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

std::optional<std::string> ScriptedUi::FileDialog(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    // An empty queue means no file is chosen.
    if (files_.empty()) return std::nullopt;
    auto path = files_.front();
    files_.pop_front();
    return path;
}

int ScriptedUi::RunModal(DialogModel& dialog) {
    modalKinds.push_back(dialog.Kind());
    // Restart before OnInitDialog, so each run starts from a fresh state.
    dialog.Restart();
    dialog.OnInitDialog();
    if (dialogs_.empty()) {
        // With no script left, the dialog is cancelled unless its init already ended it.
        if (!dialog.Ended()) dialog.OnCommand(IDCANCEL);
        return dialog.ExitCode();
    }
    auto script = std::move(dialogs_.front());
    dialogs_.pop_front();
    int code = script(dialog);
    // The script's return code applies only if the script did not end the dialog itself.
    if (!dialog.Ended()) dialog.EndDialog(code);
    return dialog.ExitCode();
}

bool ScriptedUi::OpenModeless(DialogModel& dialog) {
    // A failing open records nothing and leaves lastOpened unchanged.
    if (failModeless) return false;
    openedWindows.push_back(dialog.Kind());
    lastOpened = &dialog;
    return true;
}

void ScriptedUi::CloseModeless(DialogModel& dialog) {
    closedWindows.push_back(dialog.Kind());
}

void ScriptedUi::PumpMessages() {
    ++pumps;
    if (onPump) onPump();
}

}  // namespace qv::test
