/*
 * Tests ProfileFile, an INI reader and writer. Load parses a file into sections and keys, and
 * Value looks them up without regard to case, where the first matching section and key win.
 * SetValue changes the parsed text in memory, and Save writes it back with CR LF lines, keeping
 * each line's own spelling and order. A missing file loads empty, while an unreadable path sets
 * ReadFailed. Save replaces the target only after a successful write: it keeps symlinks and file
 * modes, creates no folders and leaves no temp file behind.
 */
#include "engine/profile_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_files.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Every call overwrites the same vlm.ini in dir, so the table cases do not leak into one another.
ProfileFile LoadText(const TempDir& dir, std::string_view text) {
    WriteBytes(dir / "vlm.ini", text);
    return ProfileFile::Load(dir / "vlm.ini");
}

TEST(ProfileFile, ReadsAsTheProfileFunctionsDo) {
    TempDir dir;
    const std::string longAddress = "https://example.jp/" + std::string(300, 'a');
    // The empty section name "" addresses keys above the first section line. Only the first
    // section of a given name is searched, so a key that appears only in a later duplicate reads
    // as absent. Likewise "Wait" with no equals sign is the first Wait and hides the later
    // "Wait=5".
    const struct {
        const char* name;
        std::string text;
        const char* section;
        const char* key;
        std::optional<std::string> value;
    } cases[] = {
        {"names in another case", "[config]\nwait=5\nSETHEADER=0\n", "Config", "Wait", "5"},
        {"and in the reader's", "[config]\nwait=5\nSETHEADER=0\n", "CONFIG", "setheader", "0"},
        {"CR LF lines", "[Config]\r\nWait=5\r\n", "Config", "Wait", "5"},
        {"UTF-8 BOM", "\xEF\xBB\xBF[Config]\nWait=5\n", "Config", "Wait", "5"},
        {"spaces around the equals sign", "[Config]\n  Wait \t=  5 \t\n", "Config", "Wait", "5"},
        {"empty value", "[Config]\nWait=\n", "Config", "Wait", ""},
        {"first key wins", "[Config]\nWait=2\nWAIT=3\n", "Config", "Wait", "2"},
        {"first section wins", "[Config]\nWait=2\n[Other]\nx=1\n[CONFIG]\nWait=3\n", "Config",
         "Wait", "2"},
        {"a later section of the name is not looked in", "[Config]\nWait=2\n[config]\nCount=4\n",
         "Config", "Count", std::nullopt},
        {"indented keys are keys", "[Config]\n  Wait=5\n  SetHeader=0\n", "Config", "SetHeader",
         "0"},
        {"a semicolon inside a value", "[Config]\nSiteUrl=http://a/ ;b\n", "Config", "SiteUrl",
         "http://a/ ;b"},
        {"a line without equals sign reads as absent", "[Config]\nWait\nWait=5\n", "Config", "Wait",
         std::nullopt},
        {"comment lines", "[Config]\n;Wait=8\n#Wait=9\nWait=5\n", "Config", "Wait", "5"},
        {"colon as inih reads it", "[Config]\nWait: 5\n", "Config", "Wait", "5"},
        {"double quotes dropped", "[Config]\nWait=\" 5 \"\n", "Config", "Wait", " 5 "},
        {"single quotes dropped", "[Config]\nWait='5'\n", "Config", "Wait", "5"},
        {"a quote not closed stays", "[Config]\nWait=\"5\n", "Config", "Wait", "\"5"},
        {"a lone quote stays", "[Config]\nWait=\"\n", "Config", "Wait", "\""},
        {"keys above the first section", "Wait=7\n[Config]\nCount=1\n", "", "Wait", "7"},
        {"and not in it", "Wait=7\n[Config]\nCount=1\n", "Config", "Wait", std::nullopt},
        {"another section's key", "[Other]\nWait=5\n", "Config", "Wait", std::nullopt},
        {"a line longer than inih's own limit", "[Config]\nSiteUrl=" + longAddress + "\nWait=4\n",
         "Config", "SiteUrl", longAddress},
        {"and the line after it", "[Config]\nSiteUrl=" + longAddress + "\nWait=4\n", "Config",
         "Wait", "4"},
        {"UTF-8 passes through", "[Config]\nName=ＡＢ\n", "Config", "Name", "ＡＢ"},
        {"so do other bytes", "[Config]\nName=\x83\x65\x83\x58\n", "Config", "name",
         "\x83\x65\x83\x58"},
    };
    // Quotes are dropped only when a matching pair encloses the value. A line over 300 characters
    // reads whole, and the line after it still parses. Bytes that are not UTF-8 pass through
    // unchanged.
    for (const auto& c : cases) {
        const ProfileFile file = LoadText(dir, c.text);
        // None of these quirks count as a read failure; ReadFailed is kept for paths that cannot
        // be read.
        EXPECT_FALSE(file.ReadFailed()) << c.name;
        EXPECT_EQ(file.Value(c.section, c.key), c.value) << c.name;
    }
}

TEST(ProfileFile, MissingFileIsEmptyAndUnreadableOneIsTold) {
    TempDir dir;
    const ProfileFile missing = ProfileFile::Load(dir / "vlm.ini");
    EXPECT_FALSE(missing.ReadFailed());
    EXPECT_EQ(missing.Value("Config", "Wait"), std::nullopt);

    // A missing folder is treated like a missing file: empty, not failed.
    const ProfileFile missingFolder = ProfileFile::Load(dir / "none" / "vlm.ini");
    EXPECT_FALSE(missingFolder.ReadFailed());

    // A directory exists at the path but cannot be read as a file, so ReadFailed turns true and no
    // value is found.
    std::filesystem::create_directory(dir / "folder.ini");
    const ProfileFile folder = ProfileFile::Load(dir / "folder.ini");
    EXPECT_TRUE(folder.ReadFailed());
    EXPECT_EQ(folder.Value("Config", "Wait"), std::nullopt);
}

TEST(ProfileFile, SavingUpdatesKeysInPlaceAndKeepsTheRest) {
    TempDir dir;
    // The input mixes LF and CR LF, starts with a comment line, has a key without a value and
    // repeats the section under another case.
    ProfileFile file = LoadText(dir,
                                "; kept by Windows, dropped here\n"
                                "[config]\r\n"
                                "wait = 5\r\n"
                                "Extra=1\n"
                                "NoValue\n"
                                "SETHEADER=1\n"
                                "[Other]\n"
                                "key=some value\n"
                                "[CONFIG]\n"
                                "Wait=7\n"
                                "[]\n"
                                "Odd=1\n");
    file.SetValue("Config", "Wait", "3");
    file.SetValue("Config", "SetHeader", "0");
    file.SetValue("Config", "Count", "4");
    file.SetValue("New", "Key", "x");
    ASSERT_TRUE(file.Save(dir / "vlm.ini"));
    // The leading comment is dropped and every line is rewritten with CR LF. "wait = 5" becomes
    // "wait=3", keeping the file's key spelling. Count is added at the end of the first config
    // section, before [Other], and the later [CONFIG] and [] blocks stay untouched. New is
    // appended last.
    EXPECT_EQ(ReadBytes(dir / "vlm.ini"),
              "[config]\r\n"
              "wait=3\r\n"
              "Extra=1\r\n"
              "NoValue\r\n"
              "SETHEADER=0\r\n"
              "Count=4\r\n"
              "[Other]\r\n"
              "key=some value\r\n"
              "[CONFIG]\r\n"
              "Wait=7\r\n"
              "[]\r\n"
              "Odd=1\r\n"
              "[New]\r\n"
              "Key=x\r\n");
}

TEST(ProfileFile, SettingAValueIsReadBackAsSaved) {
    TempDir dir;
    ProfileFile file = LoadText(dir, "[Config]\nWait\n");
    // The lookup ignores case, so the existing "Wait" line keeps its spelling and gains the value.
    file.SetValue("config", "WAIT", "2");  // the line without a value gets one
    file.SetValue("", "Top", "1");         // goes above every section line, or it would move
    file.SetValue("Config", "SiteUrl", "http://a/\r\n[Config]\r\nWait=9");
    EXPECT_EQ(file.Value("Config", "SiteUrl"), "http://a/");
    ASSERT_TRUE(file.Save(dir / "vlm.ini"));
    EXPECT_EQ(ReadBytes(dir / "vlm.ini"), "Top=1\r\n[Config]\r\nWait=2\r\nSiteUrl=http://a/\r\n");
    const ProfileFile reread = ProfileFile::Load(dir / "vlm.ini");
    EXPECT_EQ(reread.Value("", "Top"), "1");
    EXPECT_EQ(reread.Value("Config", "Wait"), "2");
}

TEST(ProfileFile, FailedSaveLeavesNothingBehind) {
    TempDir dir;
    ProfileFile file;
    file.SetValue("Config", "Wait", "3");

    // Save creates no parent folder, and a failed save leaves no folder behind.
    EXPECT_FALSE(file.Save(dir / "missing" / "vlm.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

    // The new file is written, then cannot take the place of a folder.
    std::filesystem::create_directory(dir / "folder.ini");
    EXPECT_FALSE(file.Save(dir / "folder.ini"));
    std::size_t entries = 0;
    // After the replace fails, folder.ini is the only entry left, so the temp file written first
    // has been removed.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().filename(), "folder.ini");
        ++entries;
    }
    EXPECT_EQ(entries, 1u);

    // A file the user made read-only stays as it is, as on Windows.
    WriteBytes(dir / "vlm.ini", "[Config]\nWait=5\n");
    std::filesystem::permissions(dir / "vlm.ini", std::filesystem::perms::owner_read);
    // The write-protected file blocks the save even though the folder is writable, so its bytes
    // stay exactly as they were.
    EXPECT_FALSE(file.Save(dir / "vlm.ini"));
    EXPECT_EQ(ReadBytes(dir / "vlm.ini"), "[Config]\nWait=5\n");
}

TEST(ProfileFile, SavingKeepsTheFilesModeAndLink) {
    namespace fs = std::filesystem;
    TempDir dir;
    fs::create_directory(dir / "dotfiles");
    WriteBytes(dir / "dotfiles" / "vlm.ini", "[Config]\nWait=5\n");
    fs::permissions(dir / "dotfiles" / "vlm.ini", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(dir / "dotfiles" / "vlm.ini", dir / "vlm.ini");

    ProfileFile file = ProfileFile::Load(dir / "vlm.ini");
    file.SetValue("Config", "Wait", "3");
    // The save goes through the link: the link survives, the target in dotfiles gets the new CR LF
    // text and keeps its mode, and a single entry in dotfiles shows that no temp file is left.
    ASSERT_TRUE(file.Save(dir / "vlm.ini"));
    EXPECT_TRUE(fs::is_symlink(dir / "vlm.ini"));
    EXPECT_EQ(ReadBytes(dir / "dotfiles" / "vlm.ini"), "[Config]\r\nWait=3\r\n");
    EXPECT_EQ(fs::status(dir / "dotfiles" / "vlm.ini").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "dotfiles"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace velmora
