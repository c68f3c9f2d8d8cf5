#pragma once

#include <filesystem>
#include <stop_token>
#include <string>

#include "common/result.h"
#include "platform/system_files.h"

namespace velmora {
class Statement;
}

// What the register and the invoice data share as SQLite files in the data folder: how a new one
// is built beside the old and swapped in, the lock that keeps imports one at a time, the check
// before the swap, and how SQLite's errors become failures.
namespace velmora::reg {

/** The failures of one store, each naming its own data. */
struct StoreFailureCodes {
    FailureCode missing;
    FailureCode unreadable;
    FailureCode otherLayout;
    FailureCode damaged;
    FailureCode newDamaged;
    FailureCode writeFailed;
};

inline constexpr StoreFailureCodes kRegisterCodes{
    FailureCode::RegisterMissing,     FailureCode::RegisterUnreadable,
    FailureCode::RegisterOtherLayout, FailureCode::RegisterDamaged,
    FailureCode::NewRegisterDamaged,  FailureCode::RegisterWriteFailed};

inline constexpr StoreFailureCodes kInvoiceDataCodes{
    FailureCode::InvoiceDataMissing,     FailureCode::InvoiceDataUnreadable,
    FailureCode::InvoiceDataOtherLayout, FailureCode::InvoiceDataDamaged,
    FailureCode::NewInvoiceDataDamaged,  FailureCode::InvoiceWriteFailed};

/**
 * Why reading the store at `path` failed, from SQLite's error code and words: the damaged code for
 * a damaged file (SQLITE_CORRUPT and its kinds, SQLITE_NOTADB), else the unreadable one.
 */
Failure DatabaseReadFailure(const StoreFailureCodes& codes, const std::filesystem::path& path,
                            int sqliteError, const std::string& words);

/** The write failure of the store at `path`: its path, then why. */
Failure DatabaseWriteFailure(const StoreFailureCodes& codes, const std::filesystem::path& path,
                             const std::string& why);

/** How a check of a store's file ended when it found no damage. */
enum class RegisterCheck { Sound, Stopped };

/**
 * SQLite's quick check of the file at `path`: every page's structure and every record's format
 * (not whether the indexes match the rows). Fails with the codes' damaged (the detail: the path,
 * then what the check found), missing or unreadable. `stop` ends it early.
 */
Result<RegisterCheck> CheckDatabaseFile(const std::filesystem::path& path, std::stop_token stop,
                                        const StoreFailureCodes& codes);

/**
 * CheckDatabaseFile of a store built at `built`, about to replace `storeFile`: what it finds is
 * named under the store's path (not the temporary file's), damage as `damaged`, any other failure
 * as the codes' write failure.
 */
Result<RegisterCheck> CheckBuiltStore(const std::filesystem::path& built,
                                      const std::filesystem::path& storeFile, std::stop_token stop,
                                      const StoreFailureCodes& codes, FailureCode damaged);

/** Reads one value of a store's meta table through its kReadMeta statement; false on an error. */
bool ReadMetaValue(Statement& meta, const char* key, std::string& value);

/** "2026-12-01T03:04:05Z": now, in UTC. */
std::string UtcNow();

/** A diff's date as its name gives it ("diff_20261201..." is 2026-12-01), else empty. */
std::string DiffDateOfName(const std::filesystem::path& path);

/** A store in the making: a file beside the store, removed unless it replaced it. */
class TemporaryDatabase {
  public:
    /** Creates an empty file beside `storeFile`; fails with `writeFailed`. */
    static Result<TemporaryDatabase> CreateBeside(const std::filesystem::path& storeFile,
                                                  FailureCode writeFailed);

    TemporaryDatabase(TemporaryDatabase&& other) noexcept;
    TemporaryDatabase& operator=(TemporaryDatabase&&) = delete;
    ~TemporaryDatabase();

    const std::filesystem::path& Path() const { return path_; }

    /** Fills the file with a copy of `storeFile`, writable whatever the store's mode. */
    Result<void> CopyOf(const std::filesystem::path& storeFile);

    /** Puts the complete file in the store's place: synced, renamed, the folder synced. */
    Result<void> ReplaceStore(const std::filesystem::path& storeFile);

  private:
    TemporaryDatabase(std::filesystem::path path, FailureCode writeFailed)
        : path_(std::move(path)), writeFailed_(writeFailed) {}
    std::filesystem::path path_;
    FailureCode writeFailed_;
};

/** Removes the temporary files a killed import of `storeFile` left; call with its lock held. */
void RemoveTemporaryLeftovers(const std::filesystem::path& storeFile);

/** An import lock, held while the object lives. */
class ImportLock {
  public:
    /** Takes the lock, or fails with RegisterImportBusy (held elsewhere) or `writeFailed`. */
    static Result<ImportLock> Acquire(const std::filesystem::path& lockFile,
                                      FailureCode writeFailed = FailureCode::RegisterWriteFailed);

  private:
    explicit ImportLock(FileHandle file) : file_(std::move(file)) {}
    FileHandle file_;
};

}  // namespace velmora::reg
