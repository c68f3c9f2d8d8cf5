#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// The file operations whose form differs between operating systems, in one place: the rest of
// the core names files by std::filesystem::path and never by the system's own calls.
namespace velmora {

/** A path as UTF-8 text: for messages, for SQLite, for the settings file. */
std::string PathText(const std::filesystem::path& path);

/** A path from UTF-8 text (a command line, a settings value). */
std::filesystem::path PathFromText(std::string_view utf8);

enum class FileKind { Regular, Folder, Other, Unopened };

/**
 * Opens `path` for reading without waiting on a FIFO. A regular file is left open and its
 * descriptor returned; otherwise -1, with `kind` telling a folder or another kind of file, or
 * Unopened with `error` the system's error number.
 */
int OpenFileForReading(const std::filesystem::path& path, FileKind& kind, int& error,
                       std::uint64_t* size = nullptr);

/** Bytes read into `buffer`, 0 at the end, -1 with errno set; retried when interrupted. */
std::int64_t ReadFromFile(int fd, char* buffer, std::size_t size);

/** As ReadFromFile, from `offset`, without moving the file's position. */
std::int64_t ReadFromFileAt(int fd, char* buffer, std::size_t size, std::uint64_t offset);

void CloseFile(int fd);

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

/** Makes a written file, or a folder's entries, durable: 0 or the system's error number. */
int SyncToDisk(const std::filesystem::path& path, bool folder);

/** Whether this user may make files in `folder`. */
bool IsWritableFolder(const std::filesystem::path& folder);

/** Whether `stream` is a terminal (progress bars are drawn only there). */
bool IsTerminal(std::FILE* stream);

/**
 * Takes the lock on `lockFile` (made when missing) for as long as the returned descriptor is
 * open. -1 with `error`: EWOULDBLOCK when another process holds it, another number otherwise.
 */
int LockFileExclusively(const std::filesystem::path& lockFile, int& error);

}  // namespace velmora
