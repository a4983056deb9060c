#pragma once
// Time and sleeping go through a Clock so that tests can run the time rules
// (retry waits, running-time limits) in milliseconds instead of minutes.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

namespace qv {

class WakeSignal;
using TimePoint = std::chrono::system_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint Now() = 0;
    virtual void SleepMs(int64_t ms) = 0;
    // Sleeps up to `ms`, ending early when `signal` moves past `seen`.
    virtual void SleepUnlessSignalled(WakeSignal& signal, uint64_t seen, int64_t ms);

    // strftime on the local time of `when`.
    static std::string FormatLocal(const char* format, TimePoint when);
    std::string FormatNow(const char* format) { return FormatLocal(format, Now()); }
    // Seconds since the epoch, as time_t.
    std::time_t NowTimeT() { return std::chrono::system_clock::to_time_t(Now()); }
};

class SystemClock final : public Clock {
public:
    TimePoint Now() override;
    void SleepMs(int64_t ms) override;
};

// The clock every subsystem uses unless a caller passes its own.
Clock& DefaultClock();
// Replaces the default clock (tests); nullptr restores the system clock.
void SetDefaultClock(Clock* clock);

// A clock whose time moves only when told, or when somebody sleeps on it.
// Sleeping advances the time at once and does not block, so a test that
// waits "five seconds" finishes immediately.
class FakeClock final : public Clock {
public:
    explicit FakeClock(TimePoint start = TimePoint(std::chrono::seconds(946684800)));
    TimePoint Now() override;
    void SleepMs(int64_t ms) override;
    // The whole time passes at once, as with SleepMs.
    void SleepUnlessSignalled(WakeSignal&, uint64_t, int64_t ms) override { SleepMs(ms); }
    void Advance(std::chrono::milliseconds by);
    int64_t TotalSleptMs() const { return slept_.load(); }
    int SleepCalls() const { return sleepCalls_.load(); }

private:
    mutable std::mutex mutex_;
    TimePoint now_;
    std::atomic<int64_t> slept_{0};
    std::atomic<int> sleepCalls_{0};
};

}  // namespace qv
