/*
 * Tests how DataFolder names the program's files and recognises them, and how LocateDataFolder
 * picks a layout from the program's folder and an injected environment lookup. A "db" folder
 * beside the program that can be written makes a portable layout, with everything under it.
 * Otherwise the layout is installed: the reference database comes from the share folder beside
 * bin, and the settings, data and cache places come from XDG variables or HOME. HoldsProgramFile
 * is checked against other spellings of a path, symlinks, case differences and files of the same
 * name in other folders.
 */
#include "engine/data_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>

#include "support/test_files.h"

namespace velmora {
namespace {

using test::TempDir;

// Only a root is given and "/data/db" is never created, so each name is just joined under the root
// with no access to the disk.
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
    // alias.csv carries a user-file name but points at the reference database, so ownership must
    // be judged on the resolved target, not on the name.
    std::filesystem::create_symlink(folder.ReferenceDatabaseFile(), dir / "alias.csv");
    // VLM.INI and Corporations.db count despite their case, and VLM.INI counts without existing.
    // tmp-0a1b2c3d.dat counts where tmp-notes.dat does not, so the part after "tmp-" decides. The
    // "." and ".." spellings resolve to the root.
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
        {folder.Root() / "invoices.db", true},
        {folder.Root() / "invoices.lock", true},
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

namespace velmora {
namespace {

// An environment of the given variables only.
EnvironmentLookup Environment(std::map<std::string, std::string> values) {
    // The map is moved into the lambda, so the lookup owns its values. Any name not in the map
    // gives an empty string.
    return [values = std::move(values)](const char* name) {
        const auto found = values.find(name);
        return found != values.end() ? found->second : std::string();
    };
}

// HOME and XDG_CONFIG_HOME are set but must be ignored, and HOME must not even be created once a
// db folder sits beside the program.
TEST(LocateDataFolder, PortableFolderBesideTheProgramHoldsEverything) {
    TempDir dir;
    std::filesystem::create_directories(dir / "velmora" / "db");
    const DataFolder folder = LocateDataFolder(
        dir / "velmora", Environment({{"HOME", (dir / "home").string()},
                                      {"XDG_CONFIG_HOME", (dir / "config").string()}}));
    EXPECT_EQ(folder.SettingsFile(), dir / "velmora" / "db" / "vlm.ini");
    EXPECT_EQ(folder.ReferenceDatabaseFile(), dir / "velmora" / "db" / "vlm_data.db");
    EXPECT_EQ(folder.RegisterFile(), dir / "velmora" / "db" / "corporations.db");
    EXPECT_EQ(folder.WorkFolder(), dir / "velmora" / "db");
    EXPECT_TRUE(folder.Exists());
    EXPECT_FALSE(std::filesystem::exists(dir / "home"));
}

// Each case reads the reference database from prefix/share/velmora whatever the environment. Only
// the three user places vary: XDG values when they are absolute, and HOME defaults otherwise.
TEST(LocateDataFolder, InstalledProgramUsesTheUsersPlacesAndItsOwnShare) {
    TempDir dir;
    const std::filesystem::path prefix = dir / "usr";
    std::filesystem::create_directories(prefix / "bin");
    const std::filesystem::path home = dir / "home";
    const struct {
        const char* name;
        std::map<std::string, std::string> environment;
        std::filesystem::path settings;
        std::filesystem::path data;
        std::filesystem::path work;
    } cases[] = {
        {"defaults under HOME",
         {{"HOME", home.string()}},
         home / ".config" / "velmora",
         home / ".local" / "share" / "velmora",
         home / ".cache" / "velmora"},
        {"XDG folders",
         {{"HOME", home.string()},
          {"XDG_CONFIG_HOME", (dir / "cfg").string()},
          {"XDG_DATA_HOME", (dir / "data").string()},
          {"XDG_CACHE_HOME", (dir / "cache").string()}},
         dir / "cfg" / "velmora",
         dir / "data" / "velmora",
         dir / "cache" / "velmora"},
        {"relative XDG values are ignored",
         {{"HOME", home.string()}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", "./data"}},
         home / ".config" / "velmora",
         home / ".local" / "share" / "velmora",
         home / ".cache" / "velmora"},
    };
    for (const auto& c : cases) {
        // prefix/bin has no db folder, which is what selects the installed layout here.
        const DataFolder folder = LocateDataFolder(prefix / "bin", Environment(c.environment));
        EXPECT_EQ(folder.SettingsFile(), c.settings / "vlm.ini") << c.name;
        EXPECT_EQ(folder.ReferenceDatabaseFile(), prefix / "share" / "velmora" / "vlm_data.db")
            << c.name;
        EXPECT_EQ(folder.RegisterFile(), c.data / "corporations.db") << c.name;
        EXPECT_EQ(folder.RegisterLockFile(), c.data / "corporations.lock") << c.name;
        EXPECT_EQ(folder.WorkFolder(), c.work) << c.name;
        // Before CreateUserFolders none of the three places exists, so Exists reports false.
        EXPECT_FALSE(folder.Exists()) << c.name;
        ASSERT_TRUE(CreateUserFolders(folder)) << c.name;
        EXPECT_TRUE(folder.Exists()) << c.name;
        // Each place knows its own files, and only those.
        EXPECT_TRUE(folder.HoldsProgramFile(c.settings / "vlm.ini")) << c.name;
        EXPECT_TRUE(folder.HoldsProgramFile(c.data / "corporations.db")) << c.name;
        // Temp files belong to the work (cache) place, while vlm.ini there does not: ownership
        // depends on both the place and the name.
        EXPECT_TRUE(folder.HoldsProgramFile(c.work / "tmp-0a1b2c3d.dat")) << c.name;
        EXPECT_FALSE(folder.HoldsProgramFile(c.work / "vlm.ini")) << c.name;
        EXPECT_FALSE(folder.HoldsProgramFile(c.settings / "out.csv")) << c.name;
        // Cases one and three resolve to the same HOME paths, so each case removes its places to
        // start again with Exists false.
        for (const auto& place : {c.settings, c.data, c.work}) std::filesystem::remove_all(place);
    }
}

TEST(LocateDataFolder, FolderNamedDbThatCannotBeWrittenMeansInstalled) {
    // Root ignores permission bits, so the folder would stay writable and the case would prove
    // nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes any folder";
    TempDir dir;
    std::filesystem::create_directories(dir / "bin" / "db");
    // The folder is still named db, but without owner write the program must fall back to the
    // installed layout under HOME.
    std::filesystem::permissions(dir / "bin" / "db", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    const DataFolder folder =
        LocateDataFolder(dir / "bin", Environment({{"HOME", (dir / "home").string()}}));
    EXPECT_EQ(folder.SettingsFile(), dir / "home" / ".config" / "velmora" / "vlm.ini");
    // Puts back the write bit removed above.
    std::filesystem::permissions(dir / "bin" / "db", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

}  // namespace
}  // namespace velmora
