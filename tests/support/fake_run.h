#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "common/stop.h"
#include "lookup/lookup_source.h"
#include "lookup/run_host.h"

namespace velmora::test {

/** Records every step the run shows instead of showing it. */
class RecordingHost final : public RunHost {
  public:
    void ShowPreparing(std::size_t totalRows) override { preparedTotals.push_back(totalRows); }
    void ShowProgress(std::size_t handledRows, std::size_t totalRows) override {
        progress.emplace_back(handledRows, totalRows);
        if (onProgress) onProgress(handledRows);
    }
    void NotifyFinished(const RunOutcome& outcome) override {
        finished.push_back(outcome);
        if (onFinished) onFinished();
    }

    std::vector<std::size_t> preparedTotals;
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    std::vector<RunOutcome> finished;
    std::function<void(std::size_t)> onProgress;
    std::function<void()> onFinished;
};

/** Records pauses instead of sleeping; can stop the run after a number of pauses. */
class RecordingSleeper final : public Sleeper {
  public:
    bool SleepFor(std::chrono::milliseconds duration, std::stop_token stop) override {
        pauses.push_back(duration.count());
        if (stopAfterPauses != 0 && pauses.size() == stopAfterPauses) stopRun();
        return !stop.stop_requested();
    }

    std::vector<long> pauses;
    std::size_t stopAfterPauses = 0;
    /** What stops the run: its RequestStop. */
    std::function<void()> stopRun;
};

/** A source that runs a test's functions and remembers which lookup each row got. */
class ScriptedSource final : public LookupSource {
  public:
    using Step = std::function<LookupResult(RowRecord&, RunControl&)>;

    Result<void> Begin() override {
        ++begun;
        return beginFailure;
    }
    void End() override {
        ++ended;
        if (onEnd) onEnd();
    }

    LookupResult SearchByName(RowRecord& row, RunControl& control) override {
        calls.push_back("search:" + std::string(BytesOf(row.companyName)));
        return search ? search(row, control) : LookupResult{};
    }
    LookupResult ReadDetailPage(RowRecord& row, RunControl& control) override {
        calls.push_back("detail:" + std::string(BytesOf(row.corporateNumber)));
        return detail ? detail(row, control) : LookupResult{};
    }

    std::vector<std::string> calls;
    Step search;
    Step detail;
    int begun = 0;
    int ended = 0;
    Result<void> beginFailure;
    std::function<void()> onEnd;
};

}  // namespace velmora::test
