#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "site-sim/site_simulator.h"

namespace velmora::site_sim {

struct CommandLine {
    SimulatorOptions options;  // everything but the corpus itself
    std::filesystem::path corpusPath;
    int lifetimeSeconds = 600;  // 0: until a signal or the end of stdin
    bool exitOnStdinEof = false;
    bool showHelp = false;
};

struct CommandLineResult {
    std::optional<CommandLine> commandLine;
    std::string error;  // set when `commandLine` is empty
};

CommandLineResult ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

/** The whole program: parse, load, serve until told to stop. Returns the exit code. */
int RunSiteSimulatorMain(const std::vector<std::string>& arguments);

}  // namespace velmora::site_sim
