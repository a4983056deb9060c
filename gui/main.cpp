// Quorvantix: submits one web site profile to many targets at once.
#include <curl/curl.h>

#include <QApplication>
#include <QIcon>
#include <clocale>
#include <csignal>
#include <cstdlib>

#include "MainWindowView.h"
#include "QtUi.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "platform/Paths.h"

int main(int argc, char* argv[]) {
    // Without a display (a server, a scheduled job) the windows are drawn
    // offscreen, so an unattended run still finishes.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Logs and files are written with "." decimals and English dates whatever
    // the desktop's language.
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool unattended = qv::IsUnattendedCommandLine(arguments);
    qv::gui::QtUi ui;
    ui.SetUnattended(unattended);
    if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) {
        ui.MessageBox("Windows Sockets (WINSOCK) Initialization Failed.", "Quorvantix for Windows",
                      qv::MessageIcon::Stop, qv::MessageButtons::Ok);
        return 1;
    }

    int rc = 0;
    {
        auto program = std::make_unique<qv::Application>(ui, qv::DefaultClock());
        qv::ApplySettingsFromEnvironment(program->state);

        qv::StartupOptions options;
        options.programDir = qv::CurrentDirectory();
        options.arguments = arguments;

        qv::gui::MainWindowView view(program->mainWindow);
        ui.SetOwner(&view);
        if (qv::FileExists("icon.ico")) view.setWindowIcon(QIcon(QStringLiteral("icon.ico")));
        qv::StartupResult start = qv::InitializeMainWindow(*program, options);
        if (start.showWindow) {
            view.show();
            rc = app.exec();
        } else {
            rc = start.exitCode;
        }
        ui.SetOwner(nullptr);
    }
    curl_global_cleanup();
    return rc;
}
