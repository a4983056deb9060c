// The batch dialog and the optimizer's two dialogs on the offscreen platform:
// the view shows the model and clicks reach it. Set QV_SCREENSHOT_DIR to keep
// a picture of each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "QtUi.h"
#include "TempDir.h"
#include "batch/BatchDlg.h"
#include "optimize/OptimizeDlgs.h"
#include "platform/Clock.h"

namespace qv {
namespace {

namespace bc = batch_ctl;
namespace oc = optimize_ctl;

// Finds a child of type W named "ctl_" plus the id; the result is null when none matches.
template <typename W>
W* Find(QWidget* parent, int id) {
    return parent->findChild<W*>(QStringLiteral("ctl_%1").arg(id));
}

// Queues user on a zero-delay timer before RunModal blocks. The timer fires inside the dialog's
// event loop, once the dialog is the active modal widget. Returns RunModal's code, which the tests
// compare with IDOK or IDCANCEL.
int RunWith(gui::QtUi& ui, DialogModel& dialog, std::function<void(QDialog*)> user) {
    QTimer::singleShot(0, [user] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A failed assert returns only from this lambda, so user is skipped.
        ASSERT_NE(nullptr, shown);
        user(shown);
    });
    return ui.RunModal(dialog);
}

// Saves a picture only when QV_SCREENSHOT_DIR is set. No directory is created here, so the save
// needs the directory to exist already.
void Shoot(QDialog* d, const char* name) {
    if (const char* dir = std::getenv("QV_SCREENSHOT_DIR"))
        d->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
}

TEST(BatchView, ListToggleRemoveAndGo) {
    test::TempDir dir;
    gui::QtUi ui;
    FakeClock clock;
    CBatchDlg dialog(ui, clock);
    // The run list goes into the temp directory and is read back after the dialog closes.
    dialog.RunListPath = dir.File("BATCH.TMP");
    int code = RunWith(ui, dialog, [&](QDialog* d) {
        EXPECT_EQ(QStringLiteral("Batch Processing"), d->windowTitle());
        EXPECT_EQ(QStringLiteral("Add Profile to List"), Find<QPushButton>(d, bc::AddProfile)->text());
        EXPECT_EQ(QStringLiteral("Remove From List"), Find<QPushButton>(d, bc::RemoveProfile)->text());
        EXPECT_EQ(QStringLiteral("Save Batch Session"), Find<QPushButton>(d, bc::SaveSession)->text());
        EXPECT_EQ(QStringLiteral("Load Batch Session"), Find<QPushButton>(d, bc::LoadSession)->text());
        auto* go = Find<QPushButton>(d, bc::Go);
        EXPECT_EQ(QStringLiteral("Go"), go->text());
        EXPECT_TRUE(go->isDefault());
        EXPECT_TRUE(Find<QLabel>(d, bc::Instruction)->text().startsWith(QStringLiteral("Click on Load")));

        // The second argument is the text after the last '/', e.g. "bakery.qv2". Two paths share
        // "widgets.qv2", and the list shows that name once: four entries make three sorted rows.
        for (const char* p : {"/home/ann/shops/widgets.qv2", "/home/ann/archive/widgets.qv2",
                              "/home/ann/clubs/Chess Club.qv2", "/home/ann/bakery.qv2"})
            dialog.AddEntry(p, p + std::string(p).rfind('/') + 1);
        QListWidget* list = Find<QListWidget>(d, bc::Profiles);
        ASSERT_EQ(3, list->count());
        EXPECT_EQ(QStringLiteral("bakery.qv2"), list->item(0)->text());
        EXPECT_EQ(QStringLiteral("widgets.qv2"), list->item(2)->text());

        auto* toggle = Find<QPushButton>(d, bc::ShowErrors);
        EXPECT_EQ(QStringLiteral("Show Errors After Batch"), toggle->text());
        // Checking the toggle swaps its label for the negated text.
        toggle->click();
        EXPECT_TRUE(toggle->isChecked());
        EXPECT_EQ(QStringLiteral("DO NOT Show Errors After Batch"), toggle->text());
        Shoot(d, "batch-dialog.png");

        // Row 0 is "bakery.qv2"; removing it leaves "Chess Club.qv2" first.
        list->setCurrentRow(0);
        Find<QPushButton>(d, bc::RemoveProfile)->click();
        ASSERT_EQ(2, list->count());
        EXPECT_EQ(QStringLiteral("Chess Club.qv2"), list->item(0)->text());
        go->click();
    });
    EXPECT_EQ(IDOK, code);
    // Lines end in CRLF: a NOERROR header (written with the toggle checked), then the remaining
    // paths, then DATAEND. Both paths named "widgets.qv2" survive. Here they come after "Chess
    // Club.qv2", in the order they were added.
    EXPECT_EQ(
        "NOERROR\r\n/home/ann/clubs/Chess Club.qv2\r\n/home/ann/shops/widgets.qv2\r\n"
        "/home/ann/archive/widgets.qv2\r\nDATAEND\r\n",
        test::ReadFileOrEmpty(dialog.RunListPath));
}

TEST(OptimizeViews, WarningAnswersYesOrNoAndDoneShowsItsNote) {
    gui::QtUi ui;
    COptimizeWarningDlg warning;
    int code = RunWith(ui, warning, [](QDialog* d) {
        EXPECT_EQ(QStringLiteral("Optimization Warning"), d->windowTitle());
        EXPECT_TRUE(
            Find<QLabel>(d, oc::WarningText)->text().startsWith(QStringLiteral("Some search engines")));
        EXPECT_EQ(QStringLiteral("Yes"), Find<QPushButton>(d, oc::Yes)->text());
        Shoot(d, "optimize-warning.png");
        Find<QPushButton>(d, oc::No)->click();
    });
    // No returns IDCANCEL and Yes returns IDOK; the same dialog object is run twice.
    EXPECT_EQ(IDCANCEL, code);
    code = RunWith(ui, warning, [](QDialog* d) { Find<QPushButton>(d, oc::Yes)->click(); });
    EXPECT_EQ(IDOK, code);

    COptimizeDoneDlg done;
    code = RunWith(ui, done, [](QDialog* d) {
        EXPECT_EQ(QStringLiteral("Optimization Done"), d->windowTitle());
        auto* note = Find<QPlainTextEdit>(d, oc::DoneText);
        // The done note is read-only and starts with the completion sentence.
        EXPECT_TRUE(note->isReadOnly());
        EXPECT_TRUE(
            note->toPlainText().startsWith(QStringLiteral("The OPTIMIZATION Procedure is complete.")));
        Shoot(d, "optimize-done.png");
        Find<QPushButton>(d, oc::Ok)->click();
    });
    EXPECT_EQ(IDOK, code);
}

}  // namespace
}  // namespace qv
