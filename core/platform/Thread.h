#pragma once
// Threads started with a requested stack size and one argument, as the
// submission workers and crawl jobs need.
#include <cstddef>
#include <pthread.h>

namespace qv {

using ThreadFunction = void (*)(void* argument);

// libcurl and name resolution need more than a tiny stack; requests below this
// are raised so that no thread can crash for want of stack.
constexpr std::size_t kMinimumThreadStack = 256 * 1024;

class ThreadHandle {
public:
    ThreadHandle() = default;
    bool Valid() const { return started_; }
    // Waits for the thread to end; returns false when there was none.
    bool Join();
    // Lets the thread end on its own.
    void Detach();

private:
    friend ThreadHandle StartThread(std::size_t, ThreadFunction, void*);
    pthread_t thread_{};
    bool started_ = false;
};

// Starts `function(argument)` on a new thread. The handle is invalid when the
// thread could not be started.
ThreadHandle StartThread(std::size_t requestedStackBytes, ThreadFunction function, void* argument);

}  // namespace qv
