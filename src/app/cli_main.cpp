#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/cli/cli_area.h"
#include "app/cli/cli_common.h"
#include "app/cli/cli_import.h"
#include "app/cli/cli_run.h"

namespace {

std::atomic<bool> interrupted{false};

void OnInterrupt(int) { interrupted = true; }

}  // namespace

int main(int argc, char** argv) {
    // The run polls this flag; further Ctrl-C presses must not cut the output mid-line.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
#ifdef SIGXFSZ
    // Beyond a file size limit a write should fail with a message, not kill the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments.front() == "--version") {
        velmora::cli::PrintVersion();
        return 0;
    }
    if (!arguments.empty() && arguments.front() == "import") {
        arguments.erase(arguments.begin());
        return velmora::cli::RunImport(arguments, interrupted);
    }
    if (!arguments.empty() && arguments.front() == "area") {
        arguments.erase(arguments.begin());
        return velmora::cli::RunArea(arguments);
    }
    // The environment's CA file comes first so that --ca-file, later, wins.
    if (const char* caFile = std::getenv("VELMORA_CA_FILE"); caFile != nullptr && *caFile != 0) {
        arguments.insert(arguments.begin(), {"--ca-file", caFile});
    }
    return velmora::cli::RunCli(arguments, interrupted);
}
