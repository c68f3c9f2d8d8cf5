#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/system_files.h"

namespace velmora {

SingleInstanceGuard::SingleInstanceGuard(std::string name) : name_(std::move(name)) {}

SingleInstanceGuard::~SingleInstanceGuard() = default;

struct SingleInstanceGuard::Held {
    FileHandle lockFile;
};

namespace {

FileHandle OpenDirectory(const std::string& path, int extraFlags) {
    return FileHandle(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags));
}

// The session's runtime folder, else a folder of this user's own under the temporary folder. A
// folder that another user owns or may write to is refused: they could hold or swap the lock.
FileHandle OpenLockFolder() {
    const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeFolder && runtimeFolder[0] == '/') {
        FileHandle folder = OpenDirectory(runtimeFolder, 0);
        if (folder.IsOpen()) return folder;
    }
    const char* temporaryFolder = std::getenv("TMPDIR");
    const std::string base =
        temporaryFolder && temporaryFolder[0] == '/' ? temporaryFolder : "/tmp";
    const std::string privateFolder = base + "/velmora-" + std::to_string(getuid());
    if (mkdir(privateFolder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    FileHandle folder = OpenDirectory(privateFolder, O_NOFOLLOW);
    if (!folder.IsOpen()) return {};
    struct stat info {};
    if (fstat(folder.Descriptor(), &info) != 0 || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0) {
        return {};
    }
    return folder;
}

}  // namespace

bool SingleInstanceGuard::Acquire() {
    if (held_) return true;
    const FileHandle folder = OpenLockFolder();
    if (!folder.IsOpen()) return false;
    // Close-on-exec: a program started from the window (the output's viewer) must not inherit
    // the lock and keep it after this copy has ended.
    FileHandle lockFile(openat(folder.Descriptor(), name_.c_str(),
                               O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lockFile.IsOpen()) return false;
    // The file stays when the lock goes: removing it could let two later copies lock two files.
    if (flock(lockFile.Descriptor(), LOCK_EX | LOCK_NB) != 0) return false;
    held_ = std::make_unique<Held>();
    held_->lockFile = std::move(lockFile);
    return true;
}

}  // namespace velmora
