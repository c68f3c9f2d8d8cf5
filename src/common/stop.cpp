/*
 * Sleeps on a local condition variable that only the stop token can wake, so the wait ends when
 * the duration passes or a stop arrives.
 */
#include "common/stop.h"

#include <condition_variable>
#include <mutex>

namespace velmora {

bool SleepUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, duration, [&stop] { return stop.stop_requested(); });
    return !stop.stop_requested();
}

}  // namespace velmora
