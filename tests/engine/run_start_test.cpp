/*
 * Checks the steps that come before a run: previewing the list, checking the start row and
 * columns, checking the output and report paths, building RunSettings from a RunRequest, and
 * checking that the data source can be read. A refusal is a Failure holding a FailureCode and a
 * detail text, and an empty StartRefusal means the step passed. The output checks run on real
 * files in a temporary folder, and the tests assert which earlier files a check removes: a refused
 * check leaves every file, while an accepted one clears the output and the report. The register
 * tests need the reference database built at VELMORA_REFERENCE_DB.
 */
#include "engine/run_start.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "engine/register_service.h"
#include "platform/system_files.h"
#include "support/download_data.h"
#include "support/test_files.h"
#include "texts/run_messages.h"

namespace velmora {
namespace {

// Builds the expected refusal. The detail defaults to empty, which is what most codes compare
// against, while the refusals that name a file carry its path as PathText renders it.
StartRefusal Refusal(FailureCode code, std::string detail = {}) {
    return Failure{code, std::move(detail)};
}

using test::TempDir;

// A missing file gives ListMissing and a folder gives ListUnreadable, both naming the path. A
// named pipe or /dev/null gives ListNotRegularFile. An empty file gives ListUnusable with no
// lines, and two blank lines give two preview lines but zero columns, which is still unusable.
// good.csv gives a column count of 3 from its wider second row, not 2 from its first.
TEST(RunStart, ListPreviewSaysWhyAListCannotBeUsed) {
    TempDir dir;
    test::WriteBytes(dir / "empty.csv", "");
    test::WriteBytes(dir / "blank.csv", "\r\n\r\n");
    test::WriteBytes(dir / "good.csv", "a,b\r\nc,d,e\r\n");
    // A pipe with no writer exists but is not a regular file. The test finishing shows the preview
    // refuses it without waiting on a read.
    ASSERT_EQ(mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.csv");
    const struct {
        std::filesystem::path path;
        StartRefusal refusal;
        std::size_t lines;
        std::size_t columns;
    } cases[] = {
        {dir / "missing.csv", Failure{FailureCode::ListMissing, PathText(dir / "missing.csv")}, 0,
         0},
        {dir / "folder.csv", Failure{FailureCode::ListUnreadable, PathText(dir / "folder.csv")}, 0,
         0},
        {dir / "pipe.csv", Refusal(FailureCode::ListNotRegularFile), 0, 0},
        {"/dev/null", Refusal(FailureCode::ListNotRegularFile), 0, 0},
        {dir / "empty.csv", Refusal(FailureCode::ListUnusable), 0, 0},
        {dir / "blank.csv", Refusal(FailureCode::ListUnusable), 2, 0},
        {dir / "good.csv", std::nullopt, 2, 3},
    };
    for (const auto& c : cases) {
        const ListPreviewLines preview = LoadListPreview(c.path, ListEncoding::Auto);
        EXPECT_EQ(preview.refusal, c.refusal) << c.path;
        EXPECT_EQ(preview.lines.size(), c.lines) << c.path;
        EXPECT_EQ(preview.columnCount, c.columns) << c.path;
    }
}

// The rows fix the order of the checks. The start row comes first, so "0" is refused even though
// number column 5 is also out of range, and "3" is beyond the two lines of this list. The number
// column follows: 0 is refused outright, while 2 leads to one confirmation whose answer gives Go
// or Declined. The name-and-address check comes last, and a row with -1 for the number column
// passes it without a question.
TEST(RunStart, ChecksBeforeTheOutputComeInTheirOrder) {
    TempDir dir;
    test::WriteBytes(dir / "list.csv", "name,address,number\r\nA,B,1234567890123\r\n");
    const ListPreviewLines preview = LoadListPreview(dir / "list.csv", ListEncoding::Auto);
    using Kind = StartVerdict::Kind;
    const struct {
        const char* name;
        std::optional<std::string> startRow;
        ColumnAssociation columns;
        bool confirm;
        Kind kind;
        StartRefusal failure;
        int questions;
    } cases[] = {
        {"start row first",
         "0",
         {-1, -1, 5},
         true,
         Kind::Refused,
         Refusal(FailureCode::StartRowBelowOne),
         0},
        {"start row beyond the list",
         "3",
         {0, 1, -1},
         true,
         Kind::Refused,
         Refusal(FailureCode::StartRowBeyondList),
         0},
        {"number column before association",
         std::nullopt,
         {-1, -1, 0},
         true,
         Kind::Refused,
         Refusal(FailureCode::NumberColumnInvalid),
         0},
        {"number column asked", std::nullopt, {-1, -1, 2}, true, Kind::Go, std::nullopt, 1},
        {"number column declined",
         std::nullopt,
         {-1, -1, 2},
         false,
         Kind::Declined,
         std::nullopt,
         1},
        {"association",
         std::nullopt,
         {0, -1, -1},
         true,
         Kind::Refused,
         Refusal(FailureCode::AssociationMissing),
         0},
        {"name and address", "2", {0, 1, -1}, true, Kind::Go, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        RunRequest request;
        request.listPath = dir / "list.csv";
        request.startRowText = c.startRow;
        request.columns = c.columns;
        int questions = 0;
        // The callback counts how often the check asks and returns the case's answer. The count
        // stays 0 when the check refuses or passes without asking.
        const StartVerdict verdict = CheckBeforeOutput(request, preview, [&] {
            ++questions;
            return c.confirm;
        });
        EXPECT_EQ(verdict.kind, c.kind) << c.name;
        EXPECT_EQ(verdict.failure, c.failure) << c.name;
        EXPECT_EQ(questions, c.questions) << c.name;
    }
}

// CheckOutput refuses an output that is the list itself or the reference database, and leaves the
// database bytes as they were. Accepting old.csv deletes it, so a run begins with no output file.
TEST(RunStart, OutputChecksProtectTheListAndTheProgramFiles) {
    TempDir dir;
    const DataFolder folder(dir / "db");
    std::filesystem::create_directory(folder.Root());
    test::WriteBytes(folder.ReferenceDatabaseFile(), "db");
    test::WriteBytes(dir / "list.csv", "a\r\n");
    test::WriteBytes(dir / "old.csv", "earlier output");
    RunRequest request;
    request.listPath = dir / "list.csv";
    EXPECT_EQ(CheckOutput(dir / "list.csv", request, folder), Refusal(FailureCode::OutputIsList));
    EXPECT_EQ(CheckOutput(folder.ReferenceDatabaseFile(), request, folder),
              Refusal(FailureCode::ProgramFileChosen));
    EXPECT_EQ(test::ReadBytes(folder.ReferenceDatabaseFile()), "db");
    EXPECT_EQ(CheckOutput(dir / "old.csv", request, folder), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(dir / "old.csv"));

    // A list kept inside the data folder counts as a program file, so even an unrelated output
    // path is refused.
    RunRequest fromDataFolder = request;
    fromDataFolder.listPath = folder.Root() / "tmp-00ff.dat";
    test::WriteBytes(fromDataFolder.listPath, "a\r\n");
    EXPECT_EQ(CheckOutput(dir / "out.csv", fromDataFolder, folder),
              Refusal(FailureCode::ProgramFileChosen));
}

// The list is deleted after its preview succeeded, so the output check must find it again. The
// refusal, ListMissing with the list's path, comes with both the earlier output and the report
// beside it (out_照合結果.csv, as reportBesideOutput is set) still in place.
TEST(RunStart, ListGoneSinceItsPreviewLeavesEveryEarlierOutput) {
    TempDir dir;
    const DataFolder folder(dir / "db");
    std::filesystem::create_directory(folder.Root());
    test::WriteBytes(dir / "list.csv", "a,b\r\n");
    RunRequest request;
    request.listPath = dir / "list.csv";
    request.reportBesideOutput = true;
    const ListPreviewLines preview = LoadListPreview(request.listPath, ListEncoding::Auto);
    ASSERT_FALSE(preview.refusal);
    std::filesystem::remove(request.listPath);
    test::WriteBytes(dir / "out.csv", "earlier output");
    test::WriteBytes(dir.Path() / u8"out_照合結果.csv", "earlier report");

    EXPECT_EQ(CheckOutput(dir / "out.csv", request, folder),
              Refusal(FailureCode::ListMissing, PathText(request.listPath)));
    EXPECT_EQ(test::ReadBytes(dir / "out.csv"), "earlier output");
    EXPECT_EQ(test::ReadBytes(dir.Path() / u8"out_照合結果.csv"), "earlier report");
}

// A report that is a folder or /dev/null gives OutputNotRegularFile naming it. A report in a
// missing folder, or under a regular file used as a folder, gives OutputFolderMissing naming that
// parent. Each case expects out.csv unchanged, so a failed report check never clears the output.
TEST(RunStart, ReportThatCannotBeWrittenLeavesTheEarlierOutput) {
    TempDir dir;
    const DataFolder folder(dir / "db");
    std::filesystem::create_directory(folder.Root());
    test::WriteBytes(dir / "list.csv", "a,b\r\n");
    std::filesystem::create_directory(dir / "adir");
    RunRequest request;
    request.listPath = dir / "list.csv";
    const struct {
        std::filesystem::path report;
        StartRefusal refusal;
    } cases[] = {
        {dir / "adir", Refusal(FailureCode::OutputNotRegularFile, PathText(dir / "adir"))},
        {"/dev/null", Refusal(FailureCode::OutputNotRegularFile, "/dev/null")},
        {dir / "none" / "r.csv", Refusal(FailureCode::OutputFolderMissing, PathText(dir / "none"))},
        {dir / "list.csv" / "r.csv",
         Refusal(FailureCode::OutputFolderMissing, PathText(dir / "list.csv"))},
    };
    for (const auto& c : cases) {
        // Rewritten each round so that every case starts with an earlier output in place.
        test::WriteBytes(dir / "out.csv", "earlier output");
        request.reportPath = c.report;
        EXPECT_EQ(CheckOutput(dir / "out.csv", request, folder), c.refusal) << c.report;
        EXPECT_EQ(test::ReadBytes(dir / "out.csv"), "earlier output") << c.report;
    }
}

TEST(RunStart, ReportChecksKeepItOffTheListTheOutputAndTheProgramFiles) {
    TempDir dir;
    const DataFolder folder(dir / "db");
    std::filesystem::create_directory(folder.Root());
    test::WriteBytes(folder.ReferenceDatabaseFile(), "db");
    test::WriteBytes(dir / "list.csv", "a\r\n");
    RunRequest request;
    request.listPath = dir / "list.csv";
    const struct {
        const char* name;
        std::filesystem::path report;
        StartRefusal refusal;
    } cases[] = {
        {"the list", dir / "LIST.csv", Refusal(FailureCode::OutputIsList)},
        {"the output", dir / "out.csv", Refusal(FailureCode::ReportIsOutput)},
        {"the output by another path", dir / "." / "out.csv", Refusal(FailureCode::ReportIsOutput)},
        {"a program file", folder.ReferenceDatabaseFile(), Refusal(FailureCode::ProgramFileChosen)},
        {"its own file", dir / "report.csv", std::nullopt},
    };
    for (const auto& c : cases) {
        test::WriteBytes(dir / "out.csv", "earlier output");
        test::WriteBytes(dir / "report.csv", "earlier report");
        request.reportPath = c.report;
        EXPECT_EQ(CheckOutput(dir / "out.csv", request, folder), c.refusal) << c.name;
        // A refused report leaves every file as it was; an accepted one clears both for the run.
        EXPECT_EQ(std::filesystem::exists(dir / "out.csv"), c.refusal.has_value()) << c.name;
        EXPECT_EQ(std::filesystem::exists(dir / "report.csv"), c.refusal.has_value()) << c.name;
    }
    // After all the cases, the list and the reference database still hold their first bytes.
    EXPECT_EQ(test::ReadBytes(dir / "list.csv"), "a\r\n");
    EXPECT_EQ(test::ReadBytes(folder.ReferenceDatabaseFile()), "db");
}

// An output that does not exist yet is the report's file all the same when both paths lead to it:
// both would be written into one file.
TEST(RunStart, ReportIsRefusedOnAnOutputNotWrittenYet) {
    TempDir dir;
    const DataFolder folder(dir / "db");
    std::filesystem::create_directory(folder.Root());
    // The link is a second path to dir. Together with "." and sub/.., where sub is never created,
    // it gives three spellings that all lead to new.csv, and each is refused.
    std::filesystem::create_directory_symlink(dir.Path(), dir / "link");
    RunRequest request;
    request.listPath = dir / "list.csv";
    test::WriteBytes(request.listPath, "a\r\n");
    for (const auto& report :
         {dir / "." / "new.csv", dir / "link" / "new.csv", dir / "sub" / ".." / "new.csv"}) {
        request.reportPath = report;
        EXPECT_EQ(CheckOutput(dir / "new.csv", request, folder),
                  Refusal(FailureCode::ReportIsOutput))
            << report;
    }
    // The check creates no output while refusing.
    EXPECT_FALSE(std::filesystem::exists(dir / "new.csv"));
}

// Without a report request the path is empty. With reportBesideOutput the report goes beside the
// output as name_照合結果.csv. An explicit reportPath set as well wins in BuildRunSettings.
TEST(RunStart, ReportGoesWhereTheRequestSays) {
    RunRequest request;
    EXPECT_EQ(ReportPathOf(request, "/d/out.csv"), std::filesystem::path());
    request.reportBesideOutput = true;
    EXPECT_EQ(ReportPathOf(request, "/d/out.csv"), std::filesystem::path(u8"/d/out_照合結果.csv"));
    request.reportPath = "/e/mine.csv";
    EXPECT_EQ(BuildRunSettings(request, "/d/out.csv", DataFolder("/db")).reportPath,
              std::filesystem::path("/e/mine.csv"));
}

// BuildRunSettings copies the request's fields and turns the start-row text into a number: " 12 "
// gives 12, while no text, abc and -3 give 0. The wait stays as text, and dataFolder is the
// DataFolder's root.
TEST(RunStart, SettingsComeFromTheRequest) {
    RunRequest request;
    request.listPath = "/l.csv";
    request.listEncoding = ListEncoding::Utf8;
    request.outputEncoding = OutputEncoding::Utf8;
    request.headerRow = false;
    request.columns = {2, 3, -1};
    request.waitSetting = "4";
    request.source = DataSource::Register;
    request.match = MatchMode::Tolerant;
    const struct {
        std::optional<std::string> startRow;
        std::size_t expected;
    } cases[] = {{std::nullopt, 0}, {" 12 ", 12}, {"abc", 0}, {"-3", 0}};
    for (const auto& c : cases) {
        request.startRowText = c.startRow;
        const RunSettings settings = BuildRunSettings(request, "/o.csv", DataFolder("/db"));
        EXPECT_EQ(settings.startRow, c.expected);
        EXPECT_EQ(settings.listPath, request.listPath);
        EXPECT_EQ(settings.outputPath, std::filesystem::path("/o.csv"));
        EXPECT_EQ(settings.dataFolder, std::filesystem::path("/db"));
        EXPECT_EQ(settings.listEncoding, ListEncoding::Utf8);
        EXPECT_EQ(settings.outputEncoding, OutputEncoding::Utf8);
        EXPECT_FALSE(settings.headerRow);
        EXPECT_EQ(settings.columns.nameColumn, 2);
        EXPECT_EQ(settings.waitSetting, "4");
        EXPECT_EQ(settings.source, DataSource::Register);
        EXPECT_EQ(settings.match, MatchMode::Tolerant);
    }
}

// A site run needs only the reference database copied in here. A register run with no register
// file gives RegisterMissing, and a file of other bytes gives RegisterDamaged.
TEST(RunStart, RegisterRunNeedsARegisterItCanRead) {
    TempDir dir;
    const DataFolder folder(dir.Path());
    std::filesystem::copy_file(VELMORA_REFERENCE_DB, folder.ReferenceDatabaseFile());
    EXPECT_EQ(CheckDataSource(DataSource::Site, folder), std::nullopt);
    ASSERT_TRUE(CheckDataSource(DataSource::Register, folder));
    EXPECT_EQ(CheckDataSource(DataSource::Register, folder)->code, FailureCode::RegisterMissing);
    // SQLite's "not a database": the register is damaged, and must be imported again.
    test::WriteBytes(folder.RegisterFile(), "not a database at all");
    ASSERT_TRUE(CheckDataSource(DataSource::Register, folder));
    EXPECT_EQ(CheckDataSource(DataSource::Register, folder)->code, FailureCode::RegisterDamaged);
}

// A register run removes the temporary register a killed import left, unless an import runs.
TEST(RunStart, RegisterRunRemovesWhatAKilledImportLeft) {
    TempDir dir;
    const DataFolder folder(dir.Path());
    std::filesystem::copy_file(VELMORA_REFERENCE_DB, folder.ReferenceDatabaseFile());
    const auto download = dir / "13_tokyo_all_20261130.csv";
    test::WriteDownloadFile(download, {test::DownloadRow{}});
    // A completed import first gives a working register, so only the leftover file is left to
    // decide the outcome.
    ASSERT_EQ(ImportIntoRegister(folder, {download}, {}, {}).end,
              reg::ImportOutcome::End::Completed);
    // The leftover takes the register file's name with an .import- suffix and sixteen hex digits.
    const auto leftover = folder.RegisterFile().string() + ".import-0123456789abcdef";
    test::WriteBytes(leftover, "half a register");
    {
        // Holding the import lock stands for a running import. The check then passes and leaves
        // the leftover in place.
        auto running = reg::ImportLock::Acquire(folder.RegisterLockFile());
        ASSERT_TRUE(running);
        EXPECT_EQ(CheckDataSource(DataSource::Register, folder), std::nullopt);
        EXPECT_TRUE(std::filesystem::exists(leftover));
    }
    // Once the lock is released at the end of the block, the same check removes the leftover.
    EXPECT_EQ(CheckDataSource(DataSource::Register, folder), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(leftover));
}

// Every run resolves addresses: a reference database that is missing or cannot be read refuses
// the start, whatever the source.
TEST(RunStart, EveryRunNeedsAReferenceDatabaseItCanRead) {
    TempDir dir;
    const DataFolder folder(dir.Path());
    // The null entry stands for a missing database and the text for a damaged one. Both sources
    // must refuse with DatabaseFailed and a detail that begins with the database path.
    for (const char* content : {static_cast<const char*>(nullptr), "not a database at all"}) {
        // Removing it first makes the missing case truly missing. Removing an absent file does
        // nothing.
        std::filesystem::remove(folder.ReferenceDatabaseFile());
        if (content != nullptr) test::WriteBytes(folder.ReferenceDatabaseFile(), content);
        for (const DataSource source : {DataSource::Site, DataSource::Register}) {
            const StartRefusal refusal = CheckDataSource(source, folder);
            ASSERT_TRUE(refusal) << (content == nullptr ? "missing" : content);
            EXPECT_EQ(refusal->code, FailureCode::DatabaseFailed);
            EXPECT_TRUE(refusal->detail.starts_with(PathText(folder.ReferenceDatabaseFile())));
        }
    }
}

}  // namespace
}  // namespace velmora
