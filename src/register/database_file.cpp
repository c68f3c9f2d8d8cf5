/*
 * Handles the register store's SQLite file around an import: checking a file's integrity under a
 * stop that interrupts the check, building a new store in an exclusively created temporary file
 * beside the store, and moving that file over the store once flushed. TemporaryDatabase owns its
 * path and deletes the file when destroyed, unless ReplaceStore has already moved it into place.
 * ImportLock keeps an exclusive lock on a lock file for as long as it lives. Failures carry the
 * path and a reason joined by a newline, with codes taken from the caller's StoreFailureCodes.
 */
#include "register/database_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "common/sqlite_handle.h"
#include "register/register_statements.h"

namespace velmora::reg {
namespace {

// SQLite virtual machine steps between two looks at the stop while the file is checked.
constexpr int kStepsBetweenStopChecks = 1000;

std::string SystemText(int error) { return std::strerror(error); }

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    // A bare file name has no parent, so its folder is the current one, written ".".
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// Temporary files are named after their store, so a later import can find those of a killed one.
std::string TemporaryPrefix(const std::filesystem::path& storeFile) {
    // For a store named register.db the prefix is "register.db.import-", to which CreateBeside
    // appends 16 hex digits.
    return PathText(storeFile.filename()) + ".import-";
}

}  // namespace

Failure DatabaseReadFailure(const StoreFailureCodes& codes, const std::filesystem::path& path,
                            int sqliteError, const std::string& words) {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB (267) masks to
    // SQLITE_CORRUPT (11), so each corruption variant counts as damage and other errors as
    // unreadable.
    const int primary = sqliteError & 0xff;
    const bool damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    return {damaged ? codes.damaged : codes.unreadable, PathText(path) + "\n" + words};
}

Failure DatabaseWriteFailure(const StoreFailureCodes& codes, const std::filesystem::path& path,
                             const std::string& why) {
    return {codes.writeFailed, PathText(path) + "\n" + why};
}

Result<RegisterCheck> CheckDatabaseFile(const std::filesystem::path& path, std::stop_token stop,
                                        const StoreFailureCodes& codes) {
    std::error_code error;
    // Checked before opening, so a missing store is told apart from an unreadable one; a status
    // error also counts as missing.
    if (!std::filesystem::exists(path, error)) return Failure{codes.missing, PathText(path)};
    if (stop.stop_requested()) return RegisterCheck::Stopped;
    Connection connection;
    // Reads the connection's code and text when called, so it must run right after the failing
    // call.
    const auto readFailure = [&] {
        return DatabaseReadFailure(codes, path, connection.ErrorCode(), connection.ErrorText());
    };
    if (connection.Open(PathText(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) != SQLITE_OK) {
        return readFailure();
    }
    // About every 1000 virtual machine steps SQLite asks the handler; returning 1 once a stop is
    // requested interrupts the statement, which then fails with SQLITE_INTERRUPT. The handler
    // holds the address of the local token, valid while the connection lives in this function.
    sqlite3_progress_handler(
        connection.get(), kStepsBetweenStopChecks,
        [](void* token) { return static_cast<std::stop_token*>(token)->stop_requested() ? 1 : 0; },
        &stop);
    Statement check(connection.get(), register_statements::kQuickCheck);
    if (!check) return readFailure();
    std::string findings;
    for (;;) {
        const int step = check.Step();
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) {
            // An interruption by the progress handler is a stop, not a read failure.
            if (connection.ErrorCode() == SQLITE_INTERRUPT) return RegisterCheck::Stopped;
            return readFailure();
        }
        // A row of "ok" is no finding; any other row text is added on its own line after the path.
        if (std::string finding = check.Text(0); finding != "ok") findings += "\n" + finding;
    }
    if (!findings.empty()) return Failure{codes.damaged, PathText(path) + findings};
    return RegisterCheck::Sound;
}

Result<RegisterCheck> CheckBuiltStore(const std::filesystem::path& built,
                                      const std::filesystem::path& storeFile, std::stop_token stop,
                                      const StoreFailureCodes& codes, FailureCode damaged) {
    // Sound and Stopped pass straight through.
    const Result<RegisterCheck> checked = CheckDatabaseFile(built, std::move(stop), codes);
    if (checked) return checked;
    // The detail is the checked path, a newline and the reason; only the reason is kept and
    // restated against the store file. A damaged build gets the caller's damaged code, any other
    // failure a write failure.
    const std::string& detail = checked.error().detail;
    const std::size_t found = detail.find('\n');
    const std::string why = found == std::string::npos ? std::string() : detail.substr(found + 1);
    if (checked.error().code != codes.damaged) return DatabaseWriteFailure(codes, storeFile, why);
    return Failure{damaged, PathText(storeFile) + "\n" + why};
}

bool ReadMetaValue(Statement& meta, const char* key, std::string& value) {
    // Reset before binding, so one prepared statement serves key after key.
    meta.Reset();
    meta.BindText(1, key);
    const int step = meta.Step();
    if (step == SQLITE_ROW) value = meta.Text(0);
    // A missing key ends in SQLITE_DONE and leaves value as it was; only a step error returns
    // false.
    return step == SQLITE_ROW || step == SQLITE_DONE;
}

std::string UtcNow() {
    using namespace std::chrono;
    // Flooring to seconds and then to days splits the instant into a date and the time since
    // midnight, both UTC since system_clock counts from the UTC epoch.
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date(day);
    const hh_mm_ss time(now - day);
    // The format YYYY-MM-DDThh:mm:ssZ takes 20 characters plus the terminator for a four-digit
    // year.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::string DiffDateOfName(const std::filesystem::path& path) {
    const std::string name = PathText(path.filename());
    constexpr std::string_view kPrefix = "diff_";
    // The name needs "diff_" and at least eight more characters, all eight digits: "diff_12345678"
    // gives "1234-56-78"; otherwise the result is empty.
    if (!name.starts_with(kPrefix) || name.size() < kPrefix.size() + 8) return {};
    const std::string digits = name.substr(kPrefix.size(), 8);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return {};
    return digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2);
}

Result<TemporaryDatabase> TemporaryDatabase::CreateBeside(const std::filesystem::path& storeFile,
                                                          FailureCode writeFailed) {
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        char suffix[24];
        // Two random 32-bit values print as eight hex digits each, a 16-digit suffix.
        std::snprintf(suffix, sizeof suffix, "%08x%08x", random(), random());
        std::filesystem::path path = FolderOf(storeFile) / (TemporaryPrefix(storeFile) + suffix);
        // Exclusive: never a file some other program made under that name.
        if (std::FILE* file = CreateNewFile(path)) {
            std::fclose(file);
            return TemporaryDatabase(std::move(path), writeFailed);
        }
        // Only a name clash is retried, 101 attempts in all; any other error, or the last clash,
        // fails with the folder and the system's reason.
        if (errno != EEXIST || attempt == 100) {
            return Failure{writeFailed, PathText(FolderOf(storeFile)) + "\n" + SystemText(errno)};
        }
    }
}

TemporaryDatabase::TemporaryDatabase(TemporaryDatabase&& other) noexcept
    : path_(std::exchange(other.path_, {})), writeFailed_(other.writeFailed_) {}

TemporaryDatabase::~TemporaryDatabase() {
    // An empty path means the file was moved into place or handed on, and must stay.
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    // SQLite keeps no journal here (journal_mode OFF); one left by a failed pragma goes too.
    std::filesystem::remove(std::filesystem::path(path_) += "-journal", ignored);
}

Result<void> TemporaryDatabase::CopyOf(const std::filesystem::path& storeFile) {
    // An import never writes the store in place, so a copy of the file is a consistent one, and
    // the system copies it several times faster than SQLite's page by page backup.
    std::error_code error;
    CopyFileOver(storeFile, path_, error);
    if (!error) {
        // The copy takes a read-only store's mode; the work file must be written all the same.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, error);
    }
    if (error) return Failure{writeFailed_, PathText(storeFile) + "\n" + error.message()};
    return Done();
}

Result<void> TemporaryDatabase::ReplaceStore(const std::filesystem::path& storeFile) {
    const auto failed = [&](const std::string& why) {
        return Failure{writeFailed_, PathText(storeFile) + "\n" + why};
    };
    // The new file is flushed before the rename, so its content is on disk before it takes the
    // store's name.
    if (const auto synced = SyncToDisk(path_, false); !synced) {
        return failed(SystemText(synced.error().number));
    }
    // A store its owner made read-only stays so: the new file takes the old one's mode.
    std::error_code noOldFile;
    // The old mode is read before the rename replaces the file; when there is no store yet,
    // noOldFile is set and no mode is copied.
    const std::filesystem::file_status old = std::filesystem::status(storeFile, noOldFile);
    std::error_code renameError;
    MoveIntoPlace(path_, storeFile, renameError);
    if (renameError) return failed(renameError.message());
    // Cleared at once so the destructor never deletes the file that is now the store.
    path_.clear();
    if (!noOldFile && std::filesystem::exists(old)) {
        std::error_code ignored;
        std::filesystem::permissions(storeFile, old.permissions(), ignored);
    }
    // The rename is done; a folder that cannot be synced only loses durability, not data.
    (void)SyncToDisk(FolderOf(storeFile), true);
    return Done();
}

// Imports hold the lock, so no temporary file left here belongs to a running one.
void RemoveTemporaryLeftovers(const std::filesystem::path& storeFile) {
    const std::string prefix = TemporaryPrefix(storeFile);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(FolderOf(storeFile), error)) {
        // Only the name prefix is matched; errors are ignored and the loop goes on, and a folder
        // that cannot be listed removes nothing.
        if (PathText(entry.path().filename()).starts_with(prefix)) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

Result<ImportLock> ImportLock::Acquire(const std::filesystem::path& lockFile,
                                       FailureCode writeFailed) {
    Result<FileHandle, SystemError> locked = LockFileExclusively(lockFile);
    if (!locked) {
        // EWOULDBLOCK means another process holds the lock, reported as a busy import naming the
        // folder rather than as a write failure.
        if (locked.error().number == EWOULDBLOCK) {
            return Failure{FailureCode::RegisterImportBusy, PathText(lockFile.parent_path())};
        }
        return Failure{writeFailed, PathText(lockFile) + "\n" + SystemText(locked.error().number)};
    }
    // The lock lives in the FileHandle, held for as long as the ImportLock keeps it.
    return ImportLock(std::move(*locked));
}

}  // namespace velmora::reg
