#pragma once

#include <filesystem>
#include <string_view>

namespace velmora {

/**
 * A run's own file for site pages, in the data folder. Created exclusively under a fresh name,
 * so two runs on one folder never read each other's pages; removed when it goes.
 */
class WorkFile {
  public:
    WorkFile() = default;
    ~WorkFile() { Remove(); }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    /** Creates a new empty file in `folder`; false when the folder cannot take one. */
    bool Create(const std::filesystem::path& folder);
    void Remove();
    /** Empty until created. */
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

/** True for the name of a work file: "tmp.dat" or "tmp-<hex>.dat", in any letter case. */
bool IsWorkFileName(std::string_view fileName);

}  // namespace velmora
