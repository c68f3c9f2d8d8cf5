#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli_area.h"
#include "cli/cli_common.h"
#include "cli/cli_import.h"
#include "cli/cli_run.h"
#include "platform/console.h"

int main(int argc, char** argv) {
    static std::atomic<bool> interrupted{false};
    velmora::PrepareConsole(interrupted);
    std::vector<std::string> arguments = velmora::CommandLineArguments(argc, argv);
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
