#include "engine/data_folder.h"

#include <string>

#include "worker/work_file.h"

namespace velmora {
namespace {

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

bool DataFolder::HoldsProgramFile(const std::filesystem::path& path) const {
    std::error_code error;
    for (const auto& own :
         {SettingsFile(), ReferenceDatabaseFile(), RegisterFile(), RegisterLockFile()}) {
        if (std::filesystem::equivalent(path, own, error)) return true;
    }
    // A file may not exist yet, or any more: its folder and name tell.
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (!std::filesystem::equivalent(folder, root_, error)) return false;
    const std::string name = LowerAscii(path.filename().string());
    return name == kSettingsFileName || name == kReferenceDatabaseName || name == kRegisterName ||
           name == kRegisterLockName || IsWorkFileName(name);
}

}  // namespace velmora
