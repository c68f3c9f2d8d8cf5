#pragma once

#include <filesystem>

namespace velmora {

/**
 * The folder of the program's own files: the settings file, the reference database and the
 * runs' work files. Every name of it is here and nowhere else.
 */
class DataFolder {
  public:
    explicit DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path SettingsFile() const { return root_ / kSettingsFileName; }
    std::filesystem::path ReferenceDatabaseFile() const { return root_ / kReferenceDatabaseName; }
    /** The local register imported from the agency's download files. */
    std::filesystem::path RegisterFile() const { return root_ / kRegisterName; }
    /** Locked while an import runs, so that imports into this folder go one at a time. */
    std::filesystem::path RegisterLockFile() const { return root_ / kRegisterLockName; }
    bool Exists() const { return std::filesystem::is_directory(root_); }

    /** True when `path` is one of this folder's own files, under any spelling or link. */
    bool HoldsProgramFile(const std::filesystem::path& path) const;

    static constexpr const char* kSettingsFileName = "vlm.ini";
    static constexpr const char* kReferenceDatabaseName = "vlm_data.db";
    static constexpr const char* kRegisterName = "corporations.db";
    static constexpr const char* kRegisterLockName = "corporations.lock";

  private:
    std::filesystem::path root_;
};

}  // namespace velmora
