// Quorvantix: submits one web site profile to many targets at once.
#include <QApplication>
#include <QIcon>
#include <csignal>
#include <curl/curl.h>

#include "MainWindowView.h"
#include "QtUi.h"
#include "app/Program.h"
#include "app/Startup.h"
#include "platform/Paths.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_ALL);

    qv::gui::QtUi ui;
    auto program = std::make_unique<qv::Program>(ui, qv::DefaultClock());
    qv::ApplySettingsFromEnvironment(program->state);

    qv::StartupOptions options;
    options.programDir = qv::CurrentDirectory();
    for (int i = 1; i < argc; ++i) options.arguments.emplace_back(argv[i]);

    qv::gui::MainWindowView view(program->mainWindow);
    ui.SetOwner(&view);
    if (qv::FileExists("icon.ico")) view.setWindowIcon(QIcon(QStringLiteral("icon.ico")));
    qv::InitializeMainWindow(*program, options);
    view.show();
    int rc = app.exec();
    curl_global_cleanup();
    return rc;
}
