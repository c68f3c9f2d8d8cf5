#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "common/result.h"
#include "register/download_file.h"
#include "register/invoice_store.h"
#include "register/register_import.h"

namespace velmora::reg {

/** Where the invoice data lives: its file and the lock file that keeps its imports one at a time.
 */
struct InvoicePaths {
    std::filesystem::path dataFile;
    std::filesystem::path lockFile;
};

/**
 * Asked before full files leave a kind of person with under half its rows: the kind, its rows now
 * and after; true replaces them anyway.
 */
using InvoiceShrinkConfirmation =
    std::function<bool(InvoicePersonKind kind, std::uint64_t dataRows, std::uint64_t newRows)>;

/** How an invoice import ended. */
struct InvoiceImportOutcome {
    using End = ImportOutcome::End;
    End end = End::Completed;
    std::optional<Failure> failure;  // for Refused and Failed
    /** Records taken in (added, replaced or removed). */
    std::uint64_t records = 0;
    /** Rows whose registration number is not "T" and 13 digits whose check digit holds. */
    std::uint64_t badNumbers = 0;
    /** Records of past history (latest = 0): counted, not kept; the data holds current records. */
    std::uint64_t historyRecords = 0;
    /** Records older than the data's record of the same number: not taken. */
    std::uint64_t olderRecords = 0;
    /** The data afterwards, per kind (for Completed). */
    std::uint64_t individualRows = 0;
    std::uint64_t corporationRows = 0;
    std::string dataDate;
    double seconds = 0;
};

/**
 * Imports invoice download files into the invoice data. Full files ("..._all_...") replace the
 * data of the kinds of person their records hold (column 4: 1 individuals, 2 corporations and
 * associations) and leave the other kind as it was; the parts of a kind come in one call. Diff
 * files ("diff_...") after them, or alone, update the data: a current record (latest = 1) takes
 * its number's place, process 99 removes it, a history record (latest = 0) is counted and left
 * out. A record never replaces or removes a newer one of the same number (by update date), and a
 * diff older than the data (its name's date, or its newest record) is refused (InvoiceDiffOlder:
 * both dates). A name telling neither kind is refused (DownloadFileKindUnknown) unless
 * `forcedKind` says which for every file.
 *
 * A full file with no record to take is refused (InvoiceFileWithoutRecords); full files that would
 * leave a kind with under half its rows replace it only when `confirmShrink` says so (none:
 * never), else InvoiceWouldShrink (the detail: "<kind> <rows now> <rows after>", then the file).
 *
 * Built like the register: in a temporary file beside the data, checked by SQLite's quick check
 * (NewInvoiceDataDamaged), put in its place by one rename; refused, failed and stopped imports
 * leave the data as it was. The lock on `paths.lockFile` refuses a second import at the same time
 * (RegisterImportBusy).
 */
InvoiceImportOutcome ImportInvoiceFiles(const InvoicePaths& paths,
                                        const std::vector<std::filesystem::path>& files,
                                        const ImportProgressCallback& progress,
                                        std::stop_token stop,
                                        const InvoiceShrinkConfirmation& confirmShrink = {},
                                        DownloadKind forcedKind = DownloadKind::Unknown);

}  // namespace velmora::reg
