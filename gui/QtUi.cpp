/*
 * Implements the Ui interface with Qt. Views are found by model kind in a registry that each view
 * file fills during static initialisation. RunModal and OpenModeless build a view, call the
 * model's OnInitDialog and show the view. The unattended flag turns message boxes, file dialogs
 * and modal runs into fixed answers without a window. Modeless views are kept by model address, so
 * CloseModeless can find and delete them.
 */
#include "QtUi.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <cstdio>

#include "FormBinder.h"

namespace qv::gui {

namespace {
// A function-local static is built on first use, so registrations from other files' static
// initialisers never run before the map exists.
std::map<std::string, QtUi::ViewFactory>& Registry() {
    static std::map<std::string, QtUi::ViewFactory> registry;
    return registry;
}
}  // namespace

// A second registration of the same kind replaces the first. Returning true lets the call
// initialise a namespace-scope bool.
bool QtUi::RegisterView(const std::string& kind, ViewFactory factory) {
    Registry()[kind] = std::move(factory);
    return true;
}

// Turns a '|'-separated label/pattern list into Qt's ';;'-separated filters. Pairs are read until
// an empty label or a lone trailing item. "*.*" becomes "*", and ';' becomes a space. A label
// without '(' gets its pattern appended, so "Text|*.txt;*.log||" gives "Text (*.txt *.log)". A
// label with '(' is kept exactly as written.
QString ToQtFilter(const std::string& filter) {
    QStringList parts = ToQt(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString pattern = parts[i + 1];
        pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString label = parts[i];
        if (!label.contains(QLatin1Char('('))) label += QStringLiteral(" (%1)").arg(pattern);
        out << label;
    }
    return out.join(QStringLiteral(";;"));
}

MessageAnswer QtUi::MessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                               MessageButtons buttons) {
    // With nobody at the keyboard, the message goes to standard error as "[caption] text". The
    // answer is Yes for Yes/No kinds and Ok otherwise, so Cancel is never returned.
    if (unattended_) {
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        bool yesNo = buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel;
        return yesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    QMessageBox box(owner_);
    box.setWindowTitle(ToQt(caption));
    QString body = ToQt(text);
    // CR-LF line ends become plain newlines for display.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(body);
    switch (icon) {
        case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MessageIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MessageIcon::Stop: box.setIcon(QMessageBox::Critical); break;
        case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MessageIcon::None: break;
    }
    switch (buttons) {
        case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case MessageButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Yes: return MessageAnswer::Yes;
        case QMessageBox::No: return MessageAnswer::No;
        case QMessageBox::Cancel: return MessageAnswer::Cancel;
        // Any result other than Yes, No or Cancel maps to Ok.
        default: return MessageAnswer::Ok;
    }
}

std::optional<std::string> QtUi::FileDialog(const FileDialogRequest& request) {
    // Unattended, no dialog is shown, and the result is the same as a cancelled one.
    if (unattended_) return std::nullopt;
    QFileDialog dialog(owner_, ToQt(request.title));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.filter.empty()) dialog.setNameFilter(ToQtFilter(request.filter));
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(ToQt(request.defaultExtension));
    if (!request.initialName.empty()) dialog.selectFile(ToQt(request.initialName));
    // The request's flag is inverted into Qt's opt-out option.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return FromQt(dialog.selectedFiles().first());
}

// Returns null for a kind that no view registered.
QDialog* QtUi::MakeView(DialogModel& dialog) {
    auto it = Registry().find(dialog.Kind());
    if (it == Registry().end()) return nullptr;
    return it->second(dialog, owner_);
}

// Restarts the model, then runs it to an exit code. Unattended, it gets OnInitDialog and, unless
// that ended it, is ended with IDCANCEL. Otherwise a missing view returns IDCANCEL before
// OnInitDialog. OnInitDialog may end the model, in which case no window runs. A model still open
// after the window closes is sent IDCANCEL as a command and then forced to end. The view is
// deleted before the code is returned.
int QtUi::RunModal(DialogModel& dialog) {
    dialog.Restart();
    if (unattended_) {
        std::fprintf(stderr, "[%s] closed unattended\n", dialog.Kind().c_str());
        dialog.OnInitDialog();
        if (!dialog.Ended()) dialog.EndDialog(IDCANCEL);
        return dialog.ExitCode();
    }
    QDialog* view = MakeView(dialog);
    if (!view) return IDCANCEL;
    dialog.OnInitDialog();
    if (!dialog.Ended()) view->exec();
    if (!dialog.Ended()) dialog.OnCommand(IDCANCEL);
    if (!dialog.Ended()) dialog.EndDialog(IDCANCEL);
    delete view;
    return dialog.ExitCode();
}

// The view is made before Restart, so an unknown kind returns false and leaves the model
// untouched.
bool QtUi::OpenModeless(DialogModel& dialog) {
    QDialog* view = MakeView(dialog);
    if (!view) return false;
    dialog.Restart();
    dialog.OnInitDialog();
    view->setModal(false);
    view->show();
    // Keyed by model address, so opening the same model again replaces the stored view pointer.
    modeless_[&dialog] = view;
    return true;
}

void QtUi::CloseModeless(DialogModel& dialog) {
    auto it = modeless_.find(&dialog);
    if (it == modeless_.end()) return;
    // The QPointer is null once the view was destroyed elsewhere, so only a live view is hidden
    // and deleted.
    if (it->second) {
        it->second->hide();
        delete it->second.data();
    }
    modeless_.erase(it);
}

// Runs the pending events once and returns, without waiting for more.
void QtUi::PumpMessages() { QApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace qv::gui
