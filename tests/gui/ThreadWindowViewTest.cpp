/*
 * Checks the thread window view against its CThreadWindowDlg model during a submission run: the
 * grid of slot lines, what the driver writes into the slots and counters, the lamps, the Pause and
 * Abort toggles, closing, and rendering the whole window. The fixture opens the model through
 * QtUi, finds the view among the top-level widgets and holds it in a QPointer, which becomes null
 * when the view is destroyed. TearDown closes the model. Tests write through the model and read
 * the widgets. Clicks queued as events reach the model only when ui.PumpMessages runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "QtUi.h"
#include "ThreadWindowView.h"
#include "submit/ThreadWindow.h"

namespace qv {
namespace {

class ThreadWindowViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.Open(ui));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<gui::ThreadWindowView*>(w)) view = v;
        ASSERT_NE(nullptr, view.data());
        QApplication::processEvents();
    }
    void TearDown() override { window.Close(ui); }
    template <class W>
    W* Find(int id) {
        return view->findChild<W*>(QStringLiteral("ctl_%1").arg(id));
    }
    // Gives a widget's top-left corner in the view's coordinates, so widgets in different layouts
    // can be compared.
    QPoint Where(QWidget* w) { return w->mapTo(view.data(), QPoint(0, 0)); }

    gui::QtUi ui;
    Form mainForm;
    CThreadWindowDlg window{mainForm};
    // A QPointer rather than a plain pointer, so a test can detect that closing deleted the view.
    QPointer<gui::ThreadWindowView> view;
};

TEST_F(ThreadWindowViewTest, SlotLinesSitInFifteenRowsOfTwo) {
    auto* first = Find<QLineEdit>(twc::SlotText(0));
    auto* second = Find<QLineEdit>(twc::SlotText(1));
    auto* third = Find<QLineEdit>(twc::SlotText(2));
    auto* lastLeft = Find<QLineEdit>(twc::SlotText(28));
    auto* lastRight = Find<QLineEdit>(twc::SlotText(29));
    ASSERT_TRUE(first && second && third && lastLeft && lastRight);
    // Slots 0 and 1 share a row, left then right. Slot 2 starts the next row in the left column.
    // Slots 28 and 29 form the last row, with no slot below it.
    EXPECT_EQ(Where(first).y(), Where(second).y());
    EXPECT_LT(Where(first).x(), Where(second).x());
    EXPECT_EQ(Where(first).x(), Where(third).x());
    EXPECT_GT(Where(third).y(), Where(first).y());
    EXPECT_EQ(Where(first).x(), Where(lastLeft).x());
    EXPECT_EQ(Where(second).x(), Where(lastRight).x());
    EXPECT_EQ(Where(lastLeft).y(), Where(lastRight).y());
    for (int slot = 0; slot < kSlotCount; ++slot) {
        auto* line = Find<QLineEdit>(twc::SlotText(slot));
        ASSERT_NE(nullptr, line) << slot;
        EXPECT_LE(Where(line).y(), Where(lastLeft).y());
        EXPECT_TRUE(line->isReadOnly());
    }
}

TEST_F(ThreadWindowViewTest, ShowsWhatTheDriverWritesAndTheLampsStayGreen) {
    window.SetTitle("http://host/");
    // With 5 sites the bar runs from 0 to 6. The stepProgress flag in the counters moves it to 1.
    window.PrepareRun(5);
    // The text is put into a slot only when UpdateSlot names it, here slot 29.
    window.SetSlotText("Site A");
    window.UpdateSlot(29);
    ThreadWindowCounters c;
    c.updateCounters = true;
    c.lastSite = "Site A";
    c.total = 5;
    c.done = 4;
    c.good = 3;
    c.failed = 1;
    c.stepProgress = true;
    c.updateThreads = true;
    c.threads = 5;
    window.RefreshCounters(c);
    window.SetRunningTime(75);

    EXPECT_EQ(QStringLiteral("Submitting: http://host/"), view->windowTitle());
    EXPECT_EQ(QStringLiteral("Site A"), Find<QLineEdit>(twc::SlotText(29))->text());
    EXPECT_EQ(QStringLiteral("Site A"), Find<QLineEdit>(twc::LastSite)->text());
    // Success is good over done as a percentage with two decimals: 3 of 4 gives "75.00". To-go is
    // total minus done, 5 - 4 = 1, padded to four places. 75 seconds shows as "00:01:15".
    EXPECT_EQ(QStringLiteral("75.00"), Find<QLineEdit>(twc::Success)->text());
    EXPECT_EQ(QStringLiteral("   1"), Find<QLineEdit>(twc::ToGo)->text());
    EXPECT_EQ(QStringLiteral("5"), Find<QLineEdit>(twc::Threads)->text());
    EXPECT_EQ(QStringLiteral("00:01:15"), Find<QLineEdit>(twc::RunningTime)->text());
    QProgressBar* bar = view->ProgressBar();
    EXPECT_EQ(0, bar->minimum());
    EXPECT_EQ(6, bar->maximum());
    EXPECT_EQ(1, bar->value());
    for (int slot = 0; slot < kSlotCount; ++slot) {
        QImage lamp = view->Lamp(slot)->pixmap().toImage();
        ASSERT_FALSE(lamp.isNull()) << slot;
        QColor middle = lamp.pixelColor(lamp.width() / 2, lamp.height() / 2);
        // A lamp counts as green when its middle pixel's green exceeds its red by more than 40.
        EXPECT_GT(middle.green(), middle.red() + 40) << slot;
    }
}

TEST_F(ThreadWindowViewTest, TheTogglesReachTheDriverThroughTheMessagePumpAndEscapeClosesNothing) {
    auto* pause = Find<QPushButton>(twc::Pause);
    auto* abort = Find<QPushButton>(twc::Abort);
    ASSERT_TRUE(pause && abort);
    EXPECT_EQ(QStringLiteral("Pause"), pause->text());
    EXPECT_EQ(QStringLiteral("ABORT"), abort->text());

    // A click waits in the queue until the driver's next pump.
    QPoint centre = pause->rect().center();
    // The press and release are only queued. Until ui.PumpMessages delivers them, the model still
    // reports Pause as not pressed.
    QApplication::postEvent(
        pause, new QMouseEvent(QEvent::MouseButtonPress, centre, pause->mapToGlobal(centre), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier));
    QApplication::postEvent(
        pause, new QMouseEvent(QEvent::MouseButtonRelease, centre, pause->mapToGlobal(centre), Qt::LeftButton,
                               Qt::NoButton, Qt::NoModifier));
    EXPECT_FALSE(window.PausePressed());
    ui.PumpMessages();
    EXPECT_TRUE(window.PausePressed());
    EXPECT_TRUE(pause->isChecked());
    // Pause is a toggle, so a second click clears it in the model at once.
    pause->click();
    EXPECT_FALSE(window.PausePressed());

    abort->click();
    EXPECT_TRUE(window.AbortPressed());
    // Neither Escape nor close() shuts the window while its model is open.
    QTest::keyClick(view.data(), Qt::Key_Escape);
    view->close();
    QApplication::processEvents();
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(window.IsOpen());
}

TEST_F(ThreadWindowViewTest, ClosingDestroysTheViewAndTheNextRunStartsClean) {
    // Abort is left pressed before closing. After reopening, the new view's Abort is unchecked and
    // the model reports it not pressed.
    Find<QPushButton>(twc::Abort)->click();
    window.Close(ui);
    QApplication::processEvents();
    // The QPointer is null, so closing deleted the view.
    EXPECT_TRUE(view.isNull());
    ASSERT_TRUE(window.Open(ui));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<gui::ThreadWindowView*>(w)) view = v;
    ASSERT_NE(nullptr, view.data());
    EXPECT_FALSE(Find<QPushButton>(twc::Abort)->isChecked());
    EXPECT_FALSE(window.AbortPressed());
}

TEST_F(ThreadWindowViewTest, RendersAsAWholeWindow) {
    window.SetTitle("http://www.example.com/");
    window.PrepareRun(40);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        window.SetSlotText("SE: Example Search Engine " + std::to_string(slot));
        window.UpdateSlot(slot);
    }
    ThreadWindowCounters c;
    c.updateCounters = true;
    c.lastSite = "SE: Example Search Engine 29";
    c.total = 40;
    c.done = 12;
    c.good = 9;
    c.failed = 3;
    c.updateThreads = true;
    c.threads = 30;
    window.RefreshCounters(c);
    // Twelve steps move the bar to 12 of the 40-site run.
    for (int i = 0; i < 12; ++i) window.StepProgress();
    window.SetRunningTime(83);
    QApplication::processEvents();
    QPixmap shot = view->grab();
    // The whole window must render at least 600 by 500 pixels.
    EXPECT_GE(shot.width(), 600);
    EXPECT_GE(shot.height(), 500);
    // Set QV_SCREENSHOT_DIR to look at the window.
    if (const char* dir = std::getenv("QV_SCREENSHOT_DIR")) {
        // Unlike the other screenshots, a failed save fails the test here.
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/thread-window.png")));
    }
}

}  // namespace
}  // namespace qv
