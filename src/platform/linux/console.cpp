#include "platform/console.h"

#include <csignal>

namespace velmora {
namespace {

std::atomic<bool>* interruptFlag = nullptr;

void OnInterrupt(int) { interruptFlag->store(true); }

}  // namespace

void PrepareConsole(std::atomic<bool>& interrupted) {
    interruptFlag = &interrupted;
    // The run polls the flag; further Ctrl-C presses must not cut the output mid-line.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    // Beyond a file size limit a write should fail with a message, not kill the program.
    std::signal(SIGXFSZ, SIG_IGN);
}

void RestoreDefaultInterrupt() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace velmora
