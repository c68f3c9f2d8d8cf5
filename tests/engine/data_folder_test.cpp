#include "engine/data_folder.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace velmora {
namespace {

using test::TempDir;

TEST(DataFolder, NamesItsFiles) {
    const DataFolder folder("/data/db");
    EXPECT_EQ(folder.SettingsFile(), std::filesystem::path("/data/db/vlm.ini"));
    EXPECT_EQ(folder.ReferenceDatabaseFile(), std::filesystem::path("/data/db/vlm_data.db"));
    EXPECT_EQ(folder.RegisterFile(), std::filesystem::path("/data/db/corporations.db"));
    EXPECT_EQ(folder.RegisterLockFile(), std::filesystem::path("/data/db/corporations.lock"));
}

TEST(DataFolder, KnowsItsOwnFilesUnderAnySpelling) {
    TempDir dir;
    const DataFolder folder(dir / "db");
    std::filesystem::create_directory(folder.Root());
    test::WriteBytes(folder.ReferenceDatabaseFile(), "db");
    test::WriteBytes(dir / "list.csv", "a\r\n");
    std::filesystem::create_symlink(folder.ReferenceDatabaseFile(), dir / "alias.csv");
    const struct {
        std::filesystem::path path;
        bool own;
    } cases[] = {
        {folder.Root() / "vlm_data.db", true},
        {folder.Root() / "VLM.INI", true},  // not there yet: the name tells
        {folder.Root() / "tmp.dat", true},
        {folder.Root() / "tmp-0a1b2c3d.dat", true},
        {folder.Root() / "Corporations.db", true},
        {folder.Root() / "corporations.lock", true},
        {dir / "alias.csv", true},
        {folder.Root() / "." / "vlm.ini", true},
        {dir / "db" / ".." / "db" / "vlm_data.db", true},
        {dir / "list.csv", false},
        {folder.Root() / "out.csv", false},
        {dir / "vlm.ini", false},  // another folder's file of that name
        {folder.Root() / "tmp-notes.dat", false},
    };
    for (const auto& c : cases) EXPECT_EQ(folder.HoldsProgramFile(c.path), c.own) << c.path;
}

}  // namespace
}  // namespace velmora
