/*
 * Builds new invoice data from a list of invoice download files and swaps it in for the old data
 * file. Run takes an import lock. PlanFiles then opens each file once to settle full or diff, add
 * up the sizes and note which person kind each full file starts with, and it reads the old data's
 * status to decide whether the new data starts as a copy of the old. Build fills a temporary
 * database in one transaction: a reading thread feeds each file's records to TakeRecord, then
 * Build counts the rows, writes the meta table, commits, checks the built file, asks about kinds
 * that shrank below half, and only after all that replaces the data file. Run sorts failure codes
 * into Refused or Failed, and once a stop has been seen every ending becomes Stopped.
 */
#include "register/invoice_import.h"

#include <chrono>
#include <set>

#include "common/sqlite_handle.h"
#include "platform/system_files.h"
#include "register/database_file.h"
#include "register/invoice_file.h"
#include "register/invoice_statements.h"
#include "register/reading_thread.h"
#include "register/register_statements.h"

namespace velmora::reg {

namespace statements = invoice_statements;

namespace {

// Records between two progress reports.
constexpr std::uint64_t kProgressEvery = 4096;
// SQLite virtual machine steps between two looks at the stop.
constexpr int kStepsBetweenStopChecks = 200000;
// The temporary database runs with no journal, no syncing and an exclusive lock, and its
// cache_size of -65536 means 64 MiB, counted in KiB. The data file itself is touched only by
// ReplaceStore, after the built copy has passed its check.
constexpr const char* kBuildPragmas =
    "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA locking_mode = EXCLUSIVE;"
    " PRAGMA cache_size = -65536";

// BatchReadingThread hands over items of this type; NothingToPrepare leaves each item as it was
// read.
struct InvoiceItem {
    InvoiceRecord record;
};

struct NothingToPrepare {
    void operator()(InvoiceItem&) {}
};

using ReadingThread = BatchReadingThread<InvoiceReader, InvoiceItem, NothingToPrepare>;

// The digits of a number the reader checked, as the data stores them.
std::int64_t NumberValue(const std::string& digits) {
    // At most 13 digits, so up to 9,999,999,999,999, which fits in int64. Leading zeros drop out:
    // "0000000000123" gives 123.
    std::int64_t number = 0;
    for (const char c : digits) number = number * 10 + (c - '0');
    return number;
}

// Any text other than "1" gives 2. The reader already refuses other kinds, so the result is 1 or 2
// and serves as an index into replaced_.
int KindValue(const std::string& kind) { return kind == "1" ? 1 : 2; }

struct FilePlan {
    std::filesystem::path path;
    DownloadKind kind = DownloadKind::Unknown;
    std::string nameDate;  // a diff's date as its name gives it, else empty
};

// One import run. It holds references to the caller's paths, callback and confirmation, so it
// lives only inside ImportInvoiceFiles, which builds it and calls Run once.
class InvoiceImport {
  public:
    InvoiceImport(const InvoicePaths& paths, const ImportProgressCallback& progress,
                  std::stop_token stop, const InvoiceShrinkConfirmation& confirmShrink,
                  DownloadKind forcedKind)
        : paths_(paths),
          progress_(progress),
          stop_(std::move(stop)),
          confirmShrink_(confirmShrink),
          forcedKind_(forcedKind) {}

    InvoiceImportOutcome Run(const std::vector<std::filesystem::path>& files);

  private:
    Result<void> PlanFiles(const std::vector<std::filesystem::path>& files);
    Result<void> Build(TemporaryDatabase& temporary);
    Result<void> ReadFile(std::size_t index);
    Result<void> TakeRecord(const InvoiceRecord& record, DownloadKind kind);
    Result<void> ReplaceKind(int kind);
    Result<void> CountRows();
    Result<void> ConfirmShrinks();
    Result<void> WriteMeta();
    Result<void> CheckNewData(const std::filesystem::path& path);

    // The connection's last error is classified as a read failure first. A damage result is
    // rebuilt through Damaged, so it names the old data or the new data; every other error becomes
    // a write failure.
    Failure DatabaseFailure() const {
        const Failure read = DatabaseReadFailure(kInvoiceDataCodes, paths_.dataFile,
                                                 connection_.ErrorCode(), connection_.ErrorText());
        if (read.code == FailureCode::InvoiceDataDamaged) return Damaged(connection_.ErrorText());
        return DatabaseWriteFailure(kInvoiceDataCodes, paths_.dataFile, connection_.ErrorText());
    }
    // When copied_ is set, the database began as a copy of the existing data, so damage found in
    // it is reported as damage to that data; otherwise it is reported against the new data.
    Failure Damaged(const std::string& why) const {
        return {copied_ ? FailureCode::InvoiceDataDamaged : FailureCode::NewInvoiceDataDamaged,
                PathText(paths_.dataFile) + "\n" + why};
    }
    // SQLITE_INTERRUPT comes from the progress handler that Build installs when a stop is
    // requested. Setting stopped_ makes Run report Stopped instead of a database failure.
    Failure StepFailure() {
        if (sqlite3_errcode(connection_.get()) == SQLITE_INTERRUPT) stopped_ = true;
        return DatabaseFailure();
    }
    // Run's end drops this failure once stopped_ is set, so its code and text are never shown.
    Failure StopHere() {
        stopped_ = true;
        return {FailureCode::InvoiceWriteFailed, "stopped"};
    }
    bool Stopped() const { return stop_.stop_requested(); }
    Result<void> Execute(const char* sql) {
        if (connection_.Execute(sql) != SQLITE_OK) return StepFailure();
        return Done();
    }
    void Report(ImportProgress::Stage stage);
    // The newest data the diffs are compared with.
    std::string DataDate() const {
        // With copied data, the old data's date can be newer than any record read so far; for data
        // built anew, only the dates read in this run count.
        return copied_ && previous_.dataDate > outcome_.dataDate ? previous_.dataDate
                                                                 : outcome_.dataDate;
    }

    const InvoicePaths& paths_;
    const ImportProgressCallback& progress_;
    std::stop_token stop_;
    const InvoiceShrinkConfirmation& confirmShrink_;
    DownloadKind forcedKind_;

    std::vector<FilePlan> plan_;
    bool full_ = false;           // the first file is a full file
    InvoiceStatus previous_;      // the data there was (empty when none could be read)
    std::set<int> plannedKinds_;  // the kinds the full files' first records hold
    bool copied_ = false;         // the new data starts as a copy of the old
    // Indexed by the values 1 and 2 from KindValue; index 0 is never set.
    bool replaced_[3] = {false, false, false};  // by kind: full files replaced it
    Connection connection_;
    // These three are prepared in Build after BEGIN and reset after every step so that they can be
    // bound again for the next record.
    Statement upsert_;
    Statement remove_;
    Statement hasNumber_;

    InvoiceImportOutcome outcome_;
    bool stopped_ = false;
    std::size_t fileIndex_ = 0;
    std::uint64_t totalBytes_ = 0;
    // Total bytes of the files already finished; fileBytesRead_ covers only the file being read.
    std::uint64_t bytesBefore_ = 0;
    std::uint64_t fileBytesRead_ = 0;
    // The newest updateDate in the current file, used to date a diff whose name gives no date.
    std::string fileNewest_;
};

void InvoiceImport::Report(ImportProgress::Stage stage) {
    if (!progress_) return;
    ImportProgress progress;
    progress.stage = stage;
    progress.fileIndex = fileIndex_;
    progress.fileCount = plan_.size();
    // Progress counts earlier files at their full size plus the current file's bytes read so far.
    progress.bytesRead = bytesBefore_ + fileBytesRead_;
    progress.totalBytes = totalBytes_;
    progress.records = outcome_.records;
    progress.invoices = true;
    progress_(progress);
}

// Each file is opened and its first row read, so a file that cannot be read or is refused at its
// first row stops the import before anything is written.
Result<void> InvoiceImport::PlanFiles(const std::vector<std::filesystem::path>& files) {
    bool diffSeen = false;
    for (const auto& path : files) {
        auto opened = InvoiceReader::Open(path);
        if (!opened) return std::move(opened).error();
        InvoiceReader& reader = *opened;
        const DownloadKind kind =
            forcedKind_ != DownloadKind::Unknown ? forcedKind_ : reader.Kind();
        if (kind == DownloadKind::Unknown) {
            return Failure{FailureCode::DownloadFileKindUnknown, PathText(path)};
        }
        // Full files must come before any diff: full, full, diff is accepted, while diff, full
        // fails at the full file.
        if (kind == DownloadKind::Full && diffSeen) {
            return Failure{FailureCode::DownloadFullAfterDiff, PathText(path)};
        }
        diffSeen = diffSeen || kind == DownloadKind::Diff;
        InvoiceRecord first;
        const ReadStep step = reader.Next(first);
        // A BadNumber first row still fills the kind, so it counts too; an empty full file adds no
        // kind.
        if (step == ReadStep::Failed) return reader.Failure();
        if (kind == DownloadKind::Full && step != ReadStep::End) {
            // Only the first record's kind is noted, so a full file is taken to hold the kind its
            // first row has.
            plannedKinds_.insert(KindValue(first.kind));
        }
        plan_.push_back({path, kind, kind == DownloadKind::Diff ? DiffDateOfName(path) : ""});
        totalBytes_ += reader.TotalBytes();
    }
    // Run has already refused an empty list, so front() always has an element here.
    full_ = plan_.front().kind == DownloadKind::Full;
    // The status is read for full files as well, because the old row counts decide the copy below
    // and later the shrink check.
    auto status = ReadInvoiceStatus(paths_.dataFile);
    if (!full_) {
        // Diffs update the data there is; without it they have nothing to apply to.
        if (!status) return std::move(status).error();
    }
    if (status) previous_ = std::move(*status);
    // Full files of every kind the data holds make it anew; else the other kind is kept.
    const bool keepsIndividuals = previous_.individualRows > 0 && !plannedKinds_.contains(1);
    const bool keepsCorporations = previous_.corporationRows > 0 && !plannedKinds_.contains(2);
    copied_ = !full_ || keepsIndividuals || keepsCorporations;
    return Done();
}

// On data built anew there are no old rows to remove, so only the flag is set.
Result<void> InvoiceImport::ReplaceKind(int kind) {
    replaced_[kind] = true;
    if (!copied_) return Done();
    Statement remove(connection_.get(), statements::kRemoveKind);
    if (!remove) return DatabaseFailure();
    remove.BindInt(1, kind);
    if (remove.Step() != SQLITE_DONE) return StepFailure();
    return Done();
}

Result<void> InvoiceImport::TakeRecord(const InvoiceRecord& record, DownloadKind fileKind) {
    // Dates are compared as strings. outcome_.dataDate follows the whole run, while fileNewest_
    // follows only the current file.
    if (record.updateDate > outcome_.dataDate) outcome_.dataDate = record.updateDate;
    if (record.updateDate > fileNewest_) fileNewest_ = record.updateDate;
    const std::int64_t number = NumberValue(record.number);
    const int kind = KindValue(record.kind);
    // The first record of each kind in a full file clears that kind once per run, so a second full
    // file of the same kind adds to the first instead of clearing it again.
    if (fileKind == DownloadKind::Full && !replaced_[kind]) {
        if (auto done = ReplaceKind(kind); !done.has_value()) return done;
    }
    // When kHasNumber finds a row for the number, the record counts as older and is skipped; a
    // step error becomes a failure.
    const auto newerHeld = [&]() -> Result<bool> {
        hasNumber_.BindInt(1, number);
        const int step = hasNumber_.Step();
        hasNumber_.Reset();
        if (step != SQLITE_ROW && step != SQLITE_DONE) return StepFailure();
        if (step == SQLITE_ROW) ++outcome_.olderRecords;
        return step == SQLITE_ROW;
    };
    if (record.process == "99") {
        // A full file lists no deleted registration, and there is nothing to remove.
        if (fileKind == DownloadKind::Full) return Done();
        remove_.BindInt(1, number);
        remove_.BindText(2, record.updateDate);
        const int step = remove_.Step();
        remove_.Reset();
        if (step != SQLITE_DONE) return StepFailure();
        // The remove bound both the number and the update date. When it changed nothing and the
        // number is still held, the deletion is counted as older and skipped; when the number is
        // absent, it still counts as a record.
        if (sqlite3_changes(connection_.get()) == 0) {
            const Result<bool> newer = newerHeld();
            if (!newer || *newer) return newer ? Done() : Result<void>(newer.error());
        }
        ++outcome_.records;
        return Done();
    }
    // Deletions are handled above whatever their latest flag. Other history rows are only counted
    // and never written.
    if (record.latest == "0") {
        ++outcome_.historyRecords;
        return Done();
    }
    upsert_.BindInt(1, number);
    upsert_.BindInt(2, kind);
    upsert_.BindText(3, record.registrationDate);
    upsert_.BindText(4, record.updateDate);
    upsert_.BindText(5, record.disposalDate);
    upsert_.BindText(6, record.expireDate);
    upsert_.BindText(7, record.name);
    upsert_.BindText(8, record.address);
    upsert_.BindText(9, record.tradeName);
    const int step = upsert_.Step();
    upsert_.Reset();
    if (step != SQLITE_DONE) return StepFailure();
    // When the upsert changes no row, the record counts as older instead of as a written record.
    if (sqlite3_changes(connection_.get()) == 0) {
        ++outcome_.olderRecords;
        return Done();
    }
    ++outcome_.records;
    return Done();
}

// The file is opened again because PlanFiles only read its first row and let its reader go.
Result<void> InvoiceImport::ReadFile(std::size_t index) {
    const FilePlan& file = plan_[index];
    auto opened = InvoiceReader::Open(file.path);
    if (!opened) return std::move(opened).error();
    InvoiceReader& reader = *opened;
    fileIndex_ = index;
    fileBytesRead_ = 0;
    fileNewest_.clear();
    const std::uint64_t recordsBefore = outcome_.records;
    // Taken before reading, so this file is compared with the data as it stood before the file.
    const std::string dataDate = DataDate();
    const auto older = [&](const std::string& diffDate) {
        return Failure{FailureCode::InvoiceDiffOlder,
                       diffDate + " " + dataDate + "\n" + PathText(file.path)};
    };
    // A diff whose name date is older than the data is refused before any of its records are
    // applied.
    if (file.kind == DownloadKind::Diff && !file.nameDate.empty() && file.nameDate < dataDate) {
        return older(file.nameDate);
    }
    Report(ImportProgress::Stage::Reading);
    Result<void> read;
    {
        ReadingThread reading(reader);
        read = reading.TakeAll(
            [&](const InvoiceItem& item) -> Result<void> {
                if (Stopped()) return StopHere();
                Result<void> taken = TakeRecord(item.record, file.kind);
                // records counts only rows written or removed, so with older or history rows in
                // between, reports come less often than every 4096 rows read.
                if (taken && outcome_.records % kProgressEvery == 0) {
                    Report(ImportProgress::Stage::Reading);
                }
                return taken;
            },
            [&](std::uint64_t badNumbers, std::uint64_t bytesRead) {
                // Bad numbers are added as counts per call, while bytesRead replaces the current
                // file's position.
                outcome_.badNumbers += badNumbers;
                fileBytesRead_ = bytesRead;
            });
    }
    if (read.has_value()) Report(ImportProgress::Stage::Reading);
    // An empty full file would empty a kind: every row would read as unregistered.
    if (read.has_value() && file.kind == DownloadKind::Full && outcome_.records == recordsBefore) {
        read = Failure{FailureCode::InvoiceFileWithoutRecords, PathText(file.path)};
    }
    // A diff with no name date is judged after reading by its newest updateDate. Its rows were
    // already applied, but the failure stops Build before COMMIT.
    if (read.has_value() && file.kind == DownloadKind::Diff && file.nameDate.empty() &&
        !fileNewest_.empty() && fileNewest_ < dataDate) {
        read = older(fileNewest_);
    }
    // The whole file size is added even after a failure, so progress never counts a file twice.
    bytesBefore_ += reader.TotalBytes();
    fileBytesRead_ = 0;
    return read;
}

Result<void> InvoiceImport::CountRows() {
    Statement count(connection_.get(), statements::kCountByKind);
    if (!count) return DatabaseFailure();
    // kCountByKind yields one row per kind, with the kind in column 0 and the count in column 1.
    // Kind 1 goes to individuals and any other kind to corporations.
    for (int step = count.Step(); step != SQLITE_DONE; step = count.Step()) {
        if (step != SQLITE_ROW) return StepFailure();
        const auto rows = static_cast<std::uint64_t>(count.Int(1));
        (count.Int(0) == 1 ? outcome_.individualRows : outcome_.corporationRows) += rows;
    }
    return Done();
}

// Full files that leave a kind with under half its rows look like a wrong or cut-off file.
Result<void> InvoiceImport::ConfirmShrinks() {
    // Only kinds replaced by full files are checked. With 1000 rows before, 499 after gives 998 <
    // 1000 and asks, while 500 gives 1000 and passes; 0 rows before always passes.
    for (const int kind : {1, 2}) {
        if (!replaced_[kind]) continue;
        const std::uint64_t before =
            kind == 1 ? previous_.individualRows : previous_.corporationRows;
        const std::uint64_t after = kind == 1 ? outcome_.individualRows : outcome_.corporationRows;
        if (after * 2 >= before) continue;
        const auto personKind = static_cast<InvoicePersonKind>(kind);
        // Without a confirmation callback, or when it declines, the import fails with the kind,
        // both counts and the data path.
        if (confirmShrink_ && confirmShrink_(personKind, before, after)) continue;
        return Failure{FailureCode::InvoiceWouldShrink,
                       std::to_string(kind) + " " + std::to_string(before) + " " +
                           std::to_string(after) + "\n" + PathText(paths_.dataFile)};
    }
    return Done();
}

Result<void> InvoiceImport::WriteMeta() {
    std::string files;
    const auto addFile = [&files](const std::string& name) {
        if (!files.empty()) files.push_back('\n');
        files += name;
    };
    // The old file names are kept only when the data was copied; fresh data lists only this run's
    // files.
    if (copied_) {
        for (const auto& name : previous_.files) addFile(name);
    }
    outcome_.dataDate = DataDate();
    for (const auto& file : plan_) addFile(PathText(file.path.filename()));
    // A kind once filled by a full file stays marked full across later diff-only imports.
    const bool individualsFull = replaced_[1] || previous_.individualsFull;
    const bool corporationsFull = replaced_[2] || previous_.corporationsFull;
    const std::string values[][2] = {
        {"layout", statements::kLayout},
        {"data_date", outcome_.dataDate},
        {"rows", std::to_string(outcome_.individualRows + outcome_.corporationRows)},
        {"individual_rows", std::to_string(outcome_.individualRows)},
        {"corporation_rows", std::to_string(outcome_.corporationRows)},
        {"individuals_full", individualsFull ? "1" : "0"},
        {"corporations_full", corporationsFull ? "1" : "0"},
        {"files", files},
        {"imported_at", UtcNow()},
    };
    // Each pair is written with the same statement, which is reset between keys, and any failing
    // step stops the write.
    Statement write(connection_.get(), register_statements::kWriteMeta);
    if (!write) return DatabaseFailure();
    for (const auto& [key, value] : values) {
        write.BindText(1, key);
        write.BindText(2, value);
        const int step = write.Step();
        write.Reset();
        if (step != SQLITE_DONE) return StepFailure();
    }
    return Done();
}

Result<void> InvoiceImport::CheckNewData(const std::filesystem::path& path) {
    Report(ImportProgress::Stage::Checking);
    // The check runs on the closed temporary file, and a damage failure names the new data.
    const Result<RegisterCheck> checked = CheckBuiltStore(
        path, paths_.dataFile, stop_, kInvoiceDataCodes, FailureCode::NewInvoiceDataDamaged);
    if (!checked) return checked.error();
    // A stop seen during the check ends the import without any damage failure.
    if (*checked == RegisterCheck::Stopped) return StopHere();
    return Done();
}

Result<void> InvoiceImport::Build(TemporaryDatabase& temporary) {
    // The copy comes before the connection is opened, so the connection works on the copied file.
    if (copied_) {
        Report(ImportProgress::Stage::Copying);
        if (auto done = temporary.CopyOf(paths_.dataFile); !done.has_value()) return done;
        if (Stopped()) return StopHere();
    }
    if (connection_.Open(PathText(temporary.Path()), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX) !=
        SQLITE_OK) {
        return DatabaseFailure();
    }
    if (auto done = Execute(kBuildPragmas); !done.has_value()) return done;
    // The handler uses this object every 200000 virtual machine steps while the connection is
    // open, turning a requested stop into SQLITE_INTERRUPT.
    sqlite3_progress_handler(
        connection_.get(), kStepsBetweenStopChecks,
        [](void* self) { return static_cast<InvoiceImport*>(self)->Stopped() ? 1 : 0; }, this);
    // A copied database already has its tables, so they are created only on data built anew.
    if (!copied_) {
        if (auto done = Execute(statements::kCreateTables); !done.has_value()) return done;
    }
    // All files go into one transaction, so a failure in any file leaves nothing committed.
    if (auto done = Execute("BEGIN"); !done.has_value()) return done;
    upsert_ = Statement(connection_.get(), statements::kUpsert);
    remove_ = Statement(connection_.get(), statements::kRemove);
    hasNumber_ = Statement(connection_.get(), statements::kHasNumber);
    if (!upsert_ || !remove_ || !hasNumber_) return DatabaseFailure();
    for (std::size_t i = 0; i < plan_.size(); ++i) {
        if (auto done = ReadFile(i); !done.has_value()) return done;
    }
    if (auto done = CountRows(); !done.has_value()) return done;
    if (auto done = WriteMeta(); !done.has_value()) return done;
    if (auto done = Execute("COMMIT"); !done.has_value()) return done;
    // The statements are cleared before Close, because SQLite's close fails while prepared
    // statements are still open.
    upsert_ = {};
    remove_ = {};
    hasNumber_ = {};
    if (connection_.Close() != SQLITE_OK) return DatabaseFailure();
    if (auto done = CheckNewData(temporary.Path()); !done.has_value()) return done;
    // After the connection is closed no handler can interrupt, so the stop is checked again
    // between the last steps.
    if (Stopped()) return StopHere();
    if (auto done = ConfirmShrinks(); !done.has_value()) return done;
    if (Stopped()) return StopHere();
    // The data file is replaced only after the commit, the check and the shrink confirmation have
    // all succeeded.
    return temporary.ReplaceStore(paths_.dataFile);
}

InvoiceImportOutcome InvoiceImport::Run(const std::vector<std::filesystem::path>& files) {
    // Once stopped_ is set, every ending becomes Stopped and its failure is dropped.
    const auto end = [this](InvoiceImportOutcome::End how,
                            std::optional<Failure> failure = std::nullopt) {
        if (stopped_) {
            how = InvoiceImportOutcome::End::Stopped;
            failure.reset();
        }
        outcome_.end = how;
        outcome_.failure = std::move(failure);
        return outcome_;
    };
    // An empty list is refused with no detail, before the lock is taken.
    if (files.empty()) {
        return end(InvoiceImportOutcome::End::Refused,
                   Failure{FailureCode::InvoiceFileUnreadable, {}});
    }
    auto lock = ImportLock::Acquire(paths_.lockFile, FailureCode::InvoiceWriteFailed);
    if (!lock) {
        // A lock held by another import is a refusal; any other lock failure is Failed.
        return end(lock.error().code == FailureCode::RegisterImportBusy
                       ? InvoiceImportOutcome::End::Refused
                       : InvoiceImportOutcome::End::Failed,
                   std::move(lock).error());
    }
    if (auto planned = PlanFiles(files); !planned.has_value()) {
        // Planning failures are refusals: nothing has been written yet.
        return end(InvoiceImportOutcome::End::Refused, std::move(planned).error());
    }
    RemoveTemporaryLeftovers(paths_.dataFile);
    auto created =
        TemporaryDatabase::CreateBeside(paths_.dataFile, FailureCode::InvoiceWriteFailed);
    if (!created) return end(InvoiceImportOutcome::End::Failed, std::move(created).error());
    if (auto built = Build(*created); !built.has_value()) {
        const Failure failure = built.error();
        // The statements and the connection are released before the temporary database goes out of
        // scope.
        upsert_ = {};
        remove_ = {};
        hasNumber_ = {};
        connection_ = {};
        // Read, write and damage failures are Failed; failures about the files or the data's
        // shape, such as an older diff, an empty full file or a declined shrink, are Refused.
        const bool failed = failure.code == FailureCode::InvoiceWriteFailed ||
                            failure.code == FailureCode::InvoiceDataUnreadable ||
                            failure.code == FailureCode::InvoiceDataDamaged ||
                            failure.code == FailureCode::NewInvoiceDataDamaged;
        return end(failed ? InvoiceImportOutcome::End::Failed : InvoiceImportOutcome::End::Refused,
                   failure);
    }
    return end(InvoiceImportOutcome::End::Completed);
}

}  // namespace

InvoiceImportOutcome ImportInvoiceFiles(const InvoicePaths& paths,
                                        const std::vector<std::filesystem::path>& files,
                                        const ImportProgressCallback& progress,
                                        std::stop_token stop,
                                        const InvoiceShrinkConfirmation& confirmShrink,
                                        DownloadKind forcedKind) {
    // The time covers the whole run, including the lock and the planning, and is set whatever the
    // ending.
    const auto started = std::chrono::steady_clock::now();
    InvoiceImportOutcome outcome =
        InvoiceImport(paths, progress, std::move(stop), confirmShrink, forcedKind).Run(files);
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return outcome;
}

}  // namespace velmora::reg
