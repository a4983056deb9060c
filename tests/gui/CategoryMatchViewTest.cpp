#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "CategoryMatchView.h"
#include "QtUi.h"
#include "submit/CategoryMatchDlg.h"

namespace qv {
namespace {

class CategoryMatchViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.SiteName = "Big Directory";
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
        Button(d, cmc::Help)->click();
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(CCategoryMatchDlg::kCancelSubmission, dialog.CancelCode);
}

TEST_F(CategoryMatchViewTest, EnterTakesTheSelectedCategoryOrNull) {
    int code = Run([](QDialog* d) {
        List(d)->item(1)->setSelected(true);
        List(d)->setFocus();
        QTest::keyClick(List(d), Qt::Key_Return);
    });
    EXPECT_EQ(IDOK, code);
    EXPECT_EQ("Business", dialog.SiteName);

    dialog.SiteName = "Big Directory";
    code = Run([](QDialog* d) { QTest::keyClick(d, Qt::Key_Enter, Qt::KeypadModifier); });
    EXPECT_EQ(IDOK, code);
    EXPECT_EQ("NULL", dialog.SiteName);
}

TEST_F(CategoryMatchViewTest, ADoubleClickChoosesAndRemoveSiteCancelsWithItsCode) {
    int code = Run([](QDialog* d) {
        QListWidget* list = List(d);
        QRect item = list->visualItemRect(list->item(2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item.center());
    });
    EXPECT_EQ(IDOK, code);
    EXPECT_EQ("Computers", dialog.SiteName);

    dialog.SiteName = "Big Directory";
    code = Run([](QDialog* d) { Button(d, cmc::RemoveSite)->click(); });
    EXPECT_EQ(IDCANCEL, code);
    EXPECT_EQ(CCategoryMatchDlg::kRemoveSite, dialog.CancelCode);
    EXPECT_EQ("Big Directory", dialog.SiteName);
}

}  // namespace
}  // namespace qv
