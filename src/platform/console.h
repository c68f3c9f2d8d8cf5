#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace velmora {

/**
 * Readies the console for velmora-cli: its
 * messages (UTF-8) show as written, and an interrupt (Ctrl-C, a termination request) sets
 * `interrupted` instead of ending the program, so that a run stops after its current row and
 * leaves a whole output. `interrupted` must outlive the program's run.
 */
void PrepareConsole(std::atomic<bool>& interrupted);

/**
 * Gives the interrupt signals (Ctrl-C, a termination request) back their default action after
 * PrepareConsole, for a command that has nothing to finish: a filter ends at once, as any other.
 */
void RestoreDefaultInterrupt();

/** The program's arguments after its name, in UTF-8 whatever the system's code page. */
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace velmora
