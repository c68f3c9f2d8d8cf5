/*
 * Exercises the platform file layer inside a temporary folder. It converts paths to and from UTF-8
 * text, creates files that must not exist yet, opens them for positioned and sequential reads,
 * syncs them and takes exclusive locks. The lock tests also check FileHandle ownership: a second
 * LockFileExclusively on the same path fails for as long as some handle holding the lock is open.
 */
#include "platform/system_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/test_files.h"

namespace velmora {
namespace {

using test::TempDir;

TEST(SystemFiles, JapaneseNamesRoundTripThroughUtf8) {
    // The names mix half-width kana, a circled digit and a folder separator, and each must come
    // back byte for byte after PathFromText and then PathText.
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
    // CreateNewFile returns null for a path that already exists and leaves EEXIST in errno, which
    // the next check reads before any other call can change it.
    EXPECT_EQ(CreateNewFile(file), nullptr) << "an existing file is never opened for writing";
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(PathText(file.filename()), "取引先一覧.csv");

    FileOpening opening = OpenFileForReading(file);
    ASSERT_TRUE(opening.file.IsOpen());
    EXPECT_EQ(opening.kind, FileKind::Regular);
    EXPECT_EQ(opening.size, 6u);
    char buffer[8] = {};
    // ReadAt copies three bytes from offset 2 of "abcdef", giving "cde".
    EXPECT_EQ(opening.file.ReadAt(buffer, 3, 2), std::size_t{3});
    EXPECT_EQ(std::string(buffer, 3), "cde");
    // The read position is still 0 after ReadAt, so Read gets all six bytes even though the buffer
    // holds eight.
    EXPECT_EQ(opening.file.Read(buffer, sizeof buffer), std::size_t{6})
        << "reading at an offset keeps the place";
    EXPECT_EQ(opening.file.Read(buffer, sizeof buffer), std::size_t{0});

    std::FILE* stream = OpenStream(file, "rb");
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    EXPECT_TRUE(SyncToDisk(file, false));
    // For a file that is not there, SyncToDisk gives no value.
    EXPECT_EQ(SyncToDisk(dir / "missing.csv", false).has_value(), false);

    const std::filesystem::path lock = dir.Path() / PathFromText("登録.lock");
    Result<FileHandle, SystemError> held = LockFileExclusively(lock);
    ASSERT_TRUE(held);
    // A second lock on the same path fails with EWOULDBLOCK even from this same process, as long
    // as the first handle is open.
    const Result<FileHandle, SystemError> refused = LockFileExclusively(lock);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().number, EWOULDBLOCK);
    // Replacing the held result destroys its handle, which frees the lock for the next call.
    held = Result<FileHandle, SystemError>(FileHandle());
    EXPECT_TRUE(LockFileExclusively(lock)) << "the lock goes with its holder";
}

// The lock shows whether a handle is still open, on every system.
TEST(SystemFiles, AHandleClosesOnceWhereverItHasMoved) {
    TempDir dir;
    const std::filesystem::path lock = dir / "import.lock";
    // True when a fresh lock attempt fails; a successful attempt's handle is dropped at once, so
    // asking never keeps the lock itself.
    const auto locked = [&] { return !LockFileExclusively(lock).has_value(); };

    Result<FileHandle, SystemError> taken = LockFileExclusively(lock);
    ASSERT_TRUE(taken);
    FileHandle moved(std::move(*taken));
    EXPECT_FALSE(taken->IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    taken = Result<FileHandle, SystemError>(FileHandle());  // the emptied handle closes nothing
    EXPECT_TRUE(locked());

    FileHandle other;
    other = std::move(moved);
    EXPECT_TRUE(locked());
    other = FileHandle();  // assigning over an open handle closes it
    EXPECT_FALSE(locked());

    {
        Result<FileHandle, SystemError> scoped = LockFileExclusively(lock);
        ASSERT_TRUE(scoped);
        EXPECT_TRUE(locked());
    }
    EXPECT_FALSE(locked()) << "the handle closes when it goes";

    Result<FileHandle, SystemError> given = LockFileExclusively(lock);
    ASSERT_TRUE(given);
    // Release hands back the descriptor and leaves the handle empty, so destroying that handle
    // closes nothing.
    const int descriptor = given->Release();
    EXPECT_FALSE(given->IsOpen());
    given = Result<FileHandle, SystemError>(FileHandle());
    EXPECT_TRUE(locked()) << "a released descriptor belongs to whoever took it";
    // The taker owns the descriptor from here and closes it when the test ends.
    FileHandle taker(descriptor);
}

TEST(SystemFiles, FoldersAndMissingFilesAreToldApart) {
    TempDir dir;
    // A folder opened for reading gives no open file but reports FileKind::Folder, unlike a
    // missing path, which reports Unopened with ENOENT.
    const FileOpening folder = OpenFileForReading(dir.Path());
    EXPECT_FALSE(folder.file.IsOpen());
    EXPECT_EQ(folder.kind, FileKind::Folder);
    const FileOpening missing = OpenFileForReading(dir / "missing.csv");
    EXPECT_FALSE(missing.file.IsOpen());
    EXPECT_EQ(missing.kind, FileKind::Unopened);
    EXPECT_EQ(missing.error.number, ENOENT);

    EXPECT_TRUE(IsWritableFolder(dir.Path()));
    EXPECT_FALSE(IsWritableFolder(dir / "missing"));
}

}  // namespace
}  // namespace velmora
