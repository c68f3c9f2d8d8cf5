/*
 * Wraps Windows file calls behind the platform interface. Paths travel as UTF-8 text and become
 * wide names for the _w* and *W calls, while FileHandle owns a C runtime descriptor and closes it
 * when destroyed. Opening for reading sorts the target into folder, regular file or other before
 * handing out a handle. Failures come back as errno-style SystemError numbers, or as Windows error
 * codes in a std::error_code for moves and copies. Flushing and the write probe open a Windows
 * handle of their own and close it before returning; the lock's descriptor stays in the FileHandle
 * it returns.
 */
#include "platform/system_files.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <string>
#include <utility>

namespace velmora {
namespace {

// Each byte becomes the code unit of the same value, which fits ASCII text such as a mode string
// like "rb".
std::wstring Wide(const char* text) {
    std::wstring wide;
    for (; *text != '\0'; ++text) wide.push_back(static_cast<unsigned char>(*text));
    return wide;
}

}  // namespace

// Windows names files in UTF-16; the path converts to and from UTF-8 itself.
std::string PathText(const std::filesystem::path& path) {
    // u8string holds char8_t; copying it unit by unit gives the same UTF-8 bytes in a plain
    // std::string.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Seen as char8_t, the bytes are decoded by path as UTF-8 rather than in the ANSI code page.
std::filesystem::path PathFromText(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The moved-from handle is left at -1, so its destructor closes nothing.
FileHandle::FileHandle(FileHandle&& other) noexcept : descriptor_(other.Release()) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    // The self check keeps a self-move from closing the descriptor it would then keep.
    if (this != &other) {
        if (descriptor_ >= 0) _close(descriptor_);
        descriptor_ = other.Release();
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (descriptor_ >= 0) _close(descriptor_);
}

// Hands the descriptor over without closing it; -1 marks a handle that owns none.
int FileHandle::Release() { return std::exchange(descriptor_, -1); }

Result<std::size_t, SystemError> FileHandle::Read(char* buffer, std::size_t size) {
    // _read takes an unsigned count and returns an int, so one call asks for at most 2^30 bytes
    // and a larger buffer gets a short count.
    const unsigned chunk = size > 0x40000000 ? 0x40000000u : static_cast<unsigned>(size);
    const int got = _read(descriptor_, buffer, chunk);
    if (got < 0) return SystemError{errno};
    return static_cast<std::size_t>(got);
}

Result<std::size_t, SystemError> FileHandle::ReadAt(char* buffer, std::size_t size,
                                                    std::uint64_t offset) {
    OVERLAPPED at{};
    // The 64-bit offset is split over two 32-bit halves: offset 0x100000010 gives Offset 0x10 and
    // OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_));
    DWORD got = 0;
    const DWORD wanted = size > 0x40000000 ? 0x40000000u : static_cast<DWORD>(size);
    // ReadFile with an offset moves the position too: put it back where it was.
    const __int64 position = _lseeki64(descriptor_, 0, SEEK_CUR);
    const BOOL read = ReadFile(file, buffer, wanted, &got, &at);
    // The error is read before the seek below, which could overwrite GetLastError.
    const DWORD readError = read ? ERROR_SUCCESS : GetLastError();
    _lseeki64(descriptor_, position, SEEK_SET);
    if (!read) {
        // A read at or past the end gives zero bytes, as _read does at end of file; any other
        // failure becomes EIO.
        if (readError == ERROR_HANDLE_EOF) return std::size_t{0};
        return SystemError{EIO};
    }
    return static_cast<std::size_t>(got);
}

// Windows has no FIFOs to wait on; a folder cannot be opened as a file at all.
FileOpening OpenFileForReading(const std::filesystem::path& path) {
    FileOpening opening;
    std::error_code statusError;
    // A folder is told apart before the open; a status error counts as not a folder and leaves the
    // open to report it.
    if (std::filesystem::is_directory(path, statusError)) {
        opening.kind = FileKind::Folder;
        opening.error = SystemError{EISDIR};
        return opening;
    }
    // _O_BINARY stops newline translation, _O_NOINHERIT keeps the descriptor from child processes,
    // and _SH_DENYNO lets others keep the file open.
    FileHandle file(_wsopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO));
    if (!file.IsOpen()) {
        opening.error = SystemError{errno};
        return opening;
    }
    struct _stat64 info {};
    // Anything but a regular file, such as a device, is reported as Other.
    if (_fstat64(file.Descriptor(), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        opening.error = SystemError{errno};
        opening.kind = FileKind::Other;
        return opening;
    }
    opening.kind = FileKind::Regular;
    opening.size = static_cast<std::uint64_t>(info.st_size);
    opening.file = std::move(file);
    return opening;
}

std::FILE* OpenStream(const std::filesystem::path& path, const char* mode) {
    return _wfopen(path.c_str(), Wide(mode).c_str());
}

std::FILE* CreateNewFile(const std::filesystem::path& path) {
    // _O_EXCL makes the create fail with EEXIST when the name is taken, so no existing file is
    // opened.
    const int fd = _wsopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                           _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    // No FILE owns the descriptor yet, so it is closed here when the stream cannot be made.
    if (file == nullptr) _close(fd);
    return file;
}

// The C library's rename refuses to replace a file on Windows.
void MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::error_code& error) {
    error.clear();
    // MOVEFILE_WRITE_THROUGH returns only once the move has reached the disk.
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error.assign(static_cast<int>(GetLastError()), std::system_category());
    }
}

// libstdc++'s copy_file does not overwrite on Windows, whatever its options say.
void CopyFileOver(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::error_code& error) {
    error.clear();
    // FALSE as the last argument lets CopyFileW overwrite an existing target.
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) {
        error.assign(static_cast<int>(GetLastError()), std::system_category());
    }
}

// Windows writes a folder's entries itself; only files are flushed.
Result<void, SystemError> SyncToDisk(const std::filesystem::path& path, bool folder) {
    if (folder) return {};
    // Flushing needs write access; the wide sharing lets this open succeed while other handles
    // hold the file.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return SystemError{EACCES};
    const bool flushed = FlushFileBuffers(file) != 0;
    CloseHandle(file);
    if (!flushed) return SystemError{EIO};
    return {};
}

// Access rights on Windows live in ACLs that _waccess does not read: try to make a file.
bool IsWritableFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return false;
    // The process id in the name keeps two processes probing one folder apart.
    const std::filesystem::path probe =
        folder / (L".velmora-write-test-" + std::to_wstring(GetCurrentProcessId()));
    // CREATE_NEW never touches an existing file, and FILE_FLAG_DELETE_ON_CLOSE removes the probe
    // when the handle closes.
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

Result<FileHandle, SystemError> LockFileExclusively(const std::filesystem::path& lockFile) {
    // The lock file is created when missing and never deleted here; the lock lasts while the
    // returned FileHandle keeps it open.
    FileHandle file(_wsopen(lockFile.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                            _SH_DENYNO, _S_IREAD | _S_IWRITE));
    if (!file.IsOpen()) return SystemError{errno};
    OVERLAPPED whole{};
    // With a zero offset and MAXDWORD in both length halves, the range covers the whole file at
    // any size; FAIL_IMMEDIATELY turns a held lock into an error instead of a wait.
    if (!LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(file.Descriptor())),
                    LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                    &whole)) {
        // A lock violation means another holder and becomes EWOULDBLOCK; every other failure
        // becomes EACCES.
        return SystemError{GetLastError() == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : EACCES};
    }
    return file;
}

}  // namespace velmora
