/*
 * Per-test scratch folders that are deleted with everything in them, and a check for leftover work
 * files in a data folder.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "support/file_bytes.h"

namespace velmora::test {

/** A fresh folder for one test, removed with everything in it when the test ends. */
class TempDir {
  public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The name joins the test's suite and name, or uses velmora outside a test. Slashes from
        // parameterised names become underscores so the name stays one folder, and a random number
        // keeps repeated runs apart.
        std::string name = info != nullptr
                               ? std::string(info->test_suite_name()) + "." + info->name()
                               : std::string("velmora");
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("velmora-" + name + "-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        // Owner permissions are added back first, so a folder a test made read-only still gets
        // removed; errors are ignored.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

/** True when the data folder still holds a run's work file ("tmp.dat" or "tmp-*.dat"). */
inline bool HoldsWorkFile(const std::filesystem::path& dataDir) {
    std::error_code ignored;
    // A missing or unreadable folder iterates as empty, so the result is false.
    for (const auto& entry : std::filesystem::directory_iterator(dataDir, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("tmp") && name.ends_with(".dat")) return true;
    }
    return false;
}

}  // namespace velmora::test
