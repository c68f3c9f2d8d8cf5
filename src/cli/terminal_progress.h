#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "lookup/run_host.h"

namespace velmora::cli {

/** The bar itself, "#####-----", filled by `done` of `total` (full when `total` is 0). */
std::string ProgressBar(std::uint64_t done, std::uint64_t total);

/** "0:07", "12:34", "1:02:03". */
std::string DurationText(std::chrono::seconds duration);

/**
 * "経過 0:12 残り 0:36": the time since the run began and the time left at the pace so far; the
 * time left only once a row is done and while some are left.
 */
std::string TimeText(std::chrono::steady_clock::duration elapsed, std::uint64_t done,
                     std::uint64_t total);

/**
 * The CLI's run host: a progress bar with the window's status text on a terminal, and a
 * hand-over of the run's end to the waiting main thread.
 */
class TerminalProgress final : public RunHost {
  public:
    TerminalProgress(std::FILE* stream, bool isTerminal);

    void ShowPreparing(std::size_t totalRows) override;
    void ShowProgress(std::size_t handledRows, std::size_t totalRows) override;
    void NotifyFinished(const RunOutcome& outcome) override;

    /** Waits up to `timeout` for the run's end; true once it has come. */
    bool WaitFinished(std::chrono::milliseconds timeout);
    const RunOutcome& Outcome() const { return outcome_; }

  private:
    void Draw(std::size_t handledRows, std::size_t totalRows);

    std::FILE* stream_;
    bool isTerminal_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastDraw_{};
    bool drawn_ = false;
    std::mutex mutex_;
    std::condition_variable finishedChanged_;
    bool finished_ = false;
    RunOutcome outcome_;
};

}  // namespace velmora::cli
