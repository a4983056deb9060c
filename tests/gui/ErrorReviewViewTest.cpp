/*
 * Checks two dialogs for reviewing processing errors against their models on the offscreen
 * platform: the errors-found question with its three buttons, and the list of error logs that
 * opens the chosen log in a fake browser. Each test runs its dialog modally through QtUi and acts
 * on the shown dialog from a zero-delay timer, which fires inside the modal loop. The fake browser
 * records what it was started with, so the test can check which log was opened.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "../kwcheck/FakeBrowser.h"
#include "QtUi.h"
#include "TempDir.h"
#include "logs/ErrorListDlg.h"
#include "logs/ErrorsFoundDlg.h"

namespace qv {
namespace {

namespace efc = errors_found_ctl;
namespace elc = error_list_ctl;

// Finds a child control by the object name "ctl_<id>" and returns null when none of type W
// matches.
template <typename W>
W* Find(QWidget* parent, int id) {
    return parent->findChild<W*>(QStringLiteral("ctl_%1").arg(id));
}

int RunWith(gui::QtUi& ui, DialogModel& dialog, std::function<void(QDialog*)> user) {
    // Queued before RunModal so that it runs only once the modal loop shows the dialog.
    QTimer::singleShot(0, [user] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, shown);
        user(shown);
    });
    return ui.RunModal(dialog);
}

TEST(ErrorsFoundView, ShowsTheQuestionAndYesIsTheDefault) {
    gui::QtUi ui;
    CErrorsFoundDlg dialog(ui);
    int code = RunWith(ui, dialog, [](QDialog* d) {
        EXPECT_EQ(QStringLiteral("Errors Found...."), d->windowTitle());
        EXPECT_EQ(QString::fromUtf8(kErrorsFoundQuestion), Find<QLabel>(d, efc::Text)->text());
        auto* yes = Find<QPushButton>(d, efc::Yes);
        EXPECT_EQ(QStringLiteral("YES!"), yes->text());
        EXPECT_TRUE(yes->isDefault());
        EXPECT_EQ(QStringLiteral("Nope, not now."), Find<QPushButton>(d, efc::NotNow)->text());
        EXPECT_EQ(QStringLiteral("Mail ErrorLog to Tech Support"),
                  Find<QPushButton>(d, efc::MailLog)->text());
        yes->click();
    });
    EXPECT_EQ(IDOK, code);
    // The same model can be run a second time, and "Nope, not now." ends it with IDCANCEL.
    code = RunWith(ui, dialog, [](QDialog* d) { Find<QPushButton>(d, efc::NotNow)->click(); });
    EXPECT_EQ(IDCANCEL, code);
}

TEST(ErrorListView, ListsTheLogsAndViewsTheChosenOne) {
    test::TempDir dir;
    test::FakeBrowser browser(dir.path());
    gui::QtUi ui;
    CErrorListDlg dialog;
    dialog.BrowserPath = browser.Path();
    // The list holds three entries, two of them the same path. The view shows two rows, with a-1
    // first and already selected, so duplicates are dropped and the rows are ordered by path.
    dialog.ErrorLogList = {{"/w/ERRORS/b-1.HTM", {}}, {"/w/ERRORS/a-1.HTM", {}}, {"/w/ERRORS/b-1.HTM", {}}};
    RunWith(ui, dialog, [](QDialog* d) {
        EXPECT_EQ(QStringLiteral("Processing Error(s)"), d->windowTitle());
        QListWidget* list = Find<QListWidget>(d, elc::Logs);
        ASSERT_EQ(2, list->count());
        EXPECT_EQ(QStringLiteral("/w/ERRORS/a-1.HTM"), list->item(0)->text());
        EXPECT_TRUE(list->item(0)->isSelected());
        list->item(1)->setSelected(true);
        Find<QPushButton>(d, elc::ViewSelected)->click();
        // Viewing a log leaves the dialog open. Only Finished ends it.
        EXPECT_TRUE(d->isVisible());
        Find<QPushButton>(d, elc::Finished)->click();
    });
    // The browser was started once, with the log in row 1, b-1.
    EXPECT_EQ((std::vector<std::string>{"/w/ERRORS/b-1.HTM"}), browser.NextStart());
}

}  // namespace
}  // namespace qv
