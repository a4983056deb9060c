#pragma once
// The program with its two long-lived windows: the main window, whose
// buttons start the operations, and the thread window that every run shows.
#include "app/HelpText.h"
#include "app/MainWindow.h"
#include "app/RunEndDlg.h"
#include "state/Program.h"
#include "submit/ThreadWindow.h"

namespace qv {

struct Application : Program {
    Application(Ui& theUi, Clock& theClock) : Program(theUi, theClock), mainWindow(*this) {
        openHelp = [this](const std::string& section) { OpenHelpWindow(ui, section); };
    }

    CMainWindowDlg mainWindow;
    CThreadWindowDlg threadWindow{mainForm};
    CRunEndDlg runEnd{*this};
};

}  // namespace qv
