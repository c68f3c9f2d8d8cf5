#include "platform/system_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmora {

// Paths are bytes here, and the rest of the system handles them as UTF-8.
std::string PathText(const std::filesystem::path& path) { return path.string(); }

std::filesystem::path PathFromText(std::string_view utf8) { return std::string(utf8); }

int OpenFileForReading(const std::filesystem::path& path, FileKind& kind, int& error,
                       std::uint64_t* size) {
    kind = FileKind::Unopened;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before it could be refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = errno;
        kind = S_ISDIR(info.st_mode) ? FileKind::Folder : FileKind::Other;
        ::close(fd);
        return -1;
    }
    kind = FileKind::Regular;
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (size != nullptr) *size = static_cast<std::uint64_t>(info.st_size);
    return fd;
}

std::int64_t ReadFromFile(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0 || errno != EINTR) return got;
    }
}

std::int64_t ReadFromFileAt(int fd, char* buffer, std::size_t size, std::uint64_t offset) {
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR) return got;
    }
}

void CloseFile(int fd) { ::close(fd); }

std::FILE* OpenStream(const std::filesystem::path& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

std::FILE* CreateNewFile(const std::filesystem::path& path) {
    // "x": fails rather than write into a file that is already there.
    return std::fopen(path.c_str(), "wbx");
}

void MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::error_code& error) {
    std::filesystem::rename(from, to, error);
}

void CopyFileOver(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::error_code& error) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
}

int SyncToDisk(const std::filesystem::path& path, bool folder) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

bool IsWritableFolder(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK) == 0;
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

int LockFileExclusively(const std::filesystem::path& lockFile, int& error) {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace velmora
