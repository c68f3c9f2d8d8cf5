/*
 * Sets up the console with a static stop source, picks the verb from the arguments, and runs it
 * with the remaining arguments, the stop token and the full usage text.
 */
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "platform/console.h"

int main(int argc, char** argv) {
    static std::stop_source interrupt;
    velmora::PrepareConsole(interrupt);
    std::vector<std::string> arguments = velmora::CommandLineArguments(argc, argv);
    const velmora::cli::CommandLine commandLine(velmora::ProcessEnvironment);
    const velmora::cli::Verb& verb = commandLine.Pick(arguments);
    const std::string usage = commandLine.UsageText();
    return verb.Execute(std::move(arguments), {interrupt.get_token(), usage});
}
