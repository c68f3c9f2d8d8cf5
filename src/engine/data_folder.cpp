/*
 * Works out where the program's files live, makes the user's folders and tells whether a path
 * names one of those files. LocateDataFolder picks the layout once, from the program folder and an
 * environment lookup. The DataFolder it returns then answers every file path. HoldsProgramFile
 * compares a path first by file identity, then by folder identity and lower-cased name for files
 * that are not on disk.
 */
#include "engine/data_folder.h"

#include <cstdlib>
#include <string>

#include "platform/system_files.h"
#include "site/work_file.h"

namespace velmora {
namespace {

// Only A to Z change, and other bytes pass through as they are, so "VLM.INI" compares equal to
// kSettingsFileName.
std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// $name/velmora when $name is an absolute path, else ~/fallback/velmora.
std::filesystem::path UserFolder(const EnvironmentLookup& environment, const char* name,
                                 const char* fallback) {
    const std::filesystem::path set = environment(name);
    // Example: XDG_CONFIG_HOME=/x gives /x/velmora, while an unset or relative value falls back to
    // $HOME/.config/velmora.
    if (set.is_absolute()) return set / "velmora";
    return std::filesystem::path(environment("HOME")) / fallback / "velmora";
}

}  // namespace

bool DataFolder::Exists() const {
    std::error_code error;
    return std::filesystem::is_directory(places_.settings, error) &&
           std::filesystem::is_directory(places_.data, error) &&
           std::filesystem::is_directory(places_.work, error);
}

bool DataFolder::HoldsProgramFile(const std::filesystem::path& path) const {
    std::error_code error;
    for (const auto& own : {SettingsFile(), ReferenceDatabaseFile(), RegisterFile(),
                            RegisterLockFile(), InvoiceFile(), InvoiceLockFile()}) {
        // equivalent returns false when it reports an error, as for a path that is not there, so a
        // missing file falls through to the name check.
        if (std::filesystem::equivalent(path, own, error)) return true;
    }
    // A file may not exist yet, or any more: its folder and name tell.
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const std::string name = LowerAscii(PathText(path.filename()));
    const auto in = [&](const std::filesystem::path& place) {
        return std::filesystem::equivalent(folder, place, error);
    };
    return (in(places_.settings) && name == kSettingsFileName) ||
           (in(places_.reference) && name == kReferenceDatabaseName) ||
           (in(places_.data) && (name == kRegisterName || name == kRegisterLockName ||
                                 name == kInvoiceDataName || name == kInvoiceLockName)) ||
           (in(places_.work) && IsWorkFileName(name));
}

std::string ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

DataFolder LocateDataFolder(const std::filesystem::path& programFolder,
                            const EnvironmentLookup& environment) {
    // A db/ folder the program can write to wins, and all four places become that one folder.
    if (IsWritableFolder(programFolder / "db")) return DataFolder(programFolder / "db");
    return DataFolder(DataFolder::Places{
        UserFolder(environment, "XDG_CONFIG_HOME", ".config"),
        programFolder.parent_path() / "share" / "velmora",
        UserFolder(environment, "XDG_DATA_HOME", ".local/share"),
        UserFolder(environment, "XDG_CACHE_HOME", ".cache"),
    });
}

bool CreateUserFolders(const DataFolder& folder) {
    std::error_code error;
    for (const auto* place :
         {&folder.Where().settings, &folder.Where().data, &folder.Where().work}) {
        std::filesystem::create_directories(*place, error);
        // Stops at the first folder that cannot be made, and the folders made before it stay.
        if (error) return false;
    }
    return true;
}

}  // namespace velmora
