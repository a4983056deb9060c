/*
 * Starts pthreads with a stack no smaller than kMinimumThreadStack and one untyped argument. The
 * function and its argument travel in a heap Launch that Trampoline frees. ThreadHandle lets its
 * owner join or detach each started thread once.
 */
#include "platform/Thread.h"

#include <algorithm>
#include <new>

namespace qv {

namespace {
struct Launch {
    ThreadFunction function;
    void* argument;
};

void* Trampoline(void* raw) {
    // The Launch is copied out and freed before the function runs, so the block is released even
    // if the function never returns.
    Launch launch = *static_cast<Launch*>(raw);
    delete static_cast<Launch*>(raw);
    launch.function(launch.argument);
    return nullptr;
}
}  // namespace

ThreadHandle StartThread(std::size_t requestedStackBytes, ThreadFunction function, void* argument) {
    ThreadHandle handle;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return handle;
    std::size_t stack = std::max(requestedStackBytes, kMinimumThreadStack);
    pthread_attr_setstacksize(&attributes, stack);
    auto* launch = new (std::nothrow) Launch{function, argument};
    if (launch && pthread_create(&handle.thread_, &attributes, Trampoline, launch) == 0) {
        handle.started_ = true;
    } else {
        // When the thread never started, nothing else will free the Launch.
        delete launch;
    }
    pthread_attr_destroy(&attributes);
    return handle;
}

bool ThreadHandle::Join() {
    if (!started_) return false;
    // started_ is cleared first, so a second Join or Detach does nothing instead of acting on the
    // same pthread again.
    started_ = false;
    return pthread_join(thread_, nullptr) == 0;
}

void ThreadHandle::Detach() {
    if (!started_) return;
    started_ = false;
    pthread_detach(thread_);
}

}  // namespace qv
