/*
 * Tests importing invoice files into the invoice data through InvoiceFixture. Full files replace
 * the rows of one kind of person, individuals or corporations, while diffs change, revoke, expire,
 * delete or add single records and never put an older record over a newer one. Most tests start
 * from ImportFullSet's six individuals and five corporations, copy the data file's bytes, and
 * compare them after a refused, stopped or killed import, also checking that no work file is left
 * in the folder. A file's kind comes from its name unless the test forces one.
 */
#include "register/invoice_import.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "invoice_fixture.h"
#include "support/file_bytes.h"
#include "support/register_damage.h"

namespace velmora::reg {
namespace {

using End = InvoiceImportOutcome::End;

class InvoiceImportTest : public InvoiceFixture {
  protected:
    // Two parts of individuals, one of corporations with an association: the agency's full set.
    void ImportFullSet() {
        // Individuals numbered 1 to 6, corporations 100 to 103, and an association numbered 200,
        // which the data counts among the corporations, making five.
        individuals_ = Registrants(InvoicePerson::Individual, 6, 1);
        corporations_ = Registrants(InvoicePerson::Corporation, 4, 100);
        corporations_.push_back(test::Registrant(InvoicePerson::Association, 200));
        // The individuals come in two parts of three, so the parts of one full set add up rather
        // than replace each other.
        ImportOrFail(
            {Write("k_all_20261130_1.csv", {individuals_.begin(), individuals_.begin() + 3}),
             Write("k_all_20261130_2.csv", {individuals_.begin() + 3, individuals_.end()}),
             Write("h_all_20261130.csv", corporations_)});
    }

    InvoiceRows individuals_;
    InvoiceRows corporations_;
};

TEST_F(InvoiceImportTest, FullFilesOfEachKindMakeTheData) {
    ImportFullSet();
    const InvoiceStatus status = Status();
    // Six individuals plus five corporations give the eleven rows.
    EXPECT_EQ(status.individualRows, 6u);
    EXPECT_EQ(status.corporationRows, 5u);
    EXPECT_EQ(status.rows, 11u);
    EXPECT_TRUE(status.individualsFull);
    EXPECT_TRUE(status.corporationsFull);
    EXPECT_EQ(status.dataDate, "2023-09-01");
    // Files are listed in the order they were imported.
    EXPECT_EQ(status.files,
              (std::vector<std::string>{"k_all_20261130_1.csv", "k_all_20261130_2.csv",
                                        "h_all_20261130.csv"}));
    const auto found = Find(individuals_[4]);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->kind, InvoicePersonKind::Individual);
    EXPECT_EQ(found->name, individuals_[4].name);
    EXPECT_EQ(found->tradeName, individuals_[4].tradeName);
    EXPECT_EQ(found->registrationDate, "2023-10-01");
    const auto association = Find(corporations_.back());
    ASSERT_TRUE(association);
    EXPECT_EQ(association->kind, InvoicePersonKind::Corporation);
    EXPECT_EQ(association->address, corporations_.back().address);
    // A completed import leaves no work file behind.
    EXPECT_EQ(Leftovers(), std::set<std::string>{});
}

TEST_F(InvoiceImportTest, AFullImportOfOneKindLeavesTheOtherAlone) {
    ImportFullSet();
    const InvoiceRows newIndividuals = Registrants(InvoicePerson::Individual, 5, 50);
    // Five new individuals against six held is not under half, so no question is asked and the old
    // six go.
    ImportOrFail({Write("k_all_20261231.csv", newIndividuals)});
    EXPECT_FALSE(Find(individuals_[0])) << "the old individuals are replaced";
    EXPECT_TRUE(Find(newIndividuals[0]));
    EXPECT_TRUE(Find(corporations_[0])) << "the corporations stay";
    const InvoiceStatus status = Status();
    EXPECT_EQ(status.individualRows, 5u);
    EXPECT_EQ(status.corporationRows, 5u);
    EXPECT_EQ(status.files.back(), "k_all_20261231.csv");
    // The file list keeps the three earlier names and appends the new one.
    EXPECT_EQ(status.files.size(), 4u);
}

TEST_F(InvoiceImportTest, AKindThatWouldShrinkToUnderHalfAsksFirst) {
    ImportFullSet();
    const auto before = test::ReadBytes(paths_.dataFile);
    // Two rows against six held is under half of the six, so the import must ask.
    const auto few = Write("k_all_20261231.csv", Registrants(InvoicePerson::Individual, 2, 50));
    std::vector<std::tuple<InvoicePersonKind, std::uint64_t, std::uint64_t>> asked;
    // Builds a callback that records each question and gives the fixed answer.
    const auto answer = [&](bool replace) {
        return [&asked, replace](InvoicePersonKind kind, std::uint64_t now, std::uint64_t after) {
            asked.emplace_back(kind, now, after);
            return replace;
        };
    };
    const InvoiceImportOutcome refused = Import({few}, answer(false));
    EXPECT_EQ(refused.end, End::Refused);
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(refused.failure->code, FailureCode::InvoiceWouldShrink);
    // The detail begins with three numbers ending with the six held and the two that would remain.
    EXPECT_TRUE(refused.failure->detail.starts_with("1 6 2\n")) << refused.failure->detail;
    // A refusal leaves the data byte for byte as it was, and the question was put exactly once.
    EXPECT_EQ(test::ReadBytes(paths_.dataFile), before);
    EXPECT_EQ(asked, (std::vector<std::tuple<InvoicePersonKind, std::uint64_t, std::uint64_t>>{
                         {InvoicePersonKind::Individual, 6, 2}}));

    // Answered yes, the individuals shrink to two while the five corporations stay.
    EXPECT_EQ(Import({few}, answer(true)).end, End::Completed);
    EXPECT_EQ(Status().individualRows, 2u);
    EXPECT_EQ(Status().corporationRows, 5u);
}

TEST_F(InvoiceImportTest, DiffsChangeRevokeExpireAndDelete) {
    ImportFullSet();
    // Six rows: a change, a revocation, an expiry ahead of the diff's date, a deletion, a history
    // record and a new registrant numbered 77.
    const InvoiceRows diff = {
        test::Changed(individuals_[0], "2026-12-01", "山田　花子"),
        test::Revoked(corporations_[0], "2026-12-01", "2026-12-01"),
        test::Expired(corporations_[1], "2026-12-01", "2027-01-01"),  // a future expiry
        test::Deleted(individuals_[1], "2026-12-01"),
        test::History(test::Changed(individuals_[2], "2026-12-01", "旧姓"), "2026-12-01"),
        test::Registrant(InvoicePerson::Individual, 77),
    };
    const InvoiceImportOutcome outcome = Import({Write("diff_20261201.csv", diff)});
    ASSERT_EQ(outcome.end, End::Completed) << Describe(outcome.failure);
    // Five records count here; the history row is counted apart and changes no current entry.
    EXPECT_EQ(outcome.records, 5u);
    EXPECT_EQ(outcome.historyRecords, 1u);
    EXPECT_EQ(Find(individuals_[0])->name, "山田　花子");
    EXPECT_EQ(Find(corporations_[0])->disposalDate, "2026-12-01");
    EXPECT_EQ(Find(corporations_[1])->expireDate, "2027-01-01");
    EXPECT_FALSE(Find(individuals_[1]));
    EXPECT_EQ(Find(individuals_[2])->name, individuals_[2].name) << "history is not current";
    EXPECT_TRUE(Find(diff.back()));
    const InvoiceStatus status = Status();
    // One individual deleted and one added keep the count at six.
    EXPECT_EQ(status.individualRows, 6u);
    // The data date moves to the diff's date, and the diff joins the file list.
    EXPECT_EQ(status.dataDate, "2026-12-01");
    EXPECT_EQ(status.files.back(), "diff_20261201.csv");
}

TEST_F(InvoiceImportTest, ARecordNeverReplacesANewerOne) {
    ImportFullSet();
    // The first diff gives individuals_[0] a new name with a recent date, so the later file's
    // records for that number below are older than what the data holds.
    ImportOrFail(
        {Write("diff_20261201.csv", {test::Changed(individuals_[0], "2026-12-01", "新")})});
    // A later diff that carries an older record of the number, and an older removal.
    const InvoiceImportOutcome outcome = Import(
        {Write("diff_20261202.csv", {test::Changed(individuals_[0], "2026-11-15", "古"),
                                     test::Deleted(individuals_[0], "2026-11-16"),
                                     test::Changed(individuals_[1], "2026-12-02", "新しい")})});
    ASSERT_EQ(outcome.end, End::Completed) << Describe(outcome.failure);
    // Both the older change and the older removal of individuals_[0] are counted and skipped,
    // while the change to individuals_[1] applies.
    EXPECT_EQ(outcome.olderRecords, 2u);
    EXPECT_EQ(Find(individuals_[0])->name, "新");
    EXPECT_EQ(Find(individuals_[1])->name, "新しい");
}

TEST_F(InvoiceImportTest, ADiffOlderThanTheDataIsRefusedWithBothDates) {
    ImportFullSet();
    ImportOrFail(
        {Write("diff_20261201.csv", {test::Changed(individuals_[0], "2026-12-01", "新")})});
    const auto before = test::ReadBytes(paths_.dataFile);
    // Told by its name, and without a dated name by its newest record.
    const auto byName =
        Write("diff_20261120.csv", {test::Changed(individuals_[1], "2026-11-20", "x")});
    const auto byRecord = Write("renamed.csv", {test::Changed(individuals_[1], "2026-11-21", "x")});
    // Each case pairs the file, the kind given to the import, and the date that must open the
    // failure detail, followed by the data's own date.
    for (const auto& [file, kind, date] :
         {std::tuple{byName, DownloadKind::Unknown, "2026-11-20"},
          std::tuple{byRecord, DownloadKind::Diff, "2026-11-21"}}) {
        const InvoiceImportOutcome outcome = Import({file}, {}, kind);
        EXPECT_EQ(outcome.end, End::Refused) << file;
        ASSERT_TRUE(outcome.failure) << file;
        EXPECT_EQ(outcome.failure->code, FailureCode::InvoiceDiffOlder);
        EXPECT_TRUE(outcome.failure->detail.starts_with(std::string(date) + " 2026-12-01\n"))
            << outcome.failure->detail;
        EXPECT_EQ(test::ReadBytes(paths_.dataFile), before) << file;
    }
}

TEST_F(InvoiceImportTest, ANameTellingNeitherKindIsRefusedUnlessTheUserSays) {
    // The name tells neither a full file nor a diff, and no data exists yet.
    const auto renamed = Write("invoice (1).csv", Registrants(InvoicePerson::Corporation, 3, 1));
    const InvoiceImportOutcome refused = Import({renamed});
    EXPECT_EQ(refused.end, End::Refused);
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(refused.failure->code, FailureCode::DownloadFileKindUnknown);
    // The refusal comes before any data file is created.
    EXPECT_FALSE(std::filesystem::exists(paths_.dataFile));

    // Forced to Full, the corporation rows fill the corporations only: the kind of person comes
    // from the rows, not from the forced file kind.
    EXPECT_EQ(Import({renamed}, {}, DownloadKind::Full).end, End::Completed);
    EXPECT_EQ(Status().corporationRows, 3u);
    EXPECT_TRUE(Status().corporationsFull);
    EXPECT_FALSE(Status().individualsFull);
}

TEST_F(InvoiceImportTest, RefusedFilesChangeNothingAndNameFileAndLine) {
    ImportFullSet();
    const auto before = test::ReadBytes(paths_.dataFile);
    // 3000 good rows in the first part, so that part is taken in before the bad part is read.
    InvoiceRows rows = Registrants(InvoicePerson::Individual, 3000, 500);
    const auto good = Write("k_all_20261231_1.csv", rows);
    // A bad row deep in the second part: the first part is already in the work file by then.
    const auto bad = dir_ / "k_all_20261231_2.csv";
    {
        test::DownloadFileWriter writer(bad, {});
        for (std::uint64_t i = 0; i < 2000; ++i) {
            writer.AddLine(
                test::InvoiceLine(test::Registrant(InvoicePerson::Individual, 9000 + i)));
        }
        writer.AddLine("1,\"T1\",01");
        writer.Finish();
    }
    const auto emptyFull = Write("h_all_20261231.csv", {});
    const auto diffFirst =
        Write("diff_20261201.csv", {test::Registrant(InvoicePerson::Individual, 1)});
    struct Case {
        const char* name;
        std::vector<std::filesystem::path> files;
        FailureCode code;
        std::size_t line;
    };
    const Case cases[] = {
        {"wrong shape", {good, bad}, FailureCode::InvoiceFileNotInvoiceData, 2001},
        {"empty full file", {emptyFull}, FailureCode::InvoiceFileWithoutRecords, 0},
        {"full after diff", {diffFirst, good}, FailureCode::DownloadFullAfterDiff, 0},
    };
    for (const Case& c : cases) {
        const InvoiceImportOutcome outcome = Import(c.files);
        EXPECT_EQ(outcome.end, End::Refused) << c.name;
        ASSERT_TRUE(outcome.failure) << c.name;
        EXPECT_EQ(outcome.failure->code, c.code) << c.name << ": " << Describe(outcome.failure);
        EXPECT_EQ(outcome.failure->line, c.line) << c.name;
        EXPECT_NE(outcome.failure->detail.find(c.files.back().filename().string()),
                  std::string::npos)
            << c.name << ": " << outcome.failure->detail;
        // Even with a part already read into the work file, the data is unchanged and the work
        // file is gone.
        EXPECT_EQ(test::ReadBytes(paths_.dataFile), before) << c.name;
        EXPECT_EQ(Leftovers(), std::set<std::string>{}) << c.name;
    }
}

TEST_F(InvoiceImportTest, DiffsWithoutDataAreRefused) {
    const InvoiceImportOutcome outcome =
        Import({Write("diff_20261201.csv", Registrants(InvoicePerson::Individual, 1, 1))});
    EXPECT_EQ(outcome.end, End::Refused);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->code, FailureCode::InvoiceDataMissing);
}

TEST_F(InvoiceImportTest, AKilledImportLeavesTheOldDataAndTheNextOneRuns) {
    ImportFullSet();
    const auto before = test::ReadBytes(paths_.dataFile);
    // 200000 rows keep the child busy long enough to be killed in the middle.
    const auto big = Write("k_all_20261231.csv", Registrants(InvoicePerson::Individual, 200000, 1));
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        Import({big});
        // _Exit ends the child without running destructors or exit handlers, so nothing of its
        // copy of the fixture or of gtest runs on the way out.
        std::_Exit(0);
    }
    // Killed while it works: its lock goes with it, its work file stays behind.
    for (int i = 0; i < 500 && Leftovers().empty(); ++i) usleep(10000);
    // SIGKILL cannot be caught, so the child does no cleanup of its own.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(test::ReadBytes(paths_.dataFile), before);
    // The next import is not blocked by the dead child's lock, and it removes the work file left
    // behind.
    ImportOrFail(
        {Write("diff_20261201.csv", {test::Changed(individuals_[0], "2026-12-01", "新")})});
    EXPECT_EQ(Leftovers(), std::set<std::string>{});
    EXPECT_EQ(Find(individuals_[0])->name, "新");
}

TEST_F(InvoiceImportTest, AStoppedImportChangesNothing) {
    ImportFullSet();
    const auto before = test::ReadBytes(paths_.dataFile);
    // Stop is requested before the import starts, so it ends stopped without touching the data.
    stop_.request_stop();
    const InvoiceImportOutcome outcome =
        Import({Write("k_all_20261231.csv", Registrants(InvoicePerson::Individual, 10, 1))});
    EXPECT_EQ(outcome.end, End::Stopped);
    EXPECT_EQ(test::ReadBytes(paths_.dataFile), before);
    EXPECT_EQ(Leftovers(), std::set<std::string>{});
}

TEST_F(InvoiceImportTest, DamagedDataIsFoundOnOpenAndByItsCheck) {
    // Enough rows for the table to have leaf pages to damage.
    ImportOrFail({Write("k_all_20261130.csv", Registrants(InvoicePerson::Individual, 3000, 1))});
    // Leaves one leaf page readable and damages the others, which the check must then report.
    ASSERT_GT(test::DamageTableLeafPages(paths_.dataFile, 1), 0u);
    // An empty stop token, and the failure codes that belong to invoice data.
    const auto checked = CheckDatabaseFile(paths_.dataFile, {}, kInvoiceDataCodes);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().code, FailureCode::InvoiceDataDamaged);

    // Replaced by plain text, the file must open as damaged, not as missing.
    test::WriteBytes(paths_.dataFile,
                     "not a database at all, but long enough to look like one....");
    const auto opened = InvoiceData::Open(paths_.dataFile);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().code, FailureCode::InvoiceDataDamaged);
}

TEST_F(InvoiceImportTest, TheRegisterIsNoInvoiceData) {
    RegisterPaths registerPaths{dir_ / "corporations.db", dir_ / "corporations.lock"};
    const auto corporate = dir_ / "00_all_20261130.csv";
    // A national full file of one default row builds a corporate register beside the invoice data.
    test::WriteDownloadFile(corporate, {test::DownloadRow{}});
    ASSERT_EQ(ImportDownloadFiles(registerPaths, {corporate}, {}, {}).end,
              ImportOutcome::End::Completed);
    const auto opened = InvoiceData::Open(registerPaths.registerFile);
    ASSERT_FALSE(opened);
    // Opening a register file as invoice data is told apart from damage.
    EXPECT_EQ(opened.error().code, FailureCode::InvoiceDataOtherLayout);
}

}  // namespace
}  // namespace velmora::reg
