/*
 * A shared flag and condition variable: Request sets the flag under the mutex and then wakes every
 * SleepFor waiting on it.
 */
#include "common/stop_signal.h"

namespace velmora {

void StopSignal::Request() {
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
    }
    wake_.notify_all();
}

bool StopSignal::SleepFor(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, duration, [this] { return requested_.load(); });
}

}  // namespace velmora
