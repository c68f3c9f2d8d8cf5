#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace velmora::cli {

/** Exit statuses of velmora-cli. */
enum ExitStatus : int {
    kExitCompleted = 0,
    kExitFailed = 1,
    kExitRefused = 2,
    kExitInterrupted = 130,
};

/**
 * Runs velmora-cli with its arguments; `interrupted` is raised from outside (Ctrl-C) and stops
 * the run after the current row.
 */
int RunCli(const std::vector<std::string>& arguments, const std::atomic<bool>& interrupted);

}  // namespace velmora::cli
