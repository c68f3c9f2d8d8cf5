#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "common/result.h"
#include "matching/row_match.h"

namespace velmora {

enum class RunEnd {
    Completed,        // every row handled
    Stopped,          // a stop request ended the run early
    SiteUnreachable,  // the site gave no usable answer; rows written so far stay
    Failed,           // the run could not go on; `failure` says why
};

struct RunOutcome {
    RunEnd end = RunEnd::Completed;
    std::optional<Failure> failure;  // set for `Failed` and `SiteUnreachable`
    std::size_t handledRows = 0;
    std::size_t totalRows = 0;
    /** The list line (as the start row counts it) to start again from; 0 when nothing is left. */
    std::size_t resumeLine = 0;
    /** What became of the rows written to the output. */
    MatchCounts counts;
};

/**
 * The run's only way to its host. Called on the worker thread; a window host hands each call to
 * its own thread and waits, so the run goes on only after the host has shown the step.
 */
class RunHost {
  public:
    virtual ~RunHost() = default;
    virtual void ShowPreparing(std::size_t totalRows) = 0;
    virtual void ShowProgress(std::size_t handledRows, std::size_t totalRows) = 0;
    /** Last call of a run; the running flag is already clear and the response file gone. */
    virtual void NotifyFinished(const RunOutcome& outcome) = 0;
};

}  // namespace velmora
