#pragma once

#include <chrono>
#include <stop_token>

// Every stop in the program is a std::stop_token: a run's, an import's, a request's, Ctrl-C's.
namespace velmora {

/** Sleeps up to `duration`; false when a stop was requested before or during it, which ends it at
 * once. */
bool SleepUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop);

/** The pause between site requests; tests put one in that records instead of sleeping. */
class Sleeper {
  public:
    virtual ~Sleeper() = default;
    /** Returns false when the pause was cut short by a stop request. */
    virtual bool SleepFor(std::chrono::milliseconds duration, std::stop_token stop) = 0;
};

class StopAwareSleeper final : public Sleeper {
  public:
    bool SleepFor(std::chrono::milliseconds duration, std::stop_token stop) override {
        return SleepUnlessStopped(duration, std::move(stop));
    }
};

}  // namespace velmora
