#pragma once
// The program with its two long-lived windows: the main window, whose
// buttons start the operations, and the thread window that every run shows.
#include "app/MainWindow.h"
#include "state/Program.h"
#include "submit/ThreadWindow.h"

namespace qv {

struct Application : Program {
    Application(Ui& theUi, Clock& theClock) : Program(theUi, theClock), mainWindow(*this) {}

    CMainWindowDlg mainWindow;
    CThreadWindowDlg threadWindow{mainForm};
};

}  // namespace qv
