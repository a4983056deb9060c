/*
 * Checks the submission thread window model against a scripted Ui, reading what it shows back from
 * its form. The fixture opens the window before each test and builds counter records whose flags
 * choose which fields a refresh may touch. The tests cover how counters are formatted, progress
 * range and stepping, slot lines and lamps, the toggles, and closing and reopening. The last test
 * shows that once Open fails, every later update is dropped.
 */
#include <gtest/gtest.h>

#include "ScriptedUi.h"
#include "submit/ThreadWindow.h"

namespace qv {
namespace {

class ThreadWindowTest : public ::testing::Test {
protected:
    // Every TEST_F needs an open window, because updates sent to a window that failed to open are
    // left out.
    void SetUp() override { ASSERT_TRUE(window.Open(ui)); }
    // Only updateCounters is set, so RefreshCounters writes the counters, the last site and the
    // main caption and leaves threads and progress alone.
    ThreadWindowCounters Counters(int total, double done, double good, double failed) {
        ThreadWindowCounters c;
        c.updateCounters = true;
        c.lastSite = "Last One";
        c.total = total;
        c.done = done;
        c.good = good;
        c.failed = failed;
        c.logFile = "/p/LOGS/host-03140905.HTM";
        return c;
    }
    std::string Text(int id) const { return window.GetForm().Text(id); }

    test::ScriptedUi ui;
    Form mainForm;
    // Declared after mainForm, which it refers to, so mainForm is already constructed when the
    // window is built.
    CThreadWindowDlg window{mainForm};
};

TEST_F(ThreadWindowTest, CounterTable) {
    // Success is good over done as a percentage with two decimals, or "0" when nothing is done. To
    // Go is total minus done. Counts are padded to width 4. For example, 10/4/3/1 gives 3/4 =
    // "75.00" and 10-4 = "   6". When done exceeds total, To Go is an unpadded "0", and 1 done
    // with 3 good is capped at "100.00".
    struct Case {
        int total;
        double done, good, failed;
        const char* success;
        const char* toGo;
        const char* goodText;
        const char* failureText;
    } cases[] = {
        {10, 0, 0, 0, "0", "  10", "   0", "   0"},
        {10, 4, 3, 1, "75.00", "   6", "   3", "   1"},
        {10, 3, 1, 2, "33.33", "   7", "   1", "   2"},
        {10, 12, 12, 0, "100.00", "0", "  12", "   0"},  // To Go is never negative
        {10, 10, 0, 10, "0.00", "   0", "   0", "  10"},
        {2, 1, 3, 0, "100.00", "   1", "   3", "   0"},  // never above 100
        {1000, 5, 1, 4, "20.00", " 995", "   1", "   4"},
    };
    for (const auto& c : cases) {
        window.RefreshCounters(Counters(c.total, c.done, c.good, c.failed));
        // The streamed total and done name the row that failed.
        EXPECT_EQ(c.success, Text(twc::Success)) << c.total << "/" << c.done;
        EXPECT_EQ(c.toGo, Text(twc::ToGo)) << c.total << "/" << c.done;
        EXPECT_EQ(c.goodText, Text(twc::Good));
        EXPECT_EQ(c.failureText, Text(twc::Failure));
    }
    EXPECT_EQ("Last One", Text(twc::LastSite));
    EXPECT_EQ("1000", ToGoText(1000, 0));
    // The caption comes from the last record (done 5, of which 1 good and 4 failed) and its log
    // file.
    EXPECT_EQ("   5 Logging to: /p/LOGS/host-03140905.HTM", mainForm.Caption());
}

TEST_F(ThreadWindowTest, OnlyTheFlagsOfTheRecordSayWhatChanges) {
    window.PrepareRun(5);
    ThreadWindowCounters c = Counters(5, 1, 1, 0);
    c.updateCounters = false;
    c.updateThreads = true;
    c.threads = 5;
    window.RefreshCounters(c);
    EXPECT_EQ("5", Text(twc::Threads));
    EXPECT_EQ("0", Text(twc::Good));  // counters off: left as they were
    // With updateCounters off the main caption is not written, and without stepProgress the bar
    // stays at 0.
    EXPECT_EQ("", mainForm.Caption());
    EXPECT_EQ(0, window.ProgressPosition());

    c.threads = 0;  // a count of 0 leaves the field alone
    // stepProgress advances the bar by one step even though updateThreads carries a 0 count.
    c.stepProgress = true;
    window.RefreshCounters(c);
    EXPECT_EQ("5", Text(twc::Threads));
    EXPECT_EQ(1, window.ProgressPosition());
    // With updateThreads cleared, the count of 9 is ignored.
    c.updateThreads = false;
    c.threads = 9;
    window.RefreshCounters(c);
    EXPECT_EQ("5", Text(twc::Threads));
}

TEST_F(ThreadWindowTest, ARunOfFiveSitesHasAProgressRangeOfSixAndStopsAtItsEnd) {
    window.SetSlotText("First Site");
    // A run of 5 sites gets a range of 5 + 1 = 6. Slot 0 takes the slot text set before the run.
    window.PrepareRun(5);
    EXPECT_EQ(6, window.ProgressHigh());
    EXPECT_EQ(0, window.ProgressPosition());
    EXPECT_EQ("6", Text(twc::ProgressRange));
    EXPECT_EQ("0", Text(twc::Progress));
    EXPECT_EQ("0", Text(twc::ToGo));
    EXPECT_EQ("0", Text(twc::Good));
    EXPECT_EQ("0", Text(twc::Failure));
    EXPECT_EQ("First Site", Text(twc::SlotText(0)));
    // Eight steps against a high of 6 show that the position stops at the top.
    for (int i = 0; i < 8; ++i) window.StepProgress();
    EXPECT_EQ(6, window.ProgressPosition());
    EXPECT_EQ("6", Text(twc::Progress));
}

TEST_F(ThreadWindowTest, SlotLinesTakeTheSlotTextAndTheLampsStayGreen) {
    window.SetTitle("http://host/");
    EXPECT_EQ("Submitting: http://host/", window.GetForm().Caption());
    window.SetSlotText("Site A");
    // UpdateSlot copies the current slot text into the given slot. Slot 29 exists and slot 30 is
    // ignored.
    window.UpdateSlot(29);
    window.SetSlotText("");
    window.UpdateSlot(1);
    EXPECT_EQ("Site A", Text(twc::SlotText(29)));
    EXPECT_EQ("", Text(twc::SlotText(1)));
    window.UpdateSlot(30);  // no such slot: nothing happens
    window.RefreshCounters(Counters(3, 3, 1, 2));
    window.SetRunningTime(3725);
    // 3725 s = 1 h, 2 min, 5 s.
    EXPECT_EQ("01:02:05", Text(twc::RunningTime));
    // Lamps stay checked even though 2 of the 3 sites failed.
    for (int slot = 0; slot < kSlotCount; ++slot)
        EXPECT_TRUE(window.GetForm().Checked(twc::SlotLamp(slot))) << slot;
}

TEST_F(ThreadWindowTest, TheTogglesAreReadAsPressedAndOnlyTheDriverClosesTheWindow) {
    Form& f = window.GetForm();
    f.SetChecked(twc::Abort, true);
    // The toggles are read from the form's checked state.
    EXPECT_TRUE(window.AbortPressed());
    EXPECT_FALSE(window.PausePressed());
    f.SetChecked(twc::Pause, true);
    EXPECT_TRUE(window.PausePressed());
    // Escape, the close box and the toggles end nothing.
    window.OnCommand(IDCANCEL);
    window.OnCommand(twc::Abort);
    // Neither Escape nor the Abort toggle ends the dialog. Only Close takes the window down.
    EXPECT_FALSE(window.Ended());
    EXPECT_TRUE(window.IsOpen());

    window.Close(ui);
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(std::vector<std::string>{"CThreadWindowDlg"}, ui.closedWindows);
    // After Close the toggle reads as up, though it was checked on the form.
    EXPECT_FALSE(window.AbortPressed());

    // The next run's window starts with both toggles up and nothing of the last run.
    ASSERT_TRUE(window.Open(ui));
    EXPECT_FALSE(window.AbortPressed());
    EXPECT_FALSE(window.PausePressed());
    EXPECT_EQ("", Text(twc::Success));
    EXPECT_EQ("", Text(twc::SlotText(29)));
    EXPECT_EQ("Submission Thread Window", f.Caption());
}

// With failModeless, Open reports one Stop message and returns false. Every later call then leaves
// the form, the main caption and the progress untouched, and Close neither closes a window nor
// shows another message.
TEST(ThreadWindowOpen, AWindowThatCannotBeCreatedIsReportedOnceAndEveryUpdateIsLeftOut) {
    test::ScriptedUi ui;
    ui.failModeless = true;
    Form mainForm;
    mainForm.SetCaption("Quorvantix for Windows");
    CThreadWindowDlg window(mainForm);
    EXPECT_FALSE(window.Open(ui));
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ("Could not create Debug Dialog", ui.messages[0].text);
    EXPECT_EQ(MessageIcon::Stop, ui.messages[0].icon);
    EXPECT_FALSE(window.IsOpen());

    window.SetTitle("http://host/");
    window.PrepareRun(5);
    ThreadWindowCounters c;
    c.updateCounters = true;
    c.done = 1;
    c.stepProgress = true;
    window.RefreshCounters(c);
    window.SetSlotText("Site");
    window.UpdateSlot(0);
    window.GetForm().SetChecked(twc::Abort, true);
    EXPECT_EQ("Quorvantix for Windows", mainForm.Caption());
    EXPECT_EQ("Submission Thread Window", window.GetForm().Caption());
    EXPECT_EQ("", window.GetForm().Text(twc::SlotText(0)));
    EXPECT_EQ(0, window.ProgressPosition());
    EXPECT_FALSE(window.AbortPressed());
    window.Close(ui);
    EXPECT_TRUE(ui.closedWindows.empty());
    EXPECT_EQ(1u, ui.messages.size());
}

}  // namespace
}  // namespace qv
