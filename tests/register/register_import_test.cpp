/*
 * Tests importing the corporate register's download files through RegisterFixture.
 * RegisterKeptTest seeds a three-row register in SetUp and checks, after refusals, unanswered
 * shrink questions, damaged copies, stops, a held lock and failed writes, that the register file
 * is byte for byte as before and that no work file remains. Failed writes are forced in a child
 * process, through a death test that sets a file-size limit there only. RegisterImportTest covers
 * completed imports: a past record beside a current one, a diff that removes most rows and shrinks
 * the file, and the quick check of a register file.
 */
#include "register/register_import.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <functional>

#include "register_fixture.h"
#include "support/register_damage.h"

namespace velmora::reg {
namespace {

// Serials count up from firstSerial and names are numbered from 0, e.g. ManyRows(3) gives serials
// 1 to 3; each row takes Corporation's default place.
Rows ManyRows(std::uint64_t count, std::uint64_t firstSerial = 1) {
    Rows rows;
    for (std::uint64_t i = 0; i < count; ++i) {
        rows.push_back(Corporation(firstSerial + i, "株式会社テスト" + std::to_string(i)));
    }
    return rows;
}

// An import that does not complete must leave the register byte for byte as it was, and nothing
// of its own behind.
class RegisterKeptTest : public RegisterFixture {
  protected:
    // Each test starts from a three-row register whose bytes are kept for ExpectRegisterKept.
    void SetUp() override {
        ImportOrFail({Write("13_tokyo_all_20261101.csv", ManyRows(3))});
        before_ = test::ReadBytes(paths_.registerFile);
    }

    void ExpectRegisterKept(const std::string& what) {
        EXPECT_EQ(test::ReadBytes(paths_.registerFile), before_) << what;
        EXPECT_EQ(Leftovers(), std::set<std::string>{}) << what;
    }

    // Runs in a child process, which ends with 0 when writing failed as it should.
    [[noreturn]] void ImportUnderSizeLimit(const std::vector<std::filesystem::path>& files,
                                           rlim_t bytes) {
        // By default SIGXFSZ ends the process on a write past the limit; ignored, the write fails
        // with an error that the import has to report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        // Soft and hard limits alike, in this process only.
        setrlimit(RLIMIT_FSIZE, &limit);
        const ImportOutcome outcome = Import(files);
        // The death test matches this line on stderr.
        std::fprintf(stderr, "end %d: %s\n", static_cast<int>(outcome.end),
                     Describe(outcome.failure).c_str());
        // The only pass: a failed import whose write failure names the register file first.
        const bool expected = outcome.end == ImportOutcome::End::Failed && outcome.failure &&
                              outcome.failure->code == FailureCode::RegisterWriteFailed &&
                              outcome.failure->detail.starts_with(paths_.registerFile.string());
        // _Exit leaves at once, without gtest or destructors running in the child.
        std::_Exit(expected ? 0 : 1);
    }

    std::string before_;
};

TEST_F(RegisterKeptTest, RefusedFilesChangeNothing) {
    // A valid full file placed first in most cases, so their refusal comes from the second file.
    const auto full = Write("13_tokyo_all_20261130.csv", ManyRows(5000, 100));

    // One valid line, given an extra field below to break the column count.
    const std::string good = test::DownloadLine(Corporation(1, "一"));
    const auto list = dir_ / "13_tokyo_all_list.csv";
    // A file in another CSV layout under a full file's name, refused at its first line.
    test::WriteBytes(list, test::Sjis("法人番号,会社名,住所\r\n4010001087461,ベルモラ,東京都\r\n"));
    // The wrong row comes late: the refusal comes after thousands of rows were taken in.
    Rows late = ManyRows(3000, 10000);
    const auto wrongColumns = dir_ / "diff_20261201.csv";
    {
        test::DownloadFileWriter writer(wrongColumns, {});
        for (const auto& row : late) writer.Add(row);
        writer.AddRawLine(good + ",extra");
        writer.Finish();
    }
    // A zip holding no CSV.
    const auto withoutCsv = dir_ / "diff_20261202.zip";
    test::WriteZip(withoutCsv, {{"readme.txt", "no data"}});
    std::string csv;
    for (const auto& row : late) csv += test::DownloadLine(row) + "\r\n";
    const auto stored = dir_ / "stored.zip";
    // Stored without compression, so the rows' bytes appear as they are in the archive and can be
    // found and changed.
    test::WriteZip(stored, {{"diff_20261203.csv", csv}}, ZIP_CM_STORE);
    const std::string zipBytes = test::ReadBytes(stored);
    const auto truncated = dir_ / "diff_20261204.zip";
    // The first half of the archive, missing its end.
    test::WriteBytes(truncated, zipBytes.substr(0, zipBytes.size() / 2));
    // Every row reads; the checksum at the end does not match.
    std::string changed = zipBytes;
    // Serials 10000 to 12999 make this the last row; one digit after the prefix changes from 1 to
    // 2, the row still reads, and only the checksum fails.
    changed[changed.find("本町12999番") + std::string_view("本町").size()] = '2';
    const auto corrupt = dir_ / "diff_20261205.zip";
    test::WriteBytes(corrupt, changed);
    // No kind can be told from this name.
    const auto unknownKind = Write("corporations.csv", ManyRows(2, 50));
    const auto diff = Write("diff_20261206.csv", ManyRows(2, 60));

    // named is the path the failure detail must begin with; line is checked only when nonzero.
    const struct {
        const char* name;
        std::vector<std::filesystem::path> files;
        FailureCode code;
        std::filesystem::path named;
        std::size_t line;
    } cases[] = {
        {"list file", {full, list}, FailureCode::DownloadFileNotDownloadData, list, 1},
        {"wrong column count",
         {full, wrongColumns},
         FailureCode::DownloadFileNotDownloadData,
         wrongColumns,
         3001},
        {"zip without csv", {full, withoutCsv}, FailureCode::DownloadZipWithoutCsv, withoutCsv, 0},
        {"truncated zip", {full, truncated}, FailureCode::DownloadZipBroken, truncated, 0},
        {"zip failing its checksum", {full, corrupt}, FailureCode::DownloadZipBroken, corrupt, 0},
        {"unknown kind", {unknownKind}, FailureCode::DownloadFileKindUnknown, unknownKind, 0},
        {"full after diff", {diff, full}, FailureCode::DownloadFullAfterDiff, full, 0},
        {"missing file",
         {full, dir_ / "diff_20261207.csv"},
         FailureCode::DownloadFileUnreadable,
         dir_ / "diff_20261207.csv",
         0},
    };
    for (const auto& c : cases) {
        const ImportOutcome outcome = Import(c.files);
        EXPECT_EQ(outcome.end, ImportOutcome::End::Refused) << c.name;
        ASSERT_TRUE(outcome.failure) << c.name;
        EXPECT_EQ(outcome.failure->code, c.code) << c.name << ": " << Describe(outcome.failure);
        EXPECT_TRUE(outcome.failure->detail.starts_with(c.named.string()))
            << c.name << ": " << outcome.failure->detail;
        if (c.line != 0) {
            EXPECT_EQ(outcome.failure->line, c.line) << c.name;
        }
        ExpectRegisterKept(c.name);
    }
}

// Full files under half the register's rows replace it only when the question says so; the
// question hears both counts, and half is no question.
TEST_F(RegisterKeptTest, FullFilesThatWouldHalveTheRegisterAskFirst) {
    // One row against three held is under half.
    const auto one = Write("13_tokyo_all_20261201.csv", ManyRows(1));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> asked;
    // Builds a callback that records the counts it is asked with and gives the fixed answer.
    const auto answer = [&asked](bool replace) {
        return [&asked, replace](std::uint64_t registerRows, std::uint64_t newRows) {
            asked.emplace_back(registerRows, newRows);
            return replace;
        };
    };
    // Without a callback the import refuses without asking; with one answering no, it asks and
    // refuses.
    for (const auto& [what, confirm] :
         {std::pair<const char*, ShrinkConfirmation>{"no question", {}},
          {"answered no", answer(false)}}) {
        const ImportOutcome outcome = Import({one}, {}, confirm);
        EXPECT_EQ(outcome.end, ImportOutcome::End::Refused) << what;
        EXPECT_EQ(outcome.failure ? outcome.failure->code : FailureCode::DownloadFileUnreadable,
                  FailureCode::RegisterWouldShrink)
            << what;
        // Both counts are reported even on refusal.
        EXPECT_EQ(outcome.previousRows, 3u) << what;
        EXPECT_EQ(outcome.registerRows, 1u) << what;
        ExpectRegisterKept(what);
    }
    // Only the callback case put a question.
    EXPECT_EQ(asked, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{3, 1}}));

    // Answered yes, the one row replaces the three.
    const ImportOutcome replaced = Import({one}, {}, answer(true));
    EXPECT_EQ(replaced.end, ImportOutcome::End::Completed) << Describe(replaced.failure);
    EXPECT_EQ(OpenRegister().Status().rows, 1u);
    asked.clear();
    // Two rows, then one: one is exactly half of two, so the import completes without calling the
    // callback, which would have said no.
    ImportOrFail({Write("13_tokyo_all_20261202.csv", ManyRows(2))});
    EXPECT_EQ(Import({Write("13_tokyo_all_20261203.csv", ManyRows(1))}, {}, answer(false)).end,
              ImportOutcome::End::Completed);
    EXPECT_TRUE(asked.empty());
}

// A register its owner made read-only stays read-only after an import replaces it.
TEST_F(RegisterKeptTest, AReadOnlyRegisterKeepsItsMode) {
    namespace fs = std::filesystem;
    const fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    // Read-only for everyone; masked with perms::all below so only the permission bits are
    // compared.
    fs::permissions(paths_.registerFile, readOnly);
    // Checked after a full import and after a diff alike.
    ImportOrFail({Write("13_tokyo_all_20261201.csv", ManyRows(3))});
    EXPECT_EQ(fs::status(paths_.registerFile).permissions() & fs::perms::all, readOnly);
    ImportOrFail({Write("diff_20261201.csv", ManyRows(1))});
    EXPECT_EQ(fs::status(paths_.registerFile).permissions() & fs::perms::all, readOnly);
}

// A full file with no record to take would leave an empty register that answers every row
// with 該当なし.
TEST_F(RegisterKeptTest, FullFilesWithoutRecordsAreRefused) {
    Rows failing = ManyRows(4);
    // Index 12 is the last of the thirteen digits; flipping it between 0 and 1 makes every number
    // fail, leaving no record to take.
    for (auto& row : failing) row.corporateNumber[12] = row.corporateNumber[12] == '0' ? '1' : '0';
    const struct {
        const char* what;
        std::filesystem::path file;
    } cases[] = {
        {"empty", Write("13_tokyo_all_20261201.csv", {})},
        {"every number failing", Write("14_kanagawa_all_20261201.csv", failing)},
    };
    for (const auto& c : cases) {
        const ImportOutcome outcome = Import({c.file});
        EXPECT_EQ(outcome.end, ImportOutcome::End::Refused) << c.what;
        // The detail is only the file's path, and no line is given.
        EXPECT_EQ(outcome.failure,
                  (Failure{FailureCode::DownloadFileWithoutRecords, PathText(c.file)}))
            << c.what;
        ExpectRegisterKept(c.what);
    }
}

// The agency's full files list each corporation's current record once: a file that repeats one is
// not theirs (a file written out twice over, say) and is refused, naming the number and both lines
// of the earliest repeat in one file. The same corporation in a national and a prefecture's file
// is no repeat.
TEST_F(RegisterKeptTest, AFullFileListingACorporationTwiceIsRefused) {
    const Rows rows = ManyRows(4, 200);
    // Serials 200 to 203.
    const DownloadRow &a = rows[0], &b = rows[1], &c = rows[2], &d = rows[3];
    const auto national = Write("00_zenkoku_all_20261201.csv", {a, b});
    const auto withLinesBefore = dir_ / "14_kanagawa_all_20261201.csv";
    {
        DownloadRow badNumber = d;
        badNumber.corporateNumber[12] = badNumber.corporateNumber[12] == '0' ? '1' : '0';
        test::DownloadFileWriter writer(withLinesBefore, {});
        writer.Add(badNumber);
        writer.AddRawLine("");
        writer.Add(a);
        writer.Add(c);
        writer.Add(a);
        writer.Finish();
    }
    const struct {
        const char* what;
        std::vector<std::filesystem::path> files;
        std::string number;
        std::size_t first;
        std::size_t repeat;
    } cases[] = {
        {"one record twice",
         {Write("13_tokyo_all_20261201.csv", {a, b, a, c})},
         a.corporateNumber,
         1,
         3},
        {"the earliest repeat",
         {Write("12_chiba_all_20261201.csv", {a, b, b, a})},
         b.corporateNumber,
         2,
         3},
        {"in the second of two files",
         {national, Write("27_osaka_all_20261201.csv", {c, a, d, a})},
         a.corporateNumber,
         2,
         4},
        {"lines as the file counts them", {withLinesBefore}, a.corporateNumber, 3, 5},
    };
    for (const auto& c : cases) {
        const ImportOutcome outcome = Import(c.files);
        EXPECT_EQ(outcome.end, ImportOutcome::End::Refused) << c.what;
        // The detail is the number and the first line, then the file's path on the next line; the
        // failure's line is the repeat.
        EXPECT_EQ(outcome.failure, (Failure{FailureCode::DownloadFileRepeatsCorporation,
                                            c.number + " " + std::to_string(c.first) + "\n" +
                                                PathText(c.files.back()),
                                            c.repeat}))
            << c.what << ": " << Describe(outcome.failure);
        ExpectRegisterKept(c.what);
    }
}

// A diff applies to a copy of the register: damage in it, met while the diff is applied or found
// by the check after, fails the import and leaves the register as it was.
TEST_F(RegisterKeptTest, ADiffOverADamagedRegisterFails) {
    // 2000 rows replace the three, so there are leaf pages to damage.
    ImportOrFail({Write("13_tokyo_all_20261130.csv", ManyRows(2000))});
    const std::string sound = test::ReadBytes(paths_.registerFile);
    const Rows first = ManyRows(1);
    const struct {
        const char* what;
        std::size_t pagesKept;  // the table's leaf pages left readable
    } cases[] = {
        {"met by the diff", 0},
        {"found by the check", 3},
    };
    // Each case starts from the sound file, then before_ takes the damaged bytes, so a kept
    // register means the damage itself is untouched.
    for (const auto& c : cases) {
        test::WriteBytes(paths_.registerFile, sound);
        // With no leaf page readable the diff meets the damage; with three kept the diff can go
        // through and the check after finds it.
        ASSERT_GT(test::DamageTableLeafPages(paths_.registerFile, c.pagesKept), 0u) << c.what;
        before_ = test::ReadBytes(paths_.registerFile);
        const ImportOutcome outcome = Import({Write("diff_20261201.csv", first)});
        EXPECT_EQ(outcome.end, ImportOutcome::End::Failed) << c.what;
        // A missing failure yields a code that cannot match.
        EXPECT_EQ(outcome.failure ? outcome.failure->code : FailureCode::RegisterWriteFailed,
                  FailureCode::RegisterDamaged)
            << c.what << ": " << Describe(outcome.failure);
        // The detail starts with the register's path on its own line.
        EXPECT_TRUE(outcome.failure &&
                    outcome.failure->detail.starts_with(PathText(paths_.registerFile) + "\n"))
            << c.what << ": " << Describe(outcome.failure);
        ExpectRegisterKept(c.what);
    }
}

TEST_F(RegisterKeptTest, DiffsWithoutARegisterAreRefused) {
    std::filesystem::remove(paths_.registerFile);
    const ImportOutcome outcome = Import({Write("diff_20261201.csv", ManyRows(2))});
    EXPECT_EQ(outcome.end, ImportOutcome::End::Refused);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->code, FailureCode::RegisterMissing);
    // The refusal creates no register.
    EXPECT_FALSE(std::filesystem::exists(paths_.registerFile));
    EXPECT_EQ(Leftovers(), std::set<std::string>{});
}

// The stop flag, raised while rows are read, while indexes are built or while the register is
// copied for diffs.
TEST_F(RegisterKeptTest, AStoppedImportChangesNothing) {
    // 20000 rows give the reading stage enough records to reach 8192.
    const auto full = Write("13_tokyo_all_20261130.csv", ManyRows(20000, 100));
    const auto diff = Write("diff_20261201.csv", ManyRows(10, 5));
    // afterRecords is the count the stage must reach before the stop is raised.
    const struct {
        const char* name;
        std::vector<std::filesystem::path> files;
        ImportProgress::Stage stage;
        std::uint64_t afterRecords;
    } cases[] = {
        {"reading", {full}, ImportProgress::Stage::Reading, 8192},
        {"indexing", {full}, ImportProgress::Stage::Indexing, 0},
        {"copying", {diff}, ImportProgress::Stage::Copying, 0},
    };
    for (const auto& c : cases) {
        // A requested stop cannot be undone, so each case gets a new source; Import takes its
        // token at the call.
        stop_ = std::stop_source();
        std::uint64_t recordsAtStop = 0;
        // Requests the stop on the first report of the stage at or past the count, noting the
        // count reported then.
        const ImportOutcome outcome = Import(c.files, [&](const ImportProgress& progress) {
            if (!stop_.stop_requested() && progress.stage == c.stage &&
                progress.records >= c.afterRecords) {
                stop_.request_stop();
                recordsAtStop = progress.records;
            }
        });
        EXPECT_TRUE(stop_.stop_requested()) << c.name << ": the stage came";
        EXPECT_EQ(outcome.end, ImportOutcome::End::Stopped) << c.name;
        EXPECT_FALSE(outcome.failure) << c.name << ": " << Describe(outcome.failure);
        // At most one record beyond the one reported when the stop came.
        EXPECT_LE(outcome.records, recordsAtStop + 1) << c.name << ": stopped at once";
        ExpectRegisterKept(c.name);
    }
}

TEST_F(RegisterKeptTest, ASecondImportAtTheSameTimeIsRefused) {
    const auto full = Write("13_tokyo_all_20261130.csv", ManyRows(2, 100));
    {
        // The test holds the import lock itself for this block.
        auto held = ImportLock::Acquire(paths_.lockFile);
        ASSERT_TRUE(held.has_value());
        const ImportOutcome outcome = Import({full});
        EXPECT_EQ(outcome.end, ImportOutcome::End::Refused);
        ASSERT_TRUE(outcome.failure);
        EXPECT_EQ(outcome.failure->code, FailureCode::RegisterImportBusy);
        EXPECT_EQ(outcome.failure->detail, dir_.Path().string());
        ExpectRegisterKept("while the lock is held");
    }
    // Once the block ends the lock is released, and the same file imports.
    ImportOrFail({full});
    EXPECT_EQ(OpenRegister().Status().rows, 2u);
}

// A temporary register of an import that was killed goes with the next import.
TEST_F(RegisterKeptTest, LeftoversOfAKilledImportAreRemoved) {
    // Named like an import's temporary register, beside the register.
    test::WriteBytes(dir_ / "corporations.db.import-0123456789abcdef", "half a register");
    ImportOrFail({Write("13_tokyo_all_20261130.csv", ManyRows(2, 100))});
    EXPECT_EQ(Leftovers(), std::set<std::string>{});
}

// Writes fail beyond a small file size limit (as on a full disk): in a child process, which keeps
// the limit to itself.
TEST_F(RegisterKeptTest, AFailingWriteChangesNothing) {
    // 20000 rows outgrow the 256 KiB limit while the register is built.
    const auto full = Write("13_tokyo_all_20261130.csv", ManyRows(20000, 100));
    const auto diff = Write("diff_20261201.csv", ManyRows(10, 5));
    // The three-row register's size; half of it stops the copy made for the diff.
    const std::uint64_t registerSize = std::filesystem::file_size(paths_.registerFile);
    const struct {
        const char* name;
        std::vector<std::filesystem::path> files;
        rlim_t limit;
    } cases[] = {
        {"building", {full}, 256 * 1024},
        {"copying", {diff}, registerSize / 2},
    };
    for (const auto& c : cases) {
        // Runs the import in a child and passes only if the child exits with 0 and its stderr
        // holds the matched text.
        EXPECT_EXIT(ImportUnderSizeLimit(c.files, c.limit), ::testing::ExitedWithCode(0),
                    "end 2: code")
            << c.name;
        // The limit held only in the child; the register here must still be as it was.
        ExpectRegisterKept(c.name);
    }
}

using RegisterImportTest = RegisterFixture;

// A record of a corporation's past beside its current one in a full file is no repeat, and never
// takes the current one's place.
TEST_F(RegisterImportTest, AFullFileKeepsTheCurrentRecordBesideAPastOne) {
    // Same serial, so both rows carry the same number; latest "0" marks the past record.
    const DownloadRow current = Corporation(1, "株式会社新名");
    DownloadRow past = Corporation(1, "株式会社旧名");
    past.latest = "0";
    const ImportOutcome outcome =
        Import({Write("13_tokyo_all_20261130.csv", {current, past, Corporation(2, "株式会社二")})});
    ASSERT_EQ(outcome.end, ImportOutcome::End::Completed) << Describe(outcome.failure);
    // Serials 1 and 2 make two rows, and the past record counts as history.
    EXPECT_EQ(outcome.registerRows, 2u);
    EXPECT_EQ(outcome.historyRecords, 1u);
    // The current record, first in the file, at position 1.
    EXPECT_EQ(EntryFound(OpenRegister().FindByNumber(current.corporateNumber)),
              EntryOf(current, 1));
}

// Removed corporations leave free pages that SQLite keeps in the file: a register left mostly free
// by a diff is written anew, and keeps every row that is left.
TEST_F(RegisterImportTest, ADiffThatRemovesMostCorporationsGivesTheSpaceBack) {
    const Rows rows = ManyRows(4000);
    ImportOrFail({Write("13_tokyo_all_20261130.csv", rows)});
    const std::uintmax_t fullSize = std::filesystem::file_size(paths_.registerFile);
    // The first 3600 rows, with process "99" and a later update date, remove those corporations.
    Rows removals(rows.begin(), rows.begin() + 3600);
    for (DownloadRow& row : removals) {
        row.process = "99";
        row.updateDate = "2026-12-01";
    }
    ImportOrFail({Write("diff_20261201.csv", removals)});
    // The rewritten file is under a quarter of the full one.
    EXPECT_LT(std::filesystem::file_size(paths_.registerFile) * 4, fullSize);
    EXPECT_EQ(Leftovers(), std::set<std::string>{});
    Register register_ = OpenRegister();
    // 4000 less 3600 leaves 400.
    EXPECT_EQ(register_.Status().rows, 400u);
    EXPECT_FALSE(EntryFound(register_.FindByNumber(rows[0].corporateNumber)));
    // The last row keeps its position 4000.
    EXPECT_EQ(EntryFound(register_.FindByNumber(rows[3999].corporateNumber)),
              EntryOf(rows[3999], 4000));
}

// SQLite's quick check of a register file: what it finds, and what it cannot check.
TEST_F(RegisterImportTest, TheCheckFindsADamagedFile) {
    ImportOrFail({Write("13_tokyo_all_20261130.csv", ManyRows(2000))});
    const std::string sound = test::ReadBytes(paths_.registerFile);
    EXPECT_EQ(CheckRegisterFile(paths_.registerFile, {}), RegisterCheck::Sound);

    std::stop_source stopped;
    stopped.request_stop();
    // A stopped token gives the Stopped value, not a failure.
    EXPECT_EQ(CheckRegisterFile(paths_.registerFile, stopped.get_token()), RegisterCheck::Stopped);

    // Each case restores the sound bytes first, and every failure detail starts with the
    // register's path.
    const struct {
        const char* what;
        std::function<void()> damage;
        FailureCode code;
    } cases[] = {
        {"unreadable pages", [&] { test::DamageTableLeafPages(paths_.registerFile, 3); },
         FailureCode::RegisterDamaged},
        {"not a database", [&] { test::WriteBytes(paths_.registerFile, std::string(8192, 'x')); },
         FailureCode::RegisterDamaged},
        {"no file", [&] { std::filesystem::remove(paths_.registerFile); },
         FailureCode::RegisterMissing},
    };
    for (const auto& c : cases) {
        test::WriteBytes(paths_.registerFile, sound);
        c.damage();
        const Result<RegisterCheck> checked = CheckRegisterFile(paths_.registerFile, {});
        ASSERT_FALSE(checked.has_value()) << c.what;
        EXPECT_EQ(checked.error().code, c.code) << c.what << ": " << checked.error().detail;
        EXPECT_TRUE(checked.error().detail.starts_with(PathText(paths_.registerFile)))
            << c.what << ": " << checked.error().detail;
    }
}

}  // namespace
}  // namespace velmora::reg
