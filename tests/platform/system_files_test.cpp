#include "platform/system_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/test_files.h"

namespace velmora {
namespace {

using test::TempDir;

TEST(SystemFiles, JapaneseNamesRoundTripThroughUtf8) {
    for (const char* name : {"一覧.csv", "ﾃｽﾄ 出力①.csv", "plain.csv", "株式会社/一覧.csv"}) {
        EXPECT_EQ(PathText(PathFromText(name)), name);
    }
}

TEST(SystemFiles, FilesWithJapaneseNamesAreMadeReadAndLocked) {
    TempDir dir;
    const std::filesystem::path file = dir.Path() / PathFromText("取引先一覧.csv");

    std::FILE* created = CreateNewFile(file);
    ASSERT_NE(created, nullptr);
    EXPECT_GE(std::fputs("abcdef", created), 0);
    std::fclose(created);
    EXPECT_EQ(CreateNewFile(file), nullptr) << "an existing file is never opened for writing";
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(PathText(file.filename()), "取引先一覧.csv");

    FileKind kind = FileKind::Unopened;
    int error = 0;
    std::uint64_t size = 0;
    const int fd = OpenFileForReading(file, kind, error, &size);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(kind, FileKind::Regular);
    EXPECT_EQ(size, 6u);
    char buffer[8] = {};
    EXPECT_EQ(ReadFromFileAt(fd, buffer, 3, 2), 3);
    EXPECT_EQ(std::string(buffer, 3), "cde");
    EXPECT_EQ(ReadFromFile(fd, buffer, sizeof buffer), 6) << "reading at an offset keeps the place";
    EXPECT_EQ(ReadFromFile(fd, buffer, sizeof buffer), 0);
    CloseFile(fd);

    std::FILE* stream = OpenStream(file, "rb");
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    EXPECT_EQ(SyncToDisk(file, false), 0);

    const std::filesystem::path lock = dir.Path() / PathFromText("登録.lock");
    const int held = LockFileExclusively(lock, error);
    ASSERT_GE(held, 0);
    EXPECT_EQ(LockFileExclusively(lock, error), -1);
    EXPECT_EQ(error, EWOULDBLOCK);
    CloseFile(held);
    const int again = LockFileExclusively(lock, error);
    EXPECT_GE(again, 0) << "the lock goes with its holder";
    CloseFile(again);
}

TEST(SystemFiles, FoldersAndMissingFilesAreToldApart) {
    TempDir dir;
    FileKind kind = FileKind::Regular;
    int error = 0;
    EXPECT_EQ(OpenFileForReading(dir.Path(), kind, error), -1);
    EXPECT_EQ(kind, FileKind::Folder);
    EXPECT_EQ(OpenFileForReading(dir / "missing.csv", kind, error), -1);
    EXPECT_EQ(kind, FileKind::Unopened);
    EXPECT_EQ(error, ENOENT);

    EXPECT_TRUE(IsWritableFolder(dir.Path()));
    EXPECT_FALSE(IsWritableFolder(dir / "missing"));
}

}  // namespace
}  // namespace velmora
