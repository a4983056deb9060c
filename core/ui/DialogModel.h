#pragma once
// The model of one dialog: its Form, its handlers, and how it ended. A view
// forwards clicks to OnCommand and closes when the model has ended.
#include <string>

#include "ui/Form.h"

namespace qv {

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

class DialogModel {
public:
    DialogModel() = default;
    // A model whose Form lives elsewhere (the main window's Form is part of
    // the program-wide values, so lower subsystems can reach it).
    explicit DialogModel(Form& form) : form_(&form) {}
    DialogModel(const DialogModel&) = delete;
    DialogModel& operator=(const DialogModel&) = delete;
    virtual ~DialogModel() = default;

    // Which window this is ("CThreadWindowDlg", "Progress", ...), so that a
    // view factory can pick the matching view.
    virtual std::string Kind() const = 0;

    Form& GetForm() { return *form_; }
    const Form& GetForm() const { return *form_; }

    virtual void OnInitDialog() {}
    // A button or menu command. The default ends the dialog on OK and Cancel.
    virtual void OnCommand(int id);
    // A double-click in a list box.
    virtual void OnDoubleClick(int /*listId*/) {}
    // A list box's selection changed by the user.
    virtual void OnSelectionChange(int /*listId*/) {}

    void EndDialog(int code);
    bool Ended() const { return ended_; }
    int ExitCode() const { return exitCode_; }
    // Prepares the model to be shown again.
    void Restart() {
        ended_ = false;
        exitCode_ = 0;
    }

private:
    Form ownForm_;
    Form* form_ = &ownForm_;
    bool ended_ = false;
    int exitCode_ = 0;
};

}  // namespace qv
