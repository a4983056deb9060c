#pragma once
// Lets one thread sleep for a while but wake at once when another thread has
// something for it (a worker that finished, say).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qv {

class WakeSignal {
public:
    void Notify() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++generation_;
        }
        condition_.notify_all();
    }
    // Waits up to `ms` for a Notify that comes after `seen` (a value from
    // Generation()); returns true when one came.
    bool WaitFor(uint64_t seen, int64_t ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        return condition_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return generation_ != seen; });
    }
    uint64_t Generation() {
        std::lock_guard<std::mutex> lock(mutex_);
        return generation_;
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    uint64_t generation_ = 0;
};

}  // namespace qv
