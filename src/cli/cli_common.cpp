/*
 * Helpers shared by the command-line verbs. Messages and usage errors go to standard error, while
 * version and usage text go to standard output. PrepareDataFolder turns the data folder option
 * into a DataFolder, or into the exit status the verb should return.
 */
#include "cli/cli_common.h"

#include <cstdio>

#include "cli/verb.h"
#include "platform/program_folder.h"
#include "platform/system_files.h"
#include "text/encoding.h"
#include "texts/run_messages.h"

namespace velmora::cli {

void PrintMessage(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

void PrintUsageError(const std::string& error) {
    // The whole usage would bury the one line that says what is wrong.
    std::fprintf(stderr, "velmora-cli: %s\nTry 'velmora-cli --help' for more information.\n",
                 error.c_str());
}

void PrintVersion() { std::printf("velmora-cli %s\n", VELMORA_VERSION); }

// Written as given, with no newline added, so the usage text must carry its own.
void PrintUsage(std::string_view usage) { std::fwrite(usage.data(), 1, usage.size(), stdout); }

std::variant<DataFolder, int> PrepareDataFolder(const std::filesystem::path& dataDir) {
    // Text conversions are checked first, before any folder is looked at; their failure is
    // reported as failed, not refused.
    if (const auto checked = CheckTextConversions(); !checked.has_value()) {
        PrintMessage(messages::FailureText(checked.error()));
        return kExitFailed;
    }
    // A folder named on the command line must already be a directory. It is never created, and a
    // missing one is refused.
    if (!dataDir.empty()) {
        if (!std::filesystem::is_directory(dataDir)) {
            PrintMessage(
                messages::FailureText({FailureCode::DataFolderMissing, PathText(dataDir)}));
            return kExitRefused;
        }
        return DataFolder(dataDir);
    }
    // Without the option, the folder is located from the program's folder and the process
    // environment.
    const DataFolder folder = LocateDataFolder(ProgramFolder(), ProcessEnvironment);
    // An installed program's user may not have its folders yet.
    if (!CreateUserFolders(folder) || !folder.Exists()) {
        PrintMessage(
            messages::FailureText({FailureCode::DataFolderMissing, PathText(folder.Root())}));
        return kExitRefused;
    }
    return folder;
}

}  // namespace velmora::cli
