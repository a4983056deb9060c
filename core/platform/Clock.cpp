/*
 * SystemClock is what DefaultClock returns until SetDefaultClock swaps in another, such as a
 * FakeClock, whose sleeps only add to its time.
 */
#include "platform/Clock.h"

#include <thread>

#include "platform/WakeSignal.h"

namespace qv {

std::string Clock::FormatLocal(const char* format, TimePoint when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[512];
    // strftime returns 0 when the text would not fit in 512 bytes, which gives "".
    size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, n);
}

void Clock::SleepUnlessSignalled(WakeSignal& signal, uint64_t seen, int64_t ms) {
    if (ms > 0) signal.WaitFor(seen, ms);
}

TimePoint SystemClock::Now() { return std::chrono::system_clock::now(); }

void SystemClock::SleepMs(int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace {
SystemClock systemClock;
// Atomic, so a clock swapped by one thread is seen by the others.
std::atomic<Clock*> currentClock{&systemClock};
}  // namespace

Clock& DefaultClock() { return *currentClock.load(); }

void SetDefaultClock(Clock* clock) { currentClock.store(clock ? clock : &systemClock); }

FakeClock::FakeClock(TimePoint start) : now_(start) {}

TimePoint FakeClock::Now() {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
}

void FakeClock::SleepMs(int64_t ms) {
    // Every call is counted, but only positive times move the clock.
    sleepCalls_++;
    if (ms <= 0) return;
    slept_ += ms;
    Advance(std::chrono::milliseconds(ms));
}

void FakeClock::Advance(std::chrono::milliseconds by) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += by;
}

}  // namespace qv
