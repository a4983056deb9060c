/*
 * Drives the chooser shown when no category match is found for a site. It checks the title, the
 * sorted list and the buttons, and how Enter, double-click, Escape and Remove Site set the return
 * code, SiteName and CancelCode. Run queues the user's actions on a zero-delay timer, then runs
 * the dialog modally, so the actions happen inside the dialog's loop. SiteName is both input
 * (shown in the title) and output (the chosen category or "NULL"), so tests reset it before a
 * second run. The last test goes through ChooseCategory and checks the guide that HELP! opens.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <functional>

#include "CategoryMatchView.h"
#include "HelpWindow.h"
#include "QtUi.h"
#include "app/Application.h"
#include "app/HelpText.h"
#include "submit/CategoryMatchDlg.h"
#include "submit/SmartMatch.h"

namespace qv {
namespace {

class CategoryMatchViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.SiteName = "Big Directory";
        // "Arts" and "arts" differ only by case, and the list shows three rows, sorted as Arts,
        // Business, Computers.
        dialog.Choices = {"Computers", "Arts", "arts", "Business"};
    }
    // Runs the dialog modally; `user` acts on the shown view.
    int Run(std::function<void(QDialog*)> user) {
        QTimer::singleShot(0, [user] {
            auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(nullptr, shown);
            user(shown);
        });
        return ui.RunModal(dialog);
    }
    static QListWidget* List(QDialog* d) {
        return d->findChild<QListWidget*>(QStringLiteral("ctl_%1").arg(cmc::CategoryList));
    }
    static QPushButton* Button(QDialog* d, int id) {
        return d->findChild<QPushButton*>(QStringLiteral("ctl_%1").arg(id));
    }

    gui::QtUi ui;
    CCategoryMatchDlg dialog;
};

TEST_F(CategoryMatchViewTest, ShowsTheTitleTheSortedListAndTheButtons) {
    Run([](QDialog* d) {
        EXPECT_EQ(QStringLiteral("A Match Couldn't Be Found for: Big Directory"), d->windowTitle());
        QListWidget* list = List(d);
        ASSERT_NE(nullptr, list);
        ASSERT_EQ(3, list->count());
        EXPECT_EQ(QStringLiteral("Arts"), list->item(0)->text());
        EXPECT_EQ(QStringLiteral("Computers"), list->item(2)->text());
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_EQ(QStringLiteral("Cancel Submission"), Button(d, cmc::CancelSubmission)->text());
        EXPECT_EQ(QStringLiteral("Remove Site"), Button(d, cmc::RemoveSite)->text());
        EXPECT_EQ(QStringLiteral("HELP!"), Button(d, cmc::Help)->text());
        // HELP! leaves the chooser open. Escape then closes it, with CancelCode set to
        // kCancelSubmission.
        Button(d, cmc::Help)->click();
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(CCategoryMatchDlg::kCancelSubmission, dialog.CancelCode);
}

TEST_F(CategoryMatchViewTest, EnterTakesTheSelectedCategoryOrNull) {
    int code = Run([](QDialog* d) {
        // Row 1 is "Business"; Return on the list accepts with IDOK and writes the choice into
        // SiteName.
        List(d)->item(1)->setSelected(true);
        List(d)->setFocus();
        QTest::keyClick(List(d), Qt::Key_Return);
    });
    EXPECT_EQ(IDOK, code);
    EXPECT_EQ("Business", dialog.SiteName);

    dialog.SiteName = "Big Directory";
    // With nothing selected, keypad Enter still accepts, and SiteName becomes "NULL".
    code = Run([](QDialog* d) { QTest::keyClick(d, Qt::Key_Enter, Qt::KeypadModifier); });
    EXPECT_EQ(IDOK, code);
    EXPECT_EQ("NULL", dialog.SiteName);
}

TEST_F(CategoryMatchViewTest, ADoubleClickChoosesAndRemoveSiteCancelsWithItsCode) {
    int code = Run([](QDialog* d) {
        QListWidget* list = List(d);
        QRect item = list->visualItemRect(list->item(2));
        // The single click selects row 2, "Computers", before the double click chooses it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item.center());
    });
    EXPECT_EQ(IDOK, code);
    EXPECT_EQ("Computers", dialog.SiteName);

    dialog.SiteName = "Big Directory";
    // Remove Site returns IDCANCEL with CancelCode kRemoveSite and leaves SiteName as it was.
    code = Run([](QDialog* d) { Button(d, cmc::RemoveSite)->click(); });
    EXPECT_EQ(IDCANCEL, code);
    EXPECT_EQ(CCategoryMatchDlg::kRemoveSite, dialog.CancelCode);
    EXPECT_EQ("Big Directory", dialog.SiteName);
}

// HELP! in the chooser the request builder shows: the guide opens at its
// section on categories, usable while the chooser waits.
TEST(CategoryChooserHelp, OpensTheGuideAtTheCategoriesSection) {
    gui::QtUi ui;
    FakeClock clock;
    Application program{ui, clock};
    auto record = std::make_unique<SiteRecord>();
    record->Fields[field::Name] = "Big Directory";
    record->Complex = 1;
    record->Categories = {"cat", "Business", "Pets", "NULL"};
    // The reference is taken before the unique_ptr moves into the site list. The move hands over
    // ownership without moving the record, so site stays valid.
    SiteRecord& site = *record;
    program.sites.Add(std::move(record));

    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, chooser);
        chooser->findChild<QPushButton*>(QStringLiteral("ctl_%1").arg(cmc::Help))->click();
        QApplication::processEvents();
        QApplication::processEvents();
        auto windows = chooser->findChildren<gui::HelpWindow*>();
        ASSERT_EQ(1, windows.size());
        gui::HelpWindow* help = windows.first();
        EXPECT_TRUE(help->isVisible());
        EXPECT_TRUE(chooser->isVisible());
        QTextBrowser* browser = help->Browser();
        // A scroll position above 0, and the "Categories" heading as the block at the top-left,
        // show the guide opened scrolled to that section.
        EXPECT_GT(browser->verticalScrollBar()->value(), 0);
        EXPECT_EQ(QStringLiteral("Categories"), browser->cursorForPosition(QPoint(4, 4)).block().text());
        EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Remove Site")));
        checked = true;
        // Escape in the chooser makes ChooseCategory return CancelSubmission.
        QTest::keyClick(chooser, Qt::Key_Escape);
    });
    EXPECT_EQ(CategoryOutcome::CancelSubmission, ChooseCategory(program, site));
    EXPECT_TRUE(checked);
    CloseHelpWindow(ui);
}

}  // namespace
}  // namespace qv
