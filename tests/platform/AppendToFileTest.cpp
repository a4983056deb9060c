/*
 * Tests AppendToFile with fake clocks, so its retry waits take no real time. The tests cover bytes
 * appended unchanged (embedded newlines and NUL included), a wait for another process's exclusive
 * flock, and giving up after five waits when the file stays locked or cannot be opened.
 */
#include "platform/AppendToFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "TempDir.h"
#include "platform/Clock.h"

namespace qv {
namespace {

using test::ReadFileOrEmpty;
using test::TempDir;

TEST(AppendToFile, CreatesTheFileAndAppendsBytesUnchanged) {
    TempDir dir;
    std::string path = dir.File("log.txt");
    FakeClock clock;
    EXPECT_EQ(1, AppendToFile(path, "first\r\n", clock));
    // The explicit length of 5 keeps the embedded NUL in the string.
    EXPECT_EQ(1, AppendToFile(path, std::string("a\nb\0c", 5), clock));
    EXPECT_EQ(std::string("first\r\na\nb\0c", 12), ReadFileOrEmpty(path));
    // When the file is free, no wait happens at all.
    EXPECT_EQ(0, clock.SleepCalls());
}

// A clock that lets another writer hold the file for a number of waits.
class LockHoldingClock : public Clock {
public:
    // Takes an exclusive flock on its own descriptor when constructed. Each SleepMs advances the
    // inner fake clock and, on the releaseAfter-th call, drops the lock and closes the file. The
    // destructor releases the lock if it is still held.
    LockHoldingClock(const std::string& path, int releaseAfterSleeps) : releaseAfter_(releaseAfterSleeps) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
        ::flock(fd_, LOCK_EX);
    }
    ~LockHoldingClock() override { Release(); }
    TimePoint Now() override { return inner_.Now(); }
    void SleepMs(int64_t ms) override {
        inner_.SleepMs(ms);
        if (++sleeps_ == releaseAfter_) Release();
    }
    int64_t Slept() const { return inner_.TotalSleptMs(); }

private:
    void Release() {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
            fd_ = -1;
        }
    }
    FakeClock inner_;
    int fd_ = -1;
    int sleeps_ = 0;
    int releaseAfter_;
};

TEST(AppendToFile, WaitsForAWriterThatHoldsTheFile) {
    TempDir dir;
    std::string path = dir.File("held.txt");
    // Held for two and a half seconds: free after the third wait, written on the fourth try.
    LockHoldingClock clock(path, 3);
    EXPECT_EQ(1, AppendToFile(path, "late", clock));
    // Three waits totalling 3000 ms means each wait is 1000 ms on the fake clock.
    EXPECT_EQ(3000, clock.Slept());
    EXPECT_EQ("late", ReadFileOrEmpty(path));
}

TEST(AppendToFile, GivesUpAfterFiveTriesAndFiveSeconds) {
    TempDir dir;
    std::string path = dir.File("held.txt");
    // The 100th wait is never reached, so the lock is held throughout and is released only by the
    // destructor.
    LockHoldingClock clock(path, 100);
    EXPECT_EQ(0, AppendToFile(path, "lost", clock));
    EXPECT_EQ(5000, clock.Slept());
    EXPECT_EQ("", ReadFileOrEmpty(path));
}

TEST(AppendToFile, MissingDirectoryFailsAfterItsTries) {
    TempDir dir;
    FakeClock clock;
    EXPECT_EQ(0, AppendToFile(dir.File("NOPE/log.txt"), "x", clock));
    // The open fails on every try, and each failed try is followed by one wait.
    EXPECT_EQ(5, clock.SleepCalls());
}

}  // namespace
}  // namespace qv
