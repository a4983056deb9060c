/*
 * Answers every user-interface request without a window: messages print to standard error with
 * carriage returns removed, yes/no questions answer Yes, file dialogs give nothing, and modal
 * dialogs are restarted and then cancelled.
 */
#include "ConsoleUi.h"

#include <cstdio>

namespace qv::tools {

MessageAnswer ConsoleUi::MessageBox(const std::string& text, const std::string& caption, MessageIcon,
                                    MessageButtons buttons) {
    std::string body;
    for (char c : text)
        if (c != '\r') body += c;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), body.c_str());
    switch (buttons) {
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel: return MessageAnswer::Yes;
        default: return MessageAnswer::Ok;
    }
}

std::optional<std::string> ConsoleUi::FileDialog(const FileDialogRequest&) {
    return std::nullopt;
}

int ConsoleUi::RunModal(DialogModel& dialog) {
    dialog.Restart();
    dialog.EndDialog(IDCANCEL);
    return IDCANCEL;
}

bool ConsoleUi::OpenModeless(DialogModel&) {
    return false;
}

void ConsoleUi::CloseModeless(DialogModel&) {}

}  // namespace qv::tools
