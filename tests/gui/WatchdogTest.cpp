// The GUI test program's watchdog: a test that waits for a window nobody
// closes fails within seconds instead of hanging.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDialog>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ChildProcess.h"
#include "TempDir.h"

namespace qv {
namespace {

// Run only by the test below, in a program of its own.
TEST(GuiWatchdog, DISABLED_AModalNobodyClosesWaitsForever) {
    QDialog waiting;
    waiting.exec();
}

TEST(GuiWatchdog, AHangingTestFailsWithinSeconds) {
    test::TempDir dir;
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    setenv("QV_GUI_TEST_SECONDS", "2", 1);
    test::ChildProcess child;
    const bool started = child.Start({self, "--gtest_also_run_disabled_tests",
                                      "--gtest_filter=GuiWatchdog.DISABLED_AModalNobodyClosesWaitsForever"},
                                     dir.File("out.txt"));
    unsetenv("QV_GUI_TEST_SECONDS");
    ASSERT_TRUE(started);
    const auto begin = std::chrono::steady_clock::now();
    const int status = child.Wait(20000);
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_NE(-1, status) << "the watchdog did not stop the hanging test";
    EXPECT_NE(0, status);
    EXPECT_LT(took, std::chrono::seconds(15));
    std::ifstream in(dir.File("out.txt"));
    std::stringstream out;
    out << in.rdbuf();
    EXPECT_NE(std::string::npos,
              out.str().find("GuiWatchdog.DISABLED_AModalNobodyClosesWaitsForever did not end within 2 s"))
        << out.str();
}

}  // namespace
}  // namespace qv
