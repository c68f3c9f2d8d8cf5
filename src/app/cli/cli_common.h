#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "engine/data_folder.h"

namespace velmora::cli {

/** A message of the shared table on stderr, its CR LF line breaks as a terminal's LF. */
void PrintMessage(const std::string& message);

/**
 * What every command checks first: the text conversions work and the data folder (`dataDir`, or
 * db/ beside the program when empty) exists. The folder, or the exit status to end with, the
 * reason already printed.
 */
std::variant<DataFolder, int> PrepareDataFolder(const std::filesystem::path& dataDir);

}  // namespace velmora::cli
