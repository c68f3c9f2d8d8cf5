#pragma once

#include <atomic>

namespace velmora {

/**
 * Readies the console for velmora-cli, the one place per operating system that knows how: its
 * messages (UTF-8) show as written, and an interrupt (Ctrl-C, a termination request) sets
 * `interrupted` instead of ending the program, so that a run stops after its current row and
 * leaves a whole output. `interrupted` must outlive the program's run.
 */
void PrepareConsole(std::atomic<bool>& interrupted);

}  // namespace velmora
