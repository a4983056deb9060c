#pragma once
// The main window: seven pages under a tab bar and the always-visible
// buttons on the right, every control bound to the main window's Form.
#include <QWidget>

#include "FormBinder.h"

class QAction;
class QMenuBar;
class QTabBar;
class QStackedWidget;

namespace qv {
class CMainWindowDlg;
}

namespace qv::gui {

class MainWindowView : public QWidget {
    Q_OBJECT
public:
    explicit MainWindowView(CMainWindowDlg& model, QWidget* parent = nullptr);
    FormBinder& Binder() { return *binder_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildWelcomePage();
    QWidget* BuildPersonalPage();
    QWidget* BuildContactPage();
    QWidget* BuildKeywordsPage();
    QWidget* BuildSitesPage();
    QWidget* BuildCategoriesPage();
    QWidget* BuildKeywordCheckPage();
    QWidget* BuildButtonColumn();
    // "Help": the user guide and the About box.
    QMenuBar* BuildMenuBar();
    // Makes and binds the widget of a control of the layout table.
    QWidget* Make(int id);
    void SyncTabs();
    void CloseIfEnded();

    CMainWindowDlg& model_;
    FormBinder* binder_;
    QTabBar* tabs_;
    QStackedWidget* pages_;
    QAction* about_ = nullptr;
    int tabsToken_ = 0;
};

}  // namespace qv::gui
