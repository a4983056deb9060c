/*
 * Drives the Qt main window view against the application's main form model: caption, status, tabs,
 * text and check controls, lists and the exit button. The fixture gives each test its own
 * directory with the message catalogue, initializes the main window model there, and then wraps
 * program.mainWindow in a MainWindowView and shows it. Each test changes one side, the widget or
 * the form, and checks that the other follows. Most checks come straight after the change, without
 * processing events.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "MainWindowView.h"
#include "ScriptedUi.h"
#include "TempDir.h"
#include "app/Application.h"
#include "app/Startup.h"
#include "platform/Paths.h"

namespace qv {
namespace {

class MainWindowViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A working directory of its own, with the shipped catalogue.
        CopyFileOver(QV_SOURCE_DIR "/data/messages.cat", dir.File("messages.cat"));
        // The model is initialized before the view is built over program.mainWindow.
        InitializeMainWindow(program, {dir.path(), {}});
        view = std::make_unique<gui::MainWindowView>(program.mainWindow);
        view->show();
        QApplication::processEvents();
    }
    template <class W>
    W* Find(int id) {
        return view->findChild<W*>(QStringLiteral("ctl_%1").arg(id));
    }

    // Members are built in declaration order, so dir, ui and clock exist before `program` takes ui
    // and clock, and `form` is bound to the program's main form. `view` is destroyed first, before
    // the program it shows.
    test::TempDir dir;
    test::ScriptedUi ui;
    FakeClock clock;
    Application program{ui, clock};
    Form& form = program.MainForm();
    std::unique_ptr<gui::MainWindowView> view;
};

TEST_F(MainWindowViewTest, CaptionStatusAndTabsComeFromTheModel) {
    // The start-up's site list refresh leaves its count in the caption.
    EXPECT_EQ(QStringLiteral("NULL 0 Sites Processed and Available"), view->windowTitle());
    EXPECT_EQ(QStringLiteral("READY"), Find<QLineEdit>(ctl::Status)->text());
    auto* tabs = Find<QTabBar>(ctl::Tabs);
    ASSERT_NE(nullptr, tabs);
    EXPECT_EQ(7, tabs->count());
    // Each tab's caption is the text of the same row in the form's Tabs list.
    EXPECT_EQ(QString::fromStdString(form.List(ctl::Tabs).Text(4)), tabs->tabText(4));
    form.SetCaption("Refreshing Site List");
    EXPECT_EQ(QStringLiteral("Refreshing Site List"), view->windowTitle());
}

TEST_F(MainWindowViewTest, TypingUpdatesTheFormAndFormChangesShowAtOnce) {
    auto* title = Find<QLineEdit>(ctl::Title);
    ASSERT_NE(nullptr, title);
    QTest::keyClicks(title, "My Site");
    EXPECT_EQ("My Site", form.Text(ctl::Title));
    form.SetText(ctl::Keywords[15], "last");
    EXPECT_EQ(QStringLiteral("last"), Find<QLineEdit>(ctl::Keywords[15])->text());

    auto* description = Find<QPlainTextEdit>(ctl::Description);
    description->setPlainText(QStringLiteral("one\ntwo"));
    // The view hands line breaks to the form as "\r\n", and the form's "\r\n" shows as "\n" in the
    // editor.
    EXPECT_EQ("one\r\ntwo", form.Text(ctl::Description));
    form.SetText(ctl::Description, "a\r\nb");
    EXPECT_EQ(QStringLiteral("a\nb"), description->toPlainText());

    auto* adult = Find<QCheckBox>(ctl::Adult);
    adult->click();
    EXPECT_TRUE(form.Checked(ctl::Adult));
    form.SetChecked(ctl::Adult, false);
    EXPECT_FALSE(adult->isChecked());
}

TEST_F(MainWindowViewTest, ChangingTheTabShowsOnlyThatPagesControls) {
    auto* tabs = Find<QTabBar>(ctl::Tabs);
    // Tab 4 shows the sites controls (AvailableSites, Configure) and hides Url. The model's
    // visibility flags and the widgets agree.
    tabs->setCurrentIndex(4);
    QApplication::processEvents();
    EXPECT_TRUE(form.Visible(ctl::AvailableSites));
    EXPECT_FALSE(form.Visible(ctl::Url));
    EXPECT_TRUE(Find<QListWidget>(ctl::AvailableSites)->isVisible());
    EXPECT_FALSE(Find<QLineEdit>(ctl::Url)->isVisible());
    EXPECT_TRUE(Find<QPushButton>(ctl::Configure)->isVisible());
    // A page change made in the model moves the tab bar to index 2 and shows Url again.
    program.mainWindow.OnPageChange(2);
    QApplication::processEvents();
    EXPECT_EQ(2, tabs->currentIndex());
    EXPECT_TRUE(Find<QLineEdit>(ctl::Url)->isVisible());
}

TEST_F(MainWindowViewTest, ListsFollowTheModelAndReportSelections) {
    ListBox& available = form.List(ctl::AvailableSites);
    // The view's row 0 is "alpha", the second word added, so rows do not keep the order of Add.
    for (const char* s : {"SE:Beta", "alpha", "WN:Gamma"}) available.Add(s);
    auto* list = Find<QListWidget>(ctl::AvailableSites);
    ASSERT_EQ(3, list->count());
    EXPECT_EQ(QStringLiteral("alpha"), list->item(0)->text());
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    // Selecting rows in the widget is reported to the model as indices 0 and 2.
    EXPECT_EQ((std::vector<int>{0, 2}), available.SelectedIndices());
    // Deleting row 0 moves the selected row 2 up to row 1, and it stays selected.
    available.Delete(0);
    EXPECT_EQ(2, list->count());
    EXPECT_TRUE(list->item(1)->isSelected());
    // Index -1 applies the change to every row.
    available.SetSelected(-1, false);
    EXPECT_FALSE(list->item(1)->isSelected());
}

TEST_F(MainWindowViewTest, ExitClosesTheWindow) {
    // The scripted UI answers the exit confirmation with IDOK.
    ui.QueueDialog([](DialogModel&) { return IDOK; });  // "Are you sure you want to exit?"
    Find<QPushButton>(ctl::Exit)->click();
    QApplication::processEvents();
    EXPECT_TRUE(program.mainWindow.Ended());
    EXPECT_FALSE(view->isVisible());
}

}  // namespace
}  // namespace qv
