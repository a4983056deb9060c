/*
 * Checks the platform layer: local-time formatting through strftime, a fake clock that advances
 * without blocking, and replacing and restoring the default clock. It also covers starting a
 * thread with a requested stack size, starting a process from an argument vector so no shell ever
 * interprets its arguments, and the path and file helpers inside a temporary directory.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "TempDir.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Thread.h"

namespace qv {
namespace {

TEST(Clock, FormatsLocalTimeWithStrftime) {
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so 99 and 9 mean 1999 and October. tm_isdst = -1
    // lets mktime choose daylight saving, so converting back to local time gives 13:05:09 again.
    when.tm_year = 99;
    when.tm_mon = 9;
    when.tm_mday = 10;
    when.tm_hour = 13;
    when.tm_min = 5;
    when.tm_sec = 9;
    when.tm_isdst = -1;
    TimePoint t = std::chrono::system_clock::from_time_t(std::mktime(&when));
    EXPECT_EQ("13:05:09", Clock::FormatLocal("%H:%M:%S", t));
    EXPECT_EQ("Sunday, October 10, 1999", Clock::FormatLocal("%A, %B %d, %Y", t));
}

TEST(Clock, FakeClockAdvancesOnSleepWithoutBlocking) {
    FakeClock clock;
    TimePoint start = clock.Now();
    auto wall = std::chrono::steady_clock::now();
    clock.SleepMs(60'000);
    EXPECT_EQ(std::chrono::milliseconds(60'000), clock.Now() - start);
    // The real-time bound shows that the 60 s fake sleep did not block.
    EXPECT_LT(std::chrono::steady_clock::now() - wall, std::chrono::seconds(5));
}

TEST(Clock, DefaultClockCanBeReplacedAndRestored) {
    FakeClock fake;
    SetDefaultClock(&fake);
    EXPECT_EQ(&fake, &DefaultClock());
    SetDefaultClock(nullptr);
    // Passing nullptr puts back a default clock that is no longer the fake one.
    EXPECT_NE(static_cast<Clock*>(&fake), &DefaultClock());
}

void SetFlag(void* arg) { static_cast<std::atomic<int>*>(arg)->store(42); }

TEST(Thread, RunsTheFunctionWithItsArgumentOnARequestedStack) {
    std::atomic<int> flag{0};
    // 100000 is the requested stack size, and &flag is handed to SetFlag as its void* argument.
    ThreadHandle handle = StartThread(100000, SetFlag, &flag);
    ASSERT_TRUE(handle.Valid());
    EXPECT_TRUE(handle.Join());
    EXPECT_EQ(42, flag.load());
    // A successful Join leaves the handle invalid.
    EXPECT_FALSE(handle.Valid());
}

TEST(Process, StartsAProgramWithAnArgumentVectorAndNoShell) {
    test::TempDir dir;
    // A name a shell would split or expand must arrive as one argument.
    std::string target = dir.File("a b;$(echo x)");
    std::string touch = FindExecutable("touch");
    ASSERT_FALSE(touch.empty());
    ASSERT_GT(StartProcess(touch, {target}), 0);
    // The process runs independently, so the test polls for the file for up to 5 s.
    for (int i = 0; i < 500 && !FileExists(target); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(FileExists(target));
    // A file called "a" would exist only if something had split the name at its space.
    EXPECT_FALSE(FileExists(dir.File("a")));
}

TEST(Process, MissingProgramIsAFailure) {
    EXPECT_EQ(-1, StartProcess("/nonexistent/program", {}));
    EXPECT_EQ("", FindExecutable("qv-no-such-program-anywhere"));
}

TEST(Paths, DirectoryAndFileHelpers) {
    test::TempDir dir;
    std::string sub = JoinPath(dir.path(), "LOGS");
    EXPECT_TRUE(EnsureDirectory(sub));
    // A second call on a directory that already exists must also succeed.
    EXPECT_TRUE(EnsureDirectory(sub));
    std::string file = JoinPath(sub, "DEBUG.WRI");
    // Deleting a file that is not there counts as success.
    EXPECT_TRUE(DeleteFileIfPresent(file));
    ASSERT_TRUE(WriteWholeFile(file, "x\r\n"));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(file, back));
    EXPECT_EQ("x\r\n", back);
    EXPECT_TRUE(MoveFileOver(file, JoinPath(sub, "moved")));
    EXPECT_FALSE(FileExists(file));
    EXPECT_EQ("moved", FileNameOf(JoinPath(sub, "moved")));
}

}  // namespace
}  // namespace qv
