// The sites page of the Qt main window against its model, and the start-up's
// progress window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "MainWindowView.h"
#include "QtUi.h"
#include "ScriptedUi.h"
#include "TempDir.h"
#include "app/Application.h"
#include "app/Startup.h"
#include "platform/Paths.h"
#include "sitedb/ProgressDialog.h"
#include "sitedb/Scramble.h"

namespace qv {
namespace {

// Collects the row texts in order, so they can be compared with a model's Items().
std::vector<std::string> Texts(const QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
}

class SitesPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string db;
        // Writes ten records "SE:Site i", each with 33 empty "| " fields. Record 3 also gets
        // "[COMPLEX]" and category fields, and after it is added it alone appears in
        // CategorySites. The view shows "Site i", so the "SE:" prefix is not shown.
        for (int i = 0; i < 10; ++i) {
            std::string plain = "SE:Site " + std::to_string(i);
            for (int f = 1; f <= 33; ++f) plain += "| ";
            if (i == 3) plain += "|[COMPLEX]|cat|Arts|Business|NULL";
            std::string stored;
            // Each line is scrambled before it is written, and one line is stored per record.
            ScrambleLine(plain, stored);
            db += stored + "\n";
        }
        WriteWholeFile(dir.File("sites.enc"), db);
        CopyFileOver(QV_SOURCE_DIR "/data/messages.cat", dir.File("messages.cat"));
        // Reads sites.enc and the catalogue from the temp directory, so the available list starts
        // with the ten sites.
        InitializeMainWindow(program, {dir.path(), {}});
        view = std::make_unique<gui::MainWindowView>(program.mainWindow);
        view->show();
        // Tab 4 is the sites page, and the lists must be shown before they are clicked.
        view->findChild<QTabBar*>(QStringLiteral("ctl_1000"))->setCurrentIndex(4);
        QApplication::processEvents();
        available = Find<QListWidget>(ctl::AvailableSites);
        chosen = Find<QListWidget>(ctl::ChosenSites);
    }
    template <class W>
    W* Find(int id) {
        return view->findChild<W*>(QStringLiteral("ctl_%1").arg(id));
    }
    // Model and view must agree row for row in both lists.
    void ExpectViewsMatchTheModel() {
        EXPECT_EQ(form.List(ctl::AvailableSites).Items(), Texts(available));
        EXPECT_EQ(form.List(ctl::ChosenSites).Items(), Texts(chosen));
    }

    test::TempDir dir;
    test::ScriptedUi ui;
    FakeClock clock;
    Application program{ui, clock};
    Form& form = program.MainForm();
    std::unique_ptr<gui::MainWindowView> view;
    QListWidget* available = nullptr;
    QListWidget* chosen = nullptr;
};

TEST_F(SitesPageTest, SelectingSeveralSitesAndClickingAddSelectedMovesThem) {
    ASSERT_EQ(10, available->count());
    ExpectViewsMatchTheModel();
    // Rows are in name order, so rows 1, 3 and 4 are Site 1, Site 3 and Site 4.
    for (int row : {1, 3, 4}) available->item(row)->setSelected(true);
    auto* add = Find<QPushButton>(ctl::AddSelected);
    ASSERT_EQ(QStringLiteral("   Add Selected"), add->text());
    // A real mouse click goes through the event system, not through click().
    QTest::mouseClick(add, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ((std::vector<std::string>{"Site 1", "Site 3", "Site 4"}), Texts(chosen));
    EXPECT_EQ(7, available->count());
    ExpectViewsMatchTheModel();
    EXPECT_EQ(std::vector<std::string>{"Site 3"}, form.List(ctl::CategorySites).Items());
    // A successful add shows no message.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SitesPageTest, DoubleClickInTheChosenListRemovesTheSite) {
    Find<QPushButton>(ctl::AddAll)->click();
    QApplication::processEvents();
    ASSERT_EQ(10, chosen->count());
    ASSERT_EQ(0, available->count());
    QRect rect = chosen->visualItemRect(chosen->item(2));
    // The first click selects row 2 and the double click then removes that site. Only Site 2
    // returns to the available list.
    QTest::mouseClick(chosen->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(chosen->viewport(), Qt::LeftButton, {}, rect.center());
    QApplication::processEvents();
    EXPECT_EQ(std::vector<std::string>{"Site 2"}, Texts(available));
    EXPECT_EQ(9, chosen->count());
    ExpectViewsMatchTheModel();
}

TEST_F(SitesPageTest, RemoveAllAndTheNothingSelectedMessage) {
    // With nothing selected, Add Selected moves nothing and shows one message through the scripted
    // UI.
    Find<QPushButton>(ctl::AddSelected)->click();
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ("No Sites Selected to add.", ui.messages[0].text);
    Find<QPushButton>(ctl::AddAll)->click();
    Find<QPushButton>(ctl::RemoveAll)->click();
    QApplication::processEvents();
    EXPECT_EQ(10, available->count());
    EXPECT_EQ(0, chosen->count());
    ExpectViewsMatchTheModel();
}

TEST_F(SitesPageTest, ASelectionMadeInTheModelShowsInTheView) {
    ListBox& model = form.List(ctl::AvailableSites);
    // The selections are made between BeginUpdate and EndUpdate. The view shows all four right
    // after EndUpdate, without processing events.
    model.BeginUpdate();
    for (int row : {1, 2, 3, 7}) model.SetSelected(row, true);
    model.EndUpdate();
    std::vector<int> shown;
    for (int i = 0; i < available->count(); ++i)
        if (available->item(i)->isSelected()) shown.push_back(i);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 7}), shown);
    // Index -1 clears the selection of every row.
    model.SetSelected(-1, false);
    EXPECT_TRUE(available->selectedItems().isEmpty());
}

TEST(ProgressView, ShowsTheStageAndTheCounterOfItsModel) {
    gui::QtUi qtUi;
    CProgressDlg model;
    ASSERT_TRUE(qtUi.OpenModeless(model));
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("ProgressWindow") && w->isVisible()) window = w;
    ASSERT_NE(nullptr, window);
    auto* stage = window->findChild<QLabel*>(QStringLiteral("ctl_1192"));
    auto* count = window->findChild<QLabel*>(QStringLiteral("ctl_1009"));
    auto* loaded = window->findChild<QLabel*>(QStringLiteral("ctl_1011"));
    ASSERT_TRUE(stage && count && loaded);
    EXPECT_TRUE(stage->isVisible());
    // The counter and its "Loaded" label stay hidden until the model calls ShowCounter.
    EXPECT_FALSE(count->isVisible());
    EXPECT_FALSE(loaded->isVisible());
    model.SetStage("Loading Available Search Engines...");
    model.ShowCounter();
    model.SetCount(42);
    QApplication::processEvents();
    EXPECT_EQ(QStringLiteral("Loading Available Search Engines..."), stage->text());
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(QStringLiteral("Loaded"), loaded->text());
    // SetCount(42) shows as "42 Sites".
    EXPECT_EQ(QStringLiteral("42 Sites"), count->text());
    // Escape is ignored, so the window stays until CloseModeless.
    QTest::keyClick(window, Qt::Key_Escape);  // only its owner closes it
    EXPECT_TRUE(window->isVisible());
    qtUi.CloseModeless(model);
    QApplication::processEvents();
    // After closing, no top-level widget with that name is left, so the window is destroyed, not
    // just hidden.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(QStringLiteral("ProgressWindow"), w->objectName());
}

}  // namespace
}  // namespace qv
