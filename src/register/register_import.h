#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/result.h"
#include "platform/system_files.h"
#include "register/database_file.h"
#include "register/download_file.h"

namespace velmora::reg {

/** Where the register lives: its file and the lock file that keeps imports one at a time. */
struct RegisterPaths {
    std::filesystem::path registerFile;
    std::filesystem::path lockFile;
};

/** How far an import has come; handed to the progress callback every few thousand records. */
struct ImportProgress {
    enum class Stage {
        Copying,     // copying the register that diffs alone update (no progress within)
        Reading,     // reading records
        Indexing,    // building the indexes after a full file's records
        Compacting,  // writing anew a register mostly of free pages (no progress within)
        Checking,    // SQLite's check of the new register before it replaces the old (no progress)
    };
    Stage stage = Stage::Reading;
    /** The file being read (0-based) and how many there are. */
    std::size_t fileIndex = 0;
    std::size_t fileCount = 0;
    /** CSV bytes read over all files so far, and of all files together. */
    std::uint64_t bytesRead = 0;
    std::uint64_t totalBytes = 0;
    /** Records taken in so far. */
    std::uint64_t records = 0;
    /** The import writes the invoice data, not the register. */
    bool invoices = false;
};

using ImportProgressCallback = std::function<void(const ImportProgress&)>;

/**
 * Asked before full files replace a register with under half its rows (a wrong or cut-off file
 * looks like that): the register's rows and the new one's; true replaces it anyway.
 */
using ShrinkConfirmation = std::function<bool(std::uint64_t registerRows, std::uint64_t newRows)>;

/** How an import ended. */
struct ImportOutcome {
    enum class End {
        Completed,  // the new register is in place
        Refused,    // a file is not usable, or another import runs; nothing was changed
        Failed,     // writing failed (disk full, no permission); nothing was changed
        Stopped,    // a stop was requested; nothing was changed
    };
    End end = End::Completed;
    std::optional<Failure> failure;  // for Refused and Failed
    /** Records taken in (added, replaced or removed). */
    std::uint64_t records = 0;
    /** Rows whose corporate number fails its check digit: counted, not imported. */
    std::uint64_t badNumbers = 0;
    /** Records of past history (latest = 0): they never replace the current record. */
    std::uint64_t historyRecords = 0;
    /** Diff records older than the register's record of the same corporation: not taken. */
    std::uint64_t olderRecords = 0;
    /** The register afterwards (for Completed; for RegisterWouldShrink, what it would have been).
     */
    std::uint64_t registerRows = 0;
    /** The rows of the register full files replace (or would have replaced); 0 when none. */
    std::uint64_t previousRows = 0;
    std::string dataDate;
    /** How long the import took, whichever way it ended. */
    double seconds = 0;
};

/**
 * Imports download files into the register. Full files ("..._all_...", one or several, e.g. one
 * per prefecture) build a new register in their order; diff files ("diff_...") that follow are
 * applied in order: a record replaces the corporation's previous one in its place in the listing,
 * a new corporation goes after all others, process 99 removes it. Diffs alone update a copy of the
 * existing register. A file whose name tells neither kind is refused (DownloadFileKindUnknown):
 * taken for a full file a diff would empty the register, taken for a diff a full file would keep
 * corporations that no longer exist.
 *
 * A diff older than the register (its name's date, or without one its newest record) is refused
 * (DownloadDiffOlder: the detail's first line holds both dates); within a diff, a record never
 * replaces or removes a newer record of the same corporation.
 *
 * A full file with no record to take (empty, or every number failing its check digit) is refused
 * (DownloadFileWithoutRecords), and so is one that lists a corporation's current record twice
 * (DownloadFileRepeatsCorporation: the detail's first line holds the number and the first
 * record's line, the failure's line is the repeat's); the agency's full files list each
 * corporation once. A corporation in two full files (a national file and a prefecture's) is kept
 * once, with its last record. Full files that would leave under half the register's rows replace
 * it only when `confirmShrink` says so (none: never); else RegisterWouldShrink.
 *
 * The work happens in a temporary file beside the register, which replaces it in one rename once
 * complete: written anew first when free pages make up over a quarter of it (after a diff that
 * removed many corporations, say), then passed through SQLite's quick check (NewRegisterDamaged
 * when it fails). Refused, failed and stopped imports leave the register as it was and remove the
 * temporary files; diffs that meet a damaged register fail with RegisterDamaged. An advisory lock
 * on `paths.lockFile` refuses a second import at the same time (RegisterImportBusy); the system
 * drops it with the process, so a killed import leaves none.
 *
 * `stop` is polled for every record and while indexes are built, the register is compacted or
 * checked. `forcedKind`, unless Unknown, is the kind of every file whatever its name says (the
 * user's word for files a browser renamed).
 */
ImportOutcome ImportDownloadFiles(const RegisterPaths& paths,
                                  const std::vector<std::filesystem::path>& files,
                                  const ImportProgressCallback& progress, std::stop_token stop,
                                  const ShrinkConfirmation& confirmShrink = {},
                                  DownloadKind forcedKind = DownloadKind::Unknown);

/**
 * Removes what a killed import left beside the register, when no import is running (its lock can
 * be taken); otherwise, or when the lock cannot be made, leaves everything as it is.
 */
void RemoveLeftoversOfKilledImports(const RegisterPaths& paths);

}  // namespace velmora::reg
