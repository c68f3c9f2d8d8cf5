#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "engine/data_folder.h"

namespace velmora::cli {

/** A message of the shared table on stderr, its CR LF line breaks as a terminal's LF. */
void PrintMessage(const std::string& message);

/** A refused command line: the reason and where help is, on stderr. */
void PrintUsageError(const std::string& error);
/** "velmora-cli 1.2.3" on stdout. */
void PrintVersion();
/** The usage, on stdout, as --help asks. */
void PrintUsage(std::string_view usage);

/**
 * What every command checks first: the text conversions work and the data folder (`dataDir`, or
 * the program's own places when empty) exists. The folder, or the exit status to end with, the
 * reason already printed.
 */
std::variant<DataFolder, int> PrepareDataFolder(const std::filesystem::path& dataDir);

}  // namespace velmora::cli
