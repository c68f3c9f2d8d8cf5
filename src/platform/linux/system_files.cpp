/*
 * Linux form of the platform file layer, over POSIX descriptors and the C library. FileHandle owns
 * one descriptor, -1 when empty, and closes it when destroyed or assigned over; Release hands it
 * on without closing it. Reads retry when a signal interrupts them. OpenFileForReading opens
 * without blocking, keeps only regular files, then makes the descriptor block again. Paths and
 * their UTF-8 text pass through unchanged.
 */
#include "platform/system_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace velmora {

// Paths are bytes here, and the rest of the system handles them as UTF-8.
std::string PathText(const std::filesystem::path& path) { return path.string(); }

std::filesystem::path PathFromText(std::string_view utf8) { return std::string(utf8); }

FileHandle::FileHandle(FileHandle&& other) noexcept : descriptor_(other.Release()) {}

// The self check keeps a move into itself from closing the very descriptor it would then take
// back.
FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = other.Release();
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

// Leaves -1 behind, so this handle's destructor closes nothing.
int FileHandle::Release() { return std::exchange(descriptor_, -1); }

Result<std::size_t, SystemError> FileHandle::Read(char* buffer, std::size_t size) {
    for (;;) {
        // A signal that arrives before any byte gives EINTR. The loop tries again instead of
        // reporting it as an error.
        const ssize_t got = ::read(descriptor_, buffer, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return SystemError{errno};
    }
}

Result<std::size_t, SystemError> FileHandle::ReadAt(char* buffer, std::size_t size,
                                                    std::uint64_t offset) {
    for (;;) {
        // pread takes its own offset and leaves the descriptor's position alone, so ReadAt and
        // Read can be mixed on one handle.
        const ssize_t got = ::pread(descriptor_, buffer, size, static_cast<off_t>(offset));
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return SystemError{errno};
    }
}

FileOpening OpenFileForReading(const std::filesystem::path& path) {
    FileOpening opening;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before it could be refused.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.IsOpen()) {
        opening.error = SystemError{errno};
        return opening;
    }
    struct stat info {};
    // Anything but a regular file is refused and closed when `file` goes out of scope. If fstat
    // itself fails, `info` stays zeroed, so the kind is Other.
    if (fstat(file.Descriptor(), &info) != 0 || !S_ISREG(info.st_mode)) {
        opening.error = SystemError{errno};
        opening.kind = S_ISDIR(info.st_mode) ? FileKind::Folder : FileKind::Other;
        return opening;
    }
    opening.kind = FileKind::Regular;
    const int flags = fcntl(file.Descriptor(), F_GETFL);
    // O_NONBLOCK was needed only for the open; clearing it makes later reads block as usual. If
    // F_GETFL fails, the flags stay as they are.
    if (flags >= 0) fcntl(file.Descriptor(), F_SETFL, flags & ~O_NONBLOCK);
    // Only a read-ahead hint. Its result is ignored, because reads work without it.
    posix_fadvise(file.Descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
    opening.size = static_cast<std::uint64_t>(info.st_size);
    opening.file = std::move(file);
    return opening;
}

std::FILE* OpenStream(const std::filesystem::path& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

std::FILE* CreateNewFile(const std::filesystem::path& path) {
    // "x": fails rather than write into a file that is already there.
    return std::fopen(path.c_str(), "wbx");
}

void MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::error_code& error) {
    // rename replaces `to` in one step when both paths are on the same file system, and reports an
    // error through `error` rather than throwing.
    std::filesystem::rename(from, to, error);
}

void CopyFileOver(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::error_code& error) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
}

Result<void, SystemError> SyncToDisk(const std::filesystem::path& path, bool folder) {
    // A read-only descriptor is enough for fsync. On a folder, fsync makes its new and renamed
    // entries durable.
    const FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0)));
    if (!file.IsOpen()) return SystemError{errno};
    if (::fsync(file.Descriptor()) != 0) return SystemError{errno};
    return {};
}

bool IsWritableFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // The error_code form of is_directory gives false instead of throwing. access then checks
    // write permission for the real user.
    return std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK) == 0;
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

Result<FileHandle, SystemError> LockFileExclusively(const std::filesystem::path& lockFile) {
    // The lock belongs to this open descriptor: it ends when the returned handle closes. The file
    // itself stays behind.
    FileHandle file(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!file.IsOpen()) return SystemError{errno};
    // LOCK_NB returns at once with EWOULDBLOCK instead of waiting while another process holds the
    // lock.
    if (::flock(file.Descriptor(), LOCK_EX | LOCK_NB) != 0) return SystemError{errno};
    return file;
}

}  // namespace velmora
