#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velmora {

/** A stop request that any thread may raise and that wakes a pause at once. */
class StopSignal {
  public:
    void Request();
    bool Requested() const { return requested_.load(); }

    /** Sleeps up to `duration`; returns false when a stop was requested before or during it. */
    bool SleepFor(std::chrono::milliseconds duration);

  private:
    std::atomic<bool> requested_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
};

/** The pause between site requests; tests put one in that records instead of sleeping. */
class Sleeper {
  public:
    virtual ~Sleeper() = default;
    /** Returns false when the pause was cut short by a stop request. */
    virtual bool SleepFor(std::chrono::milliseconds duration, StopSignal& stop) = 0;
};

class StopAwareSleeper final : public Sleeper {
  public:
    bool SleepFor(std::chrono::milliseconds duration, StopSignal& stop) override {
        return stop.SleepFor(duration);
    }
};

}  // namespace velmora
