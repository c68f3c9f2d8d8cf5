#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace velmora::cli {

/**
 * velmora-cli import: `arguments` are those after the word "import". Imports download files into
 * the data folder's register, or with --status prints what the register holds. `interrupted`
 * (Ctrl-C) stops the import and leaves the register as it was. Returns the exit status.
 */
int RunImport(const std::vector<std::string>& arguments, const std::atomic<bool>& interrupted);

}  // namespace velmora::cli
