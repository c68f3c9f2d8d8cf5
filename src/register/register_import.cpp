#include "register/register_import.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "common/sqlite_handle.h"
#include "matching/name_key.h"
#include "matching/tolerant_name.h"
#include "platform/system_files.h"
#include "register/database_file.h"
#include "register/download_file.h"
#include "register/reading_thread.h"
#include "register/register_statements.h"
#include "register/register_store.h"
#include "text/encoding.h"

namespace velmora::reg {

namespace statements = register_statements;

namespace {

// Records between two progress reports: often enough for a bar, rare enough to cost nothing.
constexpr std::uint64_t kProgressEvery = 4096;
// SQLite virtual machine steps between two looks at the stop while it builds an index.
constexpr int kStepsBetweenStopChecks = 200000;
// Page cache of the register being built; index sorts spill to temporary files beyond it.
constexpr const char* kBuildPragmas =
    "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA locking_mode = EXCLUSIVE;"
    " PRAGMA cache_size = -65536";

Failure WriteFailure(const std::filesystem::path& path, const std::string& why) {
    return DatabaseWriteFailure(kRegisterCodes, path, why);
}

/** One file as the import sees it before reading it through. */
struct FilePlan {
    std::filesystem::path path;
    DownloadKind kind = DownloadKind::Unknown;
    std::uint64_t totalBytes = 0;
    std::string nameDate;  // a diff's date as its name gives it (YYYY-MM-DD), else empty
};

// The digits of a record's corporate number (checked by the reader) as the register stores them.
std::int64_t NumberValue(const std::string& digits) {
    std::int64_t number = 0;
    for (const char c : digits) number = number * 10 + (c - '0');
    return number;
}

// A full file's record that TakeRecord makes a row of: a corporation's current record. A full file
// lists no removed corporation and no past record; one that did would not make a row of it.
bool RowOfFullFile(const DownloadRecord& record) {
    return record.process != "99" && record.latest != "0";
}

/** A record as the reading thread hands it over: with its name key made there. */
struct ReadRecord {
    DownloadRecord record;
    std::string nameKey;
    std::string tolerantKey;
};

// Builds the name keys on the reading thread: they take about as long as SQLite's inserts.
struct PrepareNameKeys {
    Cp932String cp932Name;
    TolerantName tolerantName;
    void operator()(ReadRecord& read) {
        cp932Name = ToCp932(read.record.name);
        read.nameKey = ExactNameKey(cp932Name);
        MakeTolerantName(cp932Name, tolerantName);
        read.tolerantKey = tolerantName.key;
    }
};

using ReadingThread = BatchReadingThread<DownloadReader, ReadRecord, PrepareNameKeys>;

class Import {
  public:
    Import(const RegisterPaths& paths, const ImportProgressCallback& progress, std::stop_token stop,
           const ShrinkConfirmation& confirmShrink, DownloadKind forcedKind)
        : paths_(paths),
          progress_(progress),
          stop_(std::move(stop)),
          confirmShrink_(confirmShrink),
          forcedKind_(forcedKind) {}

    ImportOutcome Run(const std::vector<std::filesystem::path>& files);

  private:
    // Every file opens, tells its kind, and starts as download data: a wrong file is refused
    // before hours of work, not after.
    Result<void> PlanFiles(const std::vector<std::filesystem::path>& files);
    Result<void> OpenTemporary(const std::filesystem::path& path);
    Result<void> CopyRegister(TemporaryDatabase& temporary);
    Result<void> CreateTables();
    Result<void> PrepareStatements();
    Result<void> ReadFile(std::size_t index);
    Result<void> TakeRecord(const ReadRecord& read, DownloadKind kind);
    Result<void> BuildIndexes();
    Result<void> RefuseRepeatsWithinAFile();
    Failure RepeatFailure(std::size_t fileIndex, std::int64_t number);
    std::size_t FileOfPosition(std::int64_t position) const;
    Result<void> WriteMeta();
    Result<void> CompactIfMostlyFree(std::optional<TemporaryDatabase>& compacted);
    Result<void> CheckNewRegister(const std::filesystem::path& path);
    Result<void> Build(TemporaryDatabase& temporary);

    // SQLite's codes of a damaged file; anything else is a write failure (disk full, no
    // permission).
    Failure DatabaseFailure() const {
        const Failure read = RegisterReadFailure(paths_.registerFile, connection_.ErrorCode(),
                                                 connection_.ErrorText());
        if (read.code == FailureCode::RegisterDamaged) return Damaged(connection_.ErrorText());
        return WriteFailure(paths_.registerFile, connection_.ErrorText());
    }
    // Damage in the register diffs are applied to (a copy of the old one), or in a new one as it
    // was written.
    Failure Damaged(const std::string& why) const {
        return {full_ ? FailureCode::NewRegisterDamaged : FailureCode::RegisterDamaged,
                PathText(paths_.registerFile) + "\n" + why};
    }
    bool Stopped() const { return stop_.stop_requested(); }
    void Report(ImportProgress::Stage stage);
    Result<void> Execute(const char* sql) {
        if (connection_.Execute(sql) != SQLITE_OK) return StepFailure();
        return Done();
    }
    // A statement that did not finish: stopped through the progress handler, or a write failure.
    Failure StepFailure() {
        if (sqlite3_errcode(connection_.get()) == SQLITE_INTERRUPT) stopped_ = true;
        return DatabaseFailure();
    }
    // Ends the work for the stop flag; the failure only ends the steps, nobody shows it.
    Failure StopHere() {
        stopped_ = true;
        return {FailureCode::RegisterWriteFailed, "stopped"};
    }

    const RegisterPaths& paths_;
    const ImportProgressCallback& progress_;
    std::stop_token stop_;
    const ShrinkConfirmation& confirmShrink_;
    DownloadKind forcedKind_;

    std::vector<FilePlan> plan_;
    bool full_ = false;  // the first file is a full file: a new register
    RegisterStatus previous_;
    Connection connection_;
    Statement insert_;
    Statement replace_;
    Statement remove_;
    Statement hasNumber_;

    ImportOutcome outcome_;
    bool stopped_ = false;
    std::int64_t nextPosition_ = 1;
    // Each full file read: its index in plan_ and the position of its first row.
    std::vector<std::pair<std::size_t, std::int64_t>> fullFileStarts_;
    std::size_t fileIndex_ = 0;
    std::uint64_t bytesBefore_ = 0;  // CSV bytes of the files read before this one
    std::uint64_t totalBytes_ = 0;
    std::uint64_t fileBytesRead_ = 0;  // of the file being read
    std::string fileNewest_;           // the newest update date in the file being read
};

void Import::Report(ImportProgress::Stage stage) {
    if (!progress_) return;
    ImportProgress progress;
    progress.stage = stage;
    progress.fileIndex = fileIndex_;
    progress.fileCount = plan_.size();
    progress.bytesRead = bytesBefore_ + fileBytesRead_;
    progress.totalBytes = totalBytes_;
    progress.records = outcome_.records;
    progress_(progress);
}

Result<void> Import::PlanFiles(const std::vector<std::filesystem::path>& files) {
    bool diffSeen = false;
    for (const auto& path : files) {
        auto opened = DownloadReader::Open(path);
        if (!opened) return std::move(opened).error();
        auto& reader = *opened;
        const DownloadKind kind =
            forcedKind_ != DownloadKind::Unknown ? forcedKind_ : reader.Kind();
        if (kind == DownloadKind::Unknown) {
            return Failure{FailureCode::DownloadFileKindUnknown, PathText(path)};
        }
        if (kind == DownloadKind::Full && diffSeen) {
            return Failure{FailureCode::DownloadFullAfterDiff, PathText(path)};
        }
        diffSeen = diffSeen || kind == DownloadKind::Diff;
        DownloadRecord first;
        if (reader.Next(first) == ReadStep::Failed) return reader.Failure();
        plan_.push_back({path, kind, reader.TotalBytes(),
                         kind == DownloadKind::Diff ? DiffDateOfName(path) : std::string()});
        totalBytes_ += reader.TotalBytes();
    }
    full_ = plan_.front().kind == DownloadKind::Full;
    auto status = ReadRegisterStatus(paths_.registerFile);
    if (!full_) {
        // Diffs update the register there is; without one (or with one of another layout) they
        // have nothing to apply to.
        if (!status) return std::move(status).error();
        previous_ = std::move(*status);
    } else if (status) {
        // Full files replace it; a register that cannot be read has no rows to lose.
        outcome_.previousRows = status->rows;
    }
    return Done();
}

Result<void> Import::OpenTemporary(const std::filesystem::path& path) {
    if (connection_.Open(PathText(path), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX) !=
        SQLITE_OK) {
        return DatabaseFailure();
    }
    if (auto done = Execute(kBuildPragmas); !done.has_value()) return done;
    sqlite3_progress_handler(
        connection_.get(), kStepsBetweenStopChecks,
        [](void* self) { return static_cast<Import*>(self)->Stopped() ? 1 : 0; }, this);
    return Done();
}

Result<void> Import::CopyRegister(TemporaryDatabase& temporary) {
    Report(ImportProgress::Stage::Copying);
    auto copied = temporary.CopyOf(paths_.registerFile);
    if (Stopped()) return StopHere();
    return copied;
}

Result<void> Import::CreateTables() {
    if (auto done = Execute(statements::kCreateTables); !done.has_value()) return done;
    return Done();
}

Result<void> Import::PrepareStatements() {
    insert_ = Statement(connection_.get(), statements::kInsert);
    replace_ = Statement(connection_.get(), statements::kReplace);
    remove_ = Statement(connection_.get(), statements::kRemove);
    hasNumber_ = Statement(connection_.get(), statements::kHasNumber);
    if (!insert_ || !replace_ || !remove_ || !hasNumber_) return DatabaseFailure();
    return Done();
}

Result<void> Import::TakeRecord(const ReadRecord& read, DownloadKind kind) {
    const DownloadRecord& record = read.record;
    const std::int64_t number = NumberValue(record.corporateNumber);
    if (record.updateDate > outcome_.dataDate) outcome_.dataDate = record.updateDate;
    if (record.updateDate > fileNewest_) fileNewest_ = record.updateDate;

    // After a change that changed nothing: whether a newer record of the corporation is there
    // (then the record is left out, and counted).
    const auto newerHeld = [&]() -> Result<bool> {
        hasNumber_.BindInt(1, number);
        const int step = hasNumber_.Step();
        hasNumber_.Reset();
        if (step != SQLITE_ROW && step != SQLITE_DONE) return StepFailure();
        if (step == SQLITE_ROW) ++outcome_.olderRecords;
        return step == SQLITE_ROW;
    };
    if (record.process == "99") {
        // A removal; a full file lists no removed corporation, and there is nothing to remove.
        if (kind == DownloadKind::Full) return Done();
        remove_.BindInt(1, number);
        remove_.BindText(2, record.updateDate);
        const int step = remove_.Step();
        remove_.Reset();
        if (step != SQLITE_DONE) return StepFailure();
        const auto removed = static_cast<std::uint64_t>(sqlite3_changes(connection_.get()));
        outcome_.registerRows -= removed;
        if (removed == 0) {
            const Result<bool> newer = newerHeld();
            if (!newer || *newer) return newer ? Done() : Result<void>(newer.error());
        }
        ++outcome_.records;
        return Done();
    }
    if (record.latest == "0") {
        // A correction of the corporation's past: its current record stays as it is.
        ++outcome_.historyRecords;
        return Done();
    }

    const auto bind = [&](Statement& statement) {
        statement.BindInt(2, number);
        statement.BindText(3, record.name);
        statement.BindBlob(4, read.nameKey);
        statement.BindText(5, record.kind);
        statement.BindText(6, record.prefectureName);
        statement.BindText(7, record.cityName);
        statement.BindText(8, record.streetNumber);
        statement.BindText(9, record.prefectureCode);
        statement.BindText(10, record.cityCode);
        statement.BindText(11, record.postCode);
        statement.BindText(12, record.closeDate);
        statement.BindText(13, record.updateDate);
        statement.BindText(14, record.furigana);
        statement.BindInt(15, record.hidden ? 1 : 0);
        statement.BindBlob(16, read.tolerantKey);
        statement.BindText(17, record.successorCorporateNumber);
        statement.BindText(18, record.closeCause);
        statement.BindText(19, record.changeDate);
        statement.BindText(20, record.addressOutside);
    };
    if (kind == DownloadKind::Diff) {
        bind(replace_);
        const int step = replace_.Step();
        replace_.Reset();
        if (step != SQLITE_DONE) return StepFailure();
        if (sqlite3_changes(connection_.get()) > 0) {
            ++outcome_.records;
            return Done();
        }
        const Result<bool> newer = newerHeld();
        if (!newer || *newer) return newer ? Done() : Result<void>(newer.error());
        ++outcome_.records;
        // New to the register: after all others.
        insert_.BindNull(1);
    } else {
        ++outcome_.records;
        insert_.BindInt(1, nextPosition_++);
    }
    bind(insert_);
    const int step = insert_.Step();
    insert_.Reset();
    if (step != SQLITE_DONE) return StepFailure();
    ++outcome_.registerRows;
    return Done();
}

Result<void> Import::ReadFile(std::size_t index) {
    const FilePlan& file = plan_[index];
    auto opened = DownloadReader::Open(file.path);
    if (!opened) return std::move(opened).error();
    DownloadReader& reader = *opened;
    fileIndex_ = index;
    fileBytesRead_ = 0;
    fileNewest_.clear();
    if (file.kind == DownloadKind::Full) fullFileStarts_.emplace_back(index, nextPosition_);
    const std::uint64_t recordsBefore = outcome_.records;
    // A diff older than the register would roll it back: refused, by its name's date before
    // reading, else by its newest record after.
    std::string registerDate = outcome_.dataDate;
    if (!full_ && previous_.dataDate > registerDate) registerDate = previous_.dataDate;
    const auto older = [&](const std::string& diffDate) {
        return Failure{FailureCode::DownloadDiffOlder,
                       diffDate + " " + registerDate + "\n" + PathText(file.path)};
    };
    if (file.kind == DownloadKind::Diff && !file.nameDate.empty() && file.nameDate < registerDate) {
        return older(file.nameDate);
    }
    Report(ImportProgress::Stage::Reading);
    Result<void> read;
    {
        ReadingThread reading(reader);
        read = reading.TakeAll(
            [&](const ReadRecord& record) -> Result<void> {
                if (Stopped()) return StopHere();
                Result<void> taken = TakeRecord(record, file.kind);
                if (taken && outcome_.records % kProgressEvery == 0) {
                    Report(ImportProgress::Stage::Reading);
                }
                return taken;
            },
            [&](std::uint64_t badNumbers, std::uint64_t bytesRead) {
                outcome_.badNumbers += badNumbers;
                fileBytesRead_ = bytesRead;
            });
    }
    if (read.has_value()) Report(ImportProgress::Stage::Reading);
    // An empty file, or one whose numbers all fail, would leave an empty register that answers
    // 該当なし to every row.
    if (read.has_value() && file.kind == DownloadKind::Full && outcome_.records == recordsBefore) {
        read = Failure{FailureCode::DownloadFileWithoutRecords, PathText(file.path)};
    }
    if (read.has_value() && file.kind == DownloadKind::Diff && file.nameDate.empty() &&
        !fileNewest_.empty() && fileNewest_ < registerDate) {
        read = older(fileNewest_);
    }
    bytesBefore_ += reader.TotalBytes();
    fileBytesRead_ = 0;
    return read;
}

Result<void> Import::BuildIndexes() {
    Report(ImportProgress::Stage::Indexing);
    if (auto done = Execute(statements::kCreateNumberIndex); !done.has_value()) return done;
    bool repeated = false;
    {
        Statement query(connection_.get(), statements::kHasRepeatedNumbers);
        if (!query || query.Step() != SQLITE_ROW) return StepFailure();
        repeated = query.Int(0) != 0;
    }
    if (repeated) {
        if (auto once = RefuseRepeatsWithinAFile(); !once.has_value()) return once;
        // The full files list a corporation twice (a national file with a prefecture's, say).
        if (auto done = Execute(statements::kMergeRepeatedNumbers); !done.has_value()) return done;
        Statement count(connection_.get(), "SELECT count(*) FROM corporations");
        if (!count || count.Step() != SQLITE_ROW) return StepFailure();
        outcome_.registerRows = static_cast<std::uint64_t>(count.Int(0));
    }
    Report(ImportProgress::Stage::Indexing);
    if (auto done = Execute(statements::kCreateNameIndex); !done.has_value()) return done;
    return Execute(statements::kCreateTolerantIndex);
}

// A file that lists a corporation's current record twice is not the agency's: the earliest repeat
// in any one file is named. Read from the number index, without holding the numbers.
Result<void> Import::RefuseRepeatsWithinAFile() {
    std::int64_t number = 0;
    std::int64_t repeat = 0;  // the earliest repeat's position; 0 for none
    {
        Statement repeats(connection_.get(), statements::kRepeatedNumbers);
        if (!repeats) return DatabaseFailure();
        for (int step = repeats.Step(); step != SQLITE_DONE; step = repeats.Step()) {
            if (step != SQLITE_ROW) return StepFailure();
            const std::int64_t position = repeats.Int(2);
            if ((repeat == 0 || position < repeat) &&
                FileOfPosition(repeats.Int(1)) == FileOfPosition(position)) {
                number = repeats.Int(0);
                repeat = position;
            }
        }
    }
    if (repeat == 0) return Done();
    return RepeatFailure(FileOfPosition(repeat), number);
}

// The register keeps no lines: the file is read again up to the corporation's second record.
Failure Import::RepeatFailure(std::size_t fileIndex, std::int64_t number) {
    const FilePlan& file = plan_[fileIndex];
    auto opened = DownloadReader::Open(file.path);
    if (!opened) return std::move(opened).error();
    DownloadReader& reader = *opened;
    DownloadRecord record;
    std::string digits;
    std::vector<std::size_t> lines;
    while (lines.size() < 2) {
        if (Stopped()) return StopHere();
        const ReadStep step = reader.Next(record);
        if (step == ReadStep::Failed) return reader.Failure();
        if (step == ReadStep::End) break;  // changed since it was read: the lines stay unknown
        if (step == ReadStep::Record && RowOfFullFile(record) &&
            NumberValue(record.corporateNumber) == number) {
            digits = record.corporateNumber;
            lines.push_back(record.line);
        }
    }
    lines.resize(2, 0);
    return {FailureCode::DownloadFileRepeatsCorporation,
            digits + " " + std::to_string(lines[0]) + "\n" + PathText(file.path), lines[1]};
}

std::size_t Import::FileOfPosition(std::int64_t position) const {
    const auto after = std::upper_bound(
        fullFileStarts_.begin(), fullFileStarts_.end(), position,
        [](std::int64_t value, const auto& start) { return value < start.second; });
    return std::prev(after)->first;
}

Result<void> Import::WriteMeta() {
    std::string files;
    const auto addFile = [&files](const std::string& name) {
        if (!files.empty()) files.push_back('\n');
        files += name;
    };
    if (!full_) {
        for (const auto& name : previous_.files) addFile(name);
        if (previous_.dataDate > outcome_.dataDate) outcome_.dataDate = previous_.dataDate;
    }
    for (const auto& file : plan_) addFile(PathText(file.path.filename()));
    const std::string rows = std::to_string(outcome_.registerRows);
    const std::string importedAt = UtcNow();
    const std::pair<const char*, const std::string*> values[] = {
        {"layout", nullptr}, {"data_date", &outcome_.dataDate}, {"rows", &rows},
        {"files", &files},   {"imported_at", &importedAt},
    };
    Statement write(connection_.get(), statements::kWriteMeta);
    if (!write) return DatabaseFailure();
    for (const auto& [key, value] : values) {
        write.BindText(1, key);
        write.BindText(2, value != nullptr ? std::string_view(*value) : statements::kLayout);
        const int step = write.Step();
        write.Reset();
        if (step != SQLITE_DONE) return StepFailure();
    }
    return Done();
}

ImportOutcome Import::Run(const std::vector<std::filesystem::path>& files) {
    const auto end = [this](ImportOutcome::End how, std::optional<Failure> failure = std::nullopt) {
        if (stopped_) {
            how = ImportOutcome::End::Stopped;
            failure.reset();
        }
        outcome_.end = how;
        outcome_.failure = std::move(failure);
        return outcome_;
    };
    if (files.empty()) {
        return end(ImportOutcome::End::Refused, Failure{FailureCode::DownloadFileUnreadable, {}});
    }
    auto lock = ImportLock::Acquire(paths_.lockFile);
    if (!lock) {
        return end(lock.error().code == FailureCode::RegisterImportBusy
                       ? ImportOutcome::End::Refused
                       : ImportOutcome::End::Failed,
                   std::move(lock).error());
    }
    if (auto planned = PlanFiles(files); !planned.has_value()) {
        return end(ImportOutcome::End::Refused, std::move(planned).error());
    }
    RemoveTemporaryLeftovers(paths_.registerFile);

    auto created =
        TemporaryDatabase::CreateBeside(paths_.registerFile, FailureCode::RegisterWriteFailed);
    if (!created) return end(ImportOutcome::End::Failed, std::move(created).error());
    TemporaryDatabase& temporary = *created;
    if (auto built = Build(temporary); !built.has_value()) {
        const Failure& failure = built.error();
        // The statements and the connection go before the temporary file does.
        insert_ = {};
        replace_ = {};
        remove_ = {};
        hasNumber_ = {};
        connection_ = {};
        // A file that turns out not to be download data half way is refused like one at its start.
        const bool refused = failure.code != FailureCode::RegisterWriteFailed &&
                             failure.code != FailureCode::RegisterUnreadable &&
                             failure.code != FailureCode::RegisterDamaged &&
                             failure.code != FailureCode::NewRegisterDamaged;
        return end(refused ? ImportOutcome::End::Refused : ImportOutcome::End::Failed, failure);
    }
    return end(ImportOutcome::End::Completed);
}

Result<void> Import::Build(TemporaryDatabase& temporary) {
    if (!full_) {
        outcome_.registerRows = previous_.rows;
        if (auto done = CopyRegister(temporary); !done.has_value()) return done;
    }
    if (auto done = OpenTemporary(temporary.Path()); !done.has_value()) return done;
    if (full_) {
        if (auto done = CreateTables(); !done.has_value()) return done;
    }
    if (auto done = Execute("BEGIN"); !done.has_value()) return done;
    if (auto done = PrepareStatements(); !done.has_value()) return done;
    for (std::size_t i = 0; i < plan_.size(); ++i) {
        // Diffs replace by number: a new register gets its indexes before the first diff.
        if (full_ && plan_[i].kind == DownloadKind::Diff &&
            plan_[i - 1].kind == DownloadKind::Full) {
            if (auto done = BuildIndexes(); !done.has_value()) return done;
        }
        if (auto done = ReadFile(i); !done.has_value()) return done;
    }
    if (full_ && plan_.back().kind == DownloadKind::Full) {
        if (auto done = BuildIndexes(); !done.has_value()) return done;
    }
    if (auto done = WriteMeta(); !done.has_value()) return done;
    if (auto done = Execute("COMMIT"); !done.has_value()) return done;
    insert_ = {};
    replace_ = {};
    remove_ = {};
    hasNumber_ = {};
    std::optional<TemporaryDatabase> compacted;
    if (auto done = CompactIfMostlyFree(compacted); !done.has_value()) return done;
    if (connection_.Close() != SQLITE_OK) return DatabaseFailure();
    TemporaryDatabase& complete = compacted ? *compacted : temporary;
    if (auto done = CheckNewRegister(complete.Path()); !done.has_value()) return done;
    if (Stopped()) return StopHere();
    if (full_ && outcome_.registerRows * 2 < outcome_.previousRows &&
        !(confirmShrink_ && confirmShrink_(outcome_.previousRows, outcome_.registerRows))) {
        return Failure{FailureCode::RegisterWouldShrink, PathText(paths_.registerFile)};
    }
    if (Stopped()) return StopHere();
    return complete.ReplaceStore(paths_.registerFile);
}

// Removed and replaced rows leave free pages that SQLite reuses but never gives back: a file that
// is mostly free space is written anew, once its work is committed.
Result<void> Import::CompactIfMostlyFree(std::optional<TemporaryDatabase>& compacted) {
    {
        Statement mostlyFree(connection_.get(), statements::kMostlyFree);
        if (!mostlyFree || mostlyFree.Step() != SQLITE_ROW) return StepFailure();
        if (mostlyFree.Int(0) == 0) return Done();
    }
    Report(ImportProgress::Stage::Compacting);
    auto created =
        TemporaryDatabase::CreateBeside(paths_.registerFile, FailureCode::RegisterWriteFailed);
    if (!created) return std::move(created).error();
    compacted.emplace(std::move(*created));
    const std::string target = PathText(compacted->Path());
    Statement compact(connection_.get(), statements::kCompactInto);
    if (!compact) return DatabaseFailure();
    compact.BindText(1, target);
    if (compact.Step() != SQLITE_DONE) return StepFailure();
    return Done();
}

// A register that SQLite's own check finds damaged never replaces the old one.
Result<void> Import::CheckNewRegister(const std::filesystem::path& path) {
    Report(ImportProgress::Stage::Checking);
    const Result<RegisterCheck> checked =
        CheckBuiltStore(path, paths_.registerFile, stop_, kRegisterCodes,
                        full_ ? FailureCode::NewRegisterDamaged : FailureCode::RegisterDamaged);
    if (!checked) return checked.error();
    if (*checked == RegisterCheck::Stopped) return StopHere();
    return Done();
}

}  // namespace

ImportOutcome ImportDownloadFiles(const RegisterPaths& paths,
                                  const std::vector<std::filesystem::path>& files,
                                  const ImportProgressCallback& progress, std::stop_token stop,
                                  const ShrinkConfirmation& confirmShrink,
                                  DownloadKind forcedKind) {
    const auto started = std::chrono::steady_clock::now();
    ImportOutcome outcome =
        Import(paths, progress, std::move(stop), confirmShrink, forcedKind).Run(files);
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return outcome;
}

void RemoveLeftoversOfKilledImports(const RegisterPaths& paths) {
    if (const auto lock = ImportLock::Acquire(paths.lockFile)) {
        RemoveTemporaryLeftovers(paths.registerFile);
    }
}

}  // namespace velmora::reg
