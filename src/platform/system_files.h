#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "common/result.h"

// The file operations whose form differs between operating systems, in one place: the rest of
// the core names files by std::filesystem::path and never by the system's own calls.
namespace velmora {

/** A path as UTF-8 text: for messages, for SQLite, for the settings file. */
std::string PathText(const std::filesystem::path& path);

/** A path from UTF-8 text (a command line, a settings value). */
std::filesystem::path PathFromText(std::string_view utf8);

enum class FileKind { Regular, Folder, Other, Unopened };

/**
 * An error number of the system's (errno's values, on Windows too), for the caller to name in its
 * own words: what a call at the system's edge fails with.
 */
struct SystemError {
    int number = 0;

    bool operator==(const SystemError&) const = default;
};

/**
 * An open file of the system's, closed when the handle goes; it moves and never copies. Reads
 * are retried when a signal interrupts them.
 */
class FileHandle {
  public:
    FileHandle() = default;
    explicit FileHandle(int descriptor) : descriptor_(descriptor) {}
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    bool IsOpen() const { return descriptor_ >= 0; }
    /** The C library's descriptor, still owned here: for a library to take it over. */
    int Descriptor() const { return descriptor_; }
    /** Gives the descriptor up to a library that has taken it over and closes it itself. */
    int Release();

    /** Bytes read into `buffer`, 0 at the end. */
    Result<std::size_t, SystemError> Read(char* buffer, std::size_t size);
    /** As Read, from `offset`, without moving the file's position. */
    Result<std::size_t, SystemError> ReadAt(char* buffer, std::size_t size, std::uint64_t offset);

  private:
    int descriptor_ = -1;
};

/** What opening a file for reading gave. */
struct FileOpening {
    /** Open for a regular file only. */
    FileHandle file;
    /** A folder or another kind of file is not kept open; Unopened when the open failed. */
    FileKind kind = FileKind::Unopened;
    /** For Unopened: why. */
    SystemError error;
    /** For a regular file: its size in bytes. */
    std::uint64_t size = 0;
};

/** Opens `path` for reading without waiting on a FIFO. */
FileOpening OpenFileForReading(const std::filesystem::path& path);

/** std::fopen for any file name the system allows, Japanese ones included. */
std::FILE* OpenStream(const std::filesystem::path& path, const char* mode);

/**
 * A new file opened for binary writing; nullptr with errno EEXIST when something is already
 * there under that name, so nothing of another program's is ever written into.
 */
std::FILE* CreateNewFile(const std::filesystem::path& path);

/**
 * Puts `from` in the place of `to` in one step, replacing a file that is there, so a crash
 * leaves one or the other whole.
 */
void MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::error_code& error);

/** Copies `from` to `to`, replacing a file that is there. */
void CopyFileOver(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::error_code& error);

/** Makes a written file, or a folder's entries, durable. */
Result<void, SystemError> SyncToDisk(const std::filesystem::path& path, bool folder);

/** Whether this user may make files in `folder`. */
bool IsWritableFolder(const std::filesystem::path& folder);

/** Whether `stream` is a terminal (progress bars are drawn only there). */
bool IsTerminal(std::FILE* stream);

/**
 * Takes the lock on `lockFile` (made when missing) for as long as the returned file is open. The
 * error is EWOULDBLOCK when another process holds it.
 */
Result<FileHandle, SystemError> LockFileExclusively(const std::filesystem::path& lockFile);

}  // namespace velmora
