#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "platform/console.h"

int main(int argc, char** argv) {
    static std::atomic<bool> interrupted{false};
    velmora::PrepareConsole(interrupted);
    std::vector<std::string> arguments = velmora::CommandLineArguments(argc, argv);
    const velmora::cli::CommandLine commandLine(velmora::ProcessEnvironment);
    const velmora::cli::Verb& verb = commandLine.Pick(arguments);
    const std::string usage = commandLine.UsageText();
    return verb.Execute(std::move(arguments), {interrupted, usage});
}
