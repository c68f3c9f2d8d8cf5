#include <atomic>
#include <csignal>
#include <string>
#include <vector>

#include "app/cli/cli_run.h"

namespace {

std::atomic<bool> interrupted{false};

void OnInterrupt(int) { interrupted = true; }

}  // namespace

int main(int argc, char** argv) {
    // The run polls this flag; further Ctrl-C presses must not cut the output mid-line.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    return velmora::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc), interrupted);
}
