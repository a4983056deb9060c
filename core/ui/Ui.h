#pragma once
// How the core asks a person something or shows a window, without knowing
// the toolkit. The Qt front end implements it with real dialogs; tests use a
// scripted implementation that answers from a queue.
#include <optional>
#include <string>

#include "ui/DialogModel.h"

namespace qv {

enum class MessageIcon { None, Information, Exclamation, Stop, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct FileDialogRequest {
    bool save = false;           // save dialog; otherwise open
    std::string title;
    std::string filter;          // e.g. "Profile Files (*.qv2)|*.qv2||"
    std::string defaultExtension;  // added when the name has none, e.g. "qv2"
    std::string initialName;
    bool overwritePrompt = false;
};

class Ui {
public:
    virtual ~Ui() = default;

    virtual MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                     MessageIcon icon = MessageIcon::None,
                                     MessageButtons buttons = MessageButtons::Ok) = 0;
    // The chosen path, or nothing when the person cancelled.
    virtual std::optional<std::string> FileDialog(const FileDialogRequest& request) = 0;
    // Runs the dialog until it ends and returns its exit code.
    virtual int RunModal(DialogModel& dialog) = 0;
    // Shows a window that stays while the caller goes on; false when it
    // could not be created.
    virtual bool OpenModeless(DialogModel& dialog) = 0;
    virtual void CloseModeless(DialogModel& dialog) = 0;
    // Dispatches every window message already queued and returns at once.
    virtual void PumpMessages() = 0;
};

}  // namespace qv
