#pragma once
// The Ui of the real program: Qt message boxes and file dialogs, and the
// dialog views registered for each kind of dialog model.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "ui/Ui.h"

class QDialog;

namespace qv::gui {

class QtUi : public Ui {
public:
    // Makes the view of a dialog model; the view closes itself once the model
    // has ended.
    using ViewFactory = std::function<QDialog*(DialogModel& model, QWidget* parent)>;

    explicit QtUi(QWidget* owner = nullptr) : owner_(owner) {}
    void SetOwner(QWidget* owner) { owner_ = owner; }
    // Nobody at the keyboard: message boxes go to standard error and take
    // their default answer, and modal dialogs end at once with Cancel.
    void SetUnattended(bool unattended) { unattended_ = unattended; }
    // Each view file registers itself at start-up:
    //   static const bool registered = QtUi::RegisterView("CSomethingDlg", ...);
    static bool RegisterView(const std::string& kind, ViewFactory factory);

    MessageAnswer MessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                             MessageButtons buttons) override;
    std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
    int RunModal(DialogModel& dialog) override;
    bool OpenModeless(DialogModel& dialog) override;
    void CloseModeless(DialogModel& dialog) override;
    void PumpMessages() override;

private:
    QDialog* MakeView(DialogModel& dialog);

    QPointer<QWidget> owner_;
    bool unattended_ = false;
    std::map<DialogModel*, QPointer<QDialog>> modeless_;
};

// "Profiles (*.qv2)|*.qv2|All Files (*.*)|*.*||" -> "Profiles (*.qv2);;All Files (*)".
QString ToQtFilter(const std::string& filter);

}  // namespace qv::gui
