#pragma once

#include <stop_token>
#include <string>
#include <vector>

namespace velmora {

/**
 * Readies the console for velmora-cli, before any thread starts: its messages (UTF-8) show as
 * written, and an interrupt (Ctrl-C, a termination request) requests a stop of `interrupt`
 * instead of ending the program, so that a run stops after its current row and leaves a whole
 * output. `interrupt` must outlive the program.
 */
void PrepareConsole(std::stop_source& interrupt);

/**
 * Gives the interrupt signals (Ctrl-C, a termination request) back their default action after
 * PrepareConsole, for a command that has nothing to finish: a filter ends at once, as any other.
 */
void RestoreDefaultInterrupt();

/** The program's arguments after its name, in UTF-8 whatever the system's code page. */
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace velmora
