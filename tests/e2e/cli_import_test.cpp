/*
 * End-to-end tests of `velmora-cli import`. Each test writes download files into a temporary
 * folder, runs the CLI as a child process against its `db` data folder, and checks the exit code,
 * the exact stderr or stdout text and the register's bytes. ImportFirstRegister and
 * ExpectRegisterKept work as a pair: the first records the register's bytes in before_ after a
 * successful import, and the second compares against them and checks that the folder holds only
 * the register and its lock. CliInvoiceImportTest reuses the same helpers, so one run can mix
 * corporate and invoice files.
 */
#include <gtest/gtest.h>
#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <thread>

#include "support/download_data.h"
#include "support/invoice_data.h"
#include "support/process.h"
#include "support/register_damage.h"
#include "support/test_files.h"

namespace velmora {
namespace {

using test::DownloadRow;
using test::TempDir;
using namespace std::chrono;

// The serial becomes sequenceNumber, and the corporate number is built by CorporateNumberFrom from
// 2000000 + serial, so serial 7 is built from 2000007; the duplicate case rebuilds Corporation(7)
// to name that number in the expected message.
DownloadRow Corporation(std::uint64_t serial, std::string name) {
    DownloadRow row;
    row.sequenceNumber = std::to_string(serial);
    row.corporateNumber = test::CorporateNumberFrom(2000000 + serial);
    row.name = std::move(name);
    return row;
}

// Serials run from 1 to count, so count 0 gives an empty vector and row i is named with its own
// number.
std::vector<DownloadRow> ManyRows(std::uint64_t count) {
    std::vector<DownloadRow> rows;
    for (std::uint64_t i = 1; i <= count; ++i) {
        rows.push_back(Corporation(i, "株式会社テスト" + std::to_string(i)));
    }
    return rows;
}

// Every run uses a fresh TempDir, so no register or lock survives from one test to the next.
class CliImportTest : public ::testing::Test {
  protected:
    // Only the folder is made, with no register, so tests that need one must import a full file
    // first.
    void SetUp() override { std::filesystem::create_directory(DataDir()); }

    std::filesystem::path DataDir() const { return dir_ / "db"; }
    std::filesystem::path Register() const { return DataDir() / "corporations.db"; }

    // The command and data folder go before the caller's arguments, so every run targets this
    // fixture's folder and a case can still pass no arguments at all.
    test::ProcessResult Import(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"import", "--data-dir", DataDir().string()});
        return test::RunProgram(VELMORA_CLI, arguments, dir_.Path());
    }

    // Download files go into dir_, not the data folder, so they never show up in
    // ExpectRegisterKept's listing; the path is returned as an argument for Import.
    std::string Write(const std::string& name, const std::vector<DownloadRow>& rows) {
        test::WriteDownloadFile(dir_ / name, rows);
        return (dir_ / name).string();
    }

    /** Imports a small register that later refusals must leave as it is. */
    void ImportFirstRegister() {
        // The `_all_` name marks these as full data; the refusal cases show that a name telling no
        // kind is refused.
        const auto result = Import(
            {Write("13_tokyo_all_20261101.csv", {Corporation(1, "一"), Corporation(2, "二")})});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The stored bytes are the baseline that every later ExpectRegisterKept compares against.
        before_ = test::ReadBytes(Register());
    }

    /** The register as it was, and nothing but it and its lock in the data folder. */
    void ExpectRegisterKept() {
        EXPECT_EQ(test::ReadBytes(Register()), before_);
        std::vector<std::string> names;
        // A temporary register or any other file left behind would add a name here and fail the
        // comparison below.
        for (const auto& entry : std::filesystem::directory_iterator(DataDir())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"corporations.db", "corporations.lock"}));
    }

    /** Waits until an import has begun writing its temporary register. */
    bool WaitForTemporaryRegister() {
        // Polls every 5 ms for up to 60 seconds and returns false on timeout, so the caller's
        // ASSERT fails instead of hanging or signalling a process that has not started writing.
        const auto deadline = steady_clock::now() + seconds(60);
        while (steady_clock::now() < deadline) {
            for (const auto& entry : std::filesystem::directory_iterator(DataDir())) {
                if (entry.path().filename().string().starts_with("corporations.db.import-")) {
                    return true;
                }
            }
            std::this_thread::sleep_for(milliseconds(5));
        }
        return false;
    }

    TempDir dir_;
    std::string before_;
};

TEST_F(CliImportTest, ImportEndsWithOneLineAndStatusTellsWhatTheRegisterHolds) {
    std::vector<DownloadRow> full{Corporation(1, "一"), Corporation(2, "二"), Corporation(3, "三")};
    // The first digit always changes, because '9' becomes '1' and anything else becomes '9', so
    // the check fails and the row is skipped and counted.
    full[2].corporateNumber[0] = full[2].corporateNumber[0] == '9' ? '1' : '9';  // a wrong check
    DownloadRow renamed = full[0];
    // This row keeps row 1's corporate number, so the diff renames 一 instead of adding a
    // corporation, and its updateDate becomes the data date.
    renamed.process = "11";
    renamed.name = "一（新）";
    renamed.updateDate = "2026-12-01";
    const auto result = Import({Write("13_tokyo_all_20261130.csv", full),
                                Write("diff_20261201.csv", {renamed, Corporation(4, "四")})});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    // The counts work out as follows: 2 good rows from the full file plus 2 diff rows make 4
    // imported, but the register holds 3, namely 一 renamed, 二 and 四; the elapsed time varies, so
    // only its shape is matched.
    EXPECT_TRUE(std::regex_match(
        result.err,
        std::regex("法人番号データを取り込みました: 4件（データベース 3件、データの日付 "
                   "2026-12-01、所要時間 [0-9]+\\.[0-9]秒）。法人番号の誤っている 1行は取り込んで"
                   "いません\n")))
        << result.err;

    // Status goes to stdout, with stderr empty, and lists the files in the order they were given.
    const auto status = Import({"--status"});
    EXPECT_EQ(status.exitCode, 0) << status.err;
    EXPECT_EQ(status.err, "");
    EXPECT_TRUE(std::regex_match(
        status.out, std::regex("データの日付: 2026-12-01\n件数: 3\n"
                               "取り込み日時: [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z\n"
                               "ファイル:\n  13_tokyo_all_20261130.csv\n  diff_20261201.csv\n")))
        << status.out;
}

// Each case must exit 2 and leave the first register byte for byte, with no temporary file left in
// the data folder.
TEST_F(CliImportTest, RefusalsExitWithTwoAndChangeNothing) {
    ImportFirstRegister();
    const std::string good = test::DownloadLine(Corporation(5, "五"));
    const auto wrongColumns = dir_ / "diff_20261201.csv";
    test::WriteBytes(wrongColumns, good + "\r\n" + good + "\r\n1,2,3\r\n");
    const auto listFile = dir_ / "list.csv";
    // The file is a Shift-JIS list with a header; its name says neither full nor diff.
    test::WriteBytes(listFile, test::Sjis("会社名,住所\r\n山田商事,東京都\r\n"));
    // Full files that would leave an empty register: nothing in them, or no number that passes.
    const auto empty = dir_ / "13_tokyo_all_20261201.csv";
    test::WriteBytes(empty, "");
    const auto emptyInZip = dir_ / "14_kanagawa_all_20261201.zip";
    test::WriteZip(emptyInZip, {{"14_kanagawa_all_20261201.csv", ""}});
    std::vector<DownloadRow> badNumbers = ManyRows(3);
    for (DownloadRow& row : badNumbers) {
        // '9' wraps to '1' and any other digit goes up by one, so every number changes and all
        // three fail their check.
        row.corporateNumber[0] = row.corporateNumber[0] == '9' ? '1' : row.corporateNumber[0] + 1;
    }
    const std::string allBad = Write("15_niigata_all_20261201.csv", badNumbers);
    const std::string withoutRecords =
        "全件データに取り込める法人の行がありません（法人番号の検査用数字が合わない行は取り込みま"
        "せん）。法人番号データベースは変更していません。\n";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        // A trailing "..." means only the start is compared, for messages whose rest is not pinned
        // down here.
        std::string err;  // the whole of stderr, or its start when it ends in "..."
    } cases[] = {
        {"a row of three columns",
         {wrongColumns.string()},
         "法人番号データ（基本3情報）の形式ではない行があります（3行目）。\n" +
             wrongColumns.string() + "\n"},
        {"a name that tells no kind",
         {listFile.string()},
         "ファイル名から全件データか差分データかを判断できません。..."},
        {"no files",
         {},
         "velmora-cli: import needs the download files to read\n"
         "Try 'velmora-cli --help' for more information.\n"},
        {"an unknown option",
         {"--overwrite"},
         "velmora-cli: unknown option for import: --overwrite\n"
         "Try 'velmora-cli --help' for more information.\n"},
        {"status with files", {"--status", listFile.string()}, "velmora-cli: import --status..."},
        {"status with force", {"--status", "--force"}, "velmora-cli: import --status takes no..."},
        {"verify with files", {"--verify", listFile.string()}, "velmora-cli: import --verify..."},
        {"verify with status", {"--verify", "--status"}, "velmora-cli: import takes --status..."},
        {"a full file listing a corporation twice",
         {Write("11_saitama_all_20261201.csv",
                {Corporation(7, "七"), Corporation(8, "八"), Corporation(7, "七")})},
         "全件データに同じ法人（法人番号 " + Corporation(7, "七").corporateNumber +
             "）の最新の情報が2回あります（1行目と3行目）。全件データには各法人が1回だけ載るため、"
             "取り込みませんでした。法人番号データベースは変更していません。\n" +
             (dir_ / "11_saitama_all_20261201.csv").string() + "\n"},
        {"an empty full file", {empty.string()}, withoutRecords + empty.string() + "\n"},
        {"an empty full file in a zip",
         {emptyInZip.string()},
         withoutRecords + emptyInZip.string() + "\n"},
        {"a full file whose numbers all fail", {allBad}, withoutRecords + allBad + "\n"},
        {"an empty full file beside a good one",
         {Write("12_chiba_all_20261201.csv", ManyRows(3)), empty.string()},
         withoutRecords + empty.string() + "\n"},
    };
    for (const auto& c : cases) {
        const auto result = Import(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.name;
        if (c.err.ends_with("...")) {
            // The three dots are cut off before the prefix comparison.
            EXPECT_TRUE(result.err.starts_with(c.err.substr(0, c.err.size() - 3))) << c.name << "\n"
                                                                                   << result.err;
        } else {
            EXPECT_EQ(result.err, c.err) << c.name;
        }
        // This is checked after every case, so a refusal that leaves a partial write is caught at
        // the case that made it.
        ExpectRegisterKept();
    }
}

// Full files that hold under half the register's rows are most likely a wrong or cut-off file:
// they replace it only with --force, and the message names both counts.
TEST_F(CliImportTest, FullFilesThatWouldHalveTheRegisterNeedForce) {
    ASSERT_EQ(Import({Write("13_tokyo_all_20261101.csv", ManyRows(5))}).exitCode, 0);
    const std::string five = test::ReadBytes(Register());
    const std::string two = Write("13_tokyo_all_20261201.csv", ManyRows(2));

    // Two rows against five is under half (2 < 2.5), so the run is refused and the register keeps
    // its five rows.
    auto result = Import({two});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err,
              "取り込むと法人番号データベースの件数が 5件から 2件に減ります（半分未満）。"
              "ファイルが正しい場合は --force を付けて実行してください。"
              "法人番号データベースは変更していません。\n");
    EXPECT_EQ(test::ReadBytes(Register()), five);

    // Half of it is no shrink worth asking about.
    result = Import({"--force", two});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.find("データベース 2件") != std::string::npos) << result.err;
    // The register now holds 2, and 1 row is exactly half, not under, so no --force is needed.
    result = Import({Write("13_tokyo_all_20261202.csv", ManyRows(1))});
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

TEST_F(CliImportTest, WithoutARegisterStatusAndDiffsAreRefused) {
    const std::string missing =
        "法人番号データベースがありません。先に国税庁の全件データを取り込んでください。\n" +
        Register().string() + "\n";
    auto result = Import({"--status"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, missing);
    result = Import({Write("diff_20261201.csv", {Corporation(1, "一")})});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, missing);
    // A refused diff must not create an empty register as a side effect.
    EXPECT_FALSE(std::filesystem::exists(Register()));

    // A data folder that does not exist is refused with its own message, before any register
    // check.
    result = test::RunProgram(VELMORA_CLI,
                              {"import", "--data-dir", (dir_ / "nowhere").string(), "--status"},
                              dir_.Path());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "データフォルダが見つかりません: " + (dir_ / "nowhere").string() + "\n");
}

// --verify runs SQLite's check over the register in place: exit 0 when it finds nothing, 3 when it
// finds damage, 2 without a register; it changes nothing.
TEST_F(CliImportTest, VerifyTellsWhetherTheRegisterIsDamaged) {
    auto result = Import({"--verify"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.starts_with("法人番号データベースがありません。")) << result.err;

    // The 2000 rows give the table enough leaf pages for DamageTableLeafPages; the data date in
    // the message comes from the rows, not from the 20261130 in the file name.
    ASSERT_EQ(Import({Write("13_tokyo_all_20261130.csv", ManyRows(2000))}).exitCode, 0);
    result = Import({"--verify"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "法人番号データベースを検査しました。異常はありません（2000件、データの日付 "
              "2018-04-02）。\n");

    // ASSERT_GT makes sure the helper really damaged something, so exit 3 below reflects real
    // damage.
    ASSERT_GT(test::DamageTableLeafPages(Register(), 3), 0u);
    const std::string damaged = test::ReadBytes(Register());
    result = Import({"--verify"});
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_TRUE(result.err.starts_with(
        "法人番号データベースが壊れています。全件データから取り込み直してください。\n" +
        Register().string() + "\n"))
        << result.err;
    // Verify only reads: the damaged bytes are left as they were.
    EXPECT_EQ(test::ReadBytes(Register()), damaged);

    // A file that is no database at all is damage too.
    test::WriteBytes(Register(), std::string(8192, 'x'));
    result = Import({"--verify"});
    EXPECT_EQ(result.exitCode, 3) << result.err;
}

TEST_F(CliImportTest, ASecondImportAtTheSameTimeIsRefused) {
    ImportFirstRegister();
    // The file opens without O_CREAT, relying on the lock file that ImportFirstRegister left;
    // LOCK_NB makes the test fail at once, not wait, if something already holds it.
    const int fd = ::open((DataDir() / "corporations.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const auto result = Import({Write("13_tokyo_all_20261130.csv", {Corporation(3, "三")})});
    ::close(fd);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err,
              "このデータフォルダでは別の取り込みが実行中です。終わってから実行してください。\n" +
                  DataDir().string() + "\n");
    ExpectRegisterKept();
}

// Beyond a file size limit writes fail, as on a full disk: a message and exit 1, not a crash.
TEST_F(CliImportTest, AFailingWriteExitsWithOneAndChangesNothing) {
    ImportFirstRegister();
    const std::string full = Write("13_tokyo_all_20261130.csv", ManyRows(5000));
    // ulimit -f caps the size of files the CLI may write, and exec keeps the limit and the exit
    // code on the same process; a 5000-row register goes past that cap, so a write fails partway
    // through.
    const auto result = test::RunProgram("/bin/sh",
                                         {"-c", "ulimit -f 256 && exec \"$0\" \"$@\"", VELMORA_CLI,
                                          "import", "--data-dir", DataDir().string(), full},
                                         dir_.Path());
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(
        result.err.starts_with("法人番号データベースを書き込めませんでした。"
                               "ディスクの空き容量と書き込み権限を確認してください。\n" +
                               Register().string() + "\n"))
        << result.err;
    ExpectRegisterKept();
}

TEST_F(CliImportTest, CtrlCStopsTheImportAndKeepsTheRegister) {
    ImportFirstRegister();
    // The 200000 rows keep the import busy long enough to signal it while the temporary register
    // is being written.
    const std::string full = Write("13_tokyo_all_20261130.csv", ManyRows(200000));
    test::ChildProcess cli(VELMORA_CLI, {"import", "--data-dir", DataDir().string(), full},
                           dir_.Path());
    ASSERT_TRUE(WaitForTemporaryRegister());
    cli.Signal(SIGINT);
    const auto result = cli.Wait(seconds(60));
    // 130 is 128 plus SIGINT's number 2: the CLI reports being interrupted by its exit code.
    EXPECT_EQ(result.exitCode, 130);
    EXPECT_EQ(result.err, "取り込みを中断しました。法人番号データベースは元のままです。\n");
    ExpectRegisterKept();
}

// A killed import leaves its temporary register, never a lock: the next import runs and clears it.
TEST_F(CliImportTest, AfterAKilledImportTheNextOneRuns) {
    ImportFirstRegister();
    const std::string full = Write("13_tokyo_all_20261130.csv", ManyRows(200000));
    {
        test::ChildProcess cli(VELMORA_CLI, {"import", "--data-dir", DataDir().string(), full},
                               dir_.Path());
        ASSERT_TRUE(WaitForTemporaryRegister());
        cli.Signal(SIGKILL);
        // SIGKILL cannot be caught, so the temporary register stays behind and only the kernel
        // releases the lock.
        EXPECT_EQ(cli.Wait(seconds(60)).exitCode, 128 + SIGKILL);
    }
    EXPECT_EQ(test::ReadBytes(Register()), before_);

    // One row against a register of two is exactly half, so this runs without --force;
    // ExpectRegisterKept then shows the leftover temporary file is gone.
    const auto result = Import({Write("13_tokyo_all_20261201.csv", {Corporation(9, "九")})});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The new register becomes the baseline, because ExpectRegisterKept compares bytes as well as
    // names.
    before_ = test::ReadBytes(Register());
    ExpectRegisterKept();  // only the register and its lock
    const auto status = Import({"--status"});
    EXPECT_NE(status.out.find("件数: 1\n"), std::string::npos) << status.out;
}

// Invoice files beside corporate ones: sorted by their content, each set into its own data.
class CliInvoiceImportTest : public CliImportTest {
  protected:
    std::string WriteInvoices(const std::string& name, const std::vector<test::InvoiceRow>& rows) {
        test::WriteInvoiceFile(dir_ / name, rows);
        return (dir_ / name).string();
    }

    // Registrants get consecutive numbers starting at first, so separate calls with distant starts
    // (1 and 50) do not overlap.
    static std::vector<test::InvoiceRow> Registrants(test::InvoicePerson person, int count,
                                                     std::uint64_t first) {
        std::vector<test::InvoiceRow> rows;
        for (int i = 0; i < count; ++i) rows.push_back(test::Registrant(person, first + i));
        return rows;
    }
};

TEST_F(CliInvoiceImportTest, MixedFilesGoToTheirOwnDataAndStatusTellsBoth) {
    auto individuals = Registrants(test::InvoicePerson::Individual, 3, 1);
    // The row counts toward the 4 in the message but not toward the individuals kept, which leaves
    // 2 individuals and 2 corporations.
    individuals[2].latest = "0";  // history: counted, not kept
    const auto result =
        Import({WriteInvoices("k_all_20261130.csv", individuals),
                Write("13_tokyo_all_20261130.csv", {Corporation(1, "一")}),
                WriteInvoices("h_all_20261130.csv",
                              Registrants(test::InvoicePerson::Corporation, 2, 100))});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(std::regex_match(
        result.err,
        std::regex("法人番号データを取り込みました: 1件（[^\n]*）\n"
                   "インボイスデータを取り込みました: 4件（データベース 個人 2件・法人 2件、"
                   "データの日付 2023-09-01、所要時間 [0-9]+\\.[0-9]秒）。"
                   "過去の履歴 1行は取り込んでいません\n")))
        << result.err;
    EXPECT_TRUE(std::filesystem::exists(DataDir() / "invoices.db"));

    // The corporate part comes first with its own data date of 2018-04-02, then a blank line, then
    // the invoice part with per-kind counts.
    const auto status = Import({"--status"});
    EXPECT_EQ(status.exitCode, 0) << status.err;
    EXPECT_TRUE(std::regex_match(
        status.out, std::regex("データの日付: 2018-04-02\n件数: 1\n取り込み日時: [^\n]*\n"
                               "ファイル:\n  13_tokyo_all_20261130.csv\n\n"
                               "インボイスデータ\nデータの日付: 2023-09-01\n件数: 4\n"
                               "個人: 2件（全件取込済み）\n法人: 2件（全件取込済み）\n"
                               "取り込み日時: [^\n]*\nファイル:\n  k_all_20261130.csv\n"
                               "  h_all_20261130.csv\n")))
        << status.out;
}

TEST_F(CliInvoiceImportTest, ANameTellingNeitherKindNeedsFullOrDiff) {
    const auto renamed =
        WriteInvoices("download (3).csv", Registrants(test::InvoicePerson::Corporation, 2, 1));
    // This invoice file's name holds no kind, so it is refused and the message suggests --full or
    // --diff.
    const auto refused = Import({renamed});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("ファイル名から全件データか差分データかを判断できません。"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--full または --diff でも指定できます。"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(std::filesystem::exists(DataDir() / "invoices.db"));

    const auto full = Import({"--full", renamed});
    EXPECT_EQ(full.exitCode, 0) << full.err;
    const auto status = Import({"--status"});
    // Status exits 0 even though the corporate register is missing: that part goes to stderr and
    // the invoice part to stdout.
    EXPECT_NE(status.out.find("法人: 2件（全件取込済み）\n"), std::string::npos) << status.out;
    // Without a register, its part of the status says so and the invoice part still shows.
    EXPECT_NE(status.err.find("法人番号データベースがありません。"), std::string::npos)
        << status.err;
    EXPECT_EQ(status.exitCode, 0);

    auto change = test::Changed(test::Registrant(test::InvoicePerson::Corporation, 1), "2026-12-01",
                                "新しい名前");
    // A diff file with an unreadable name goes through when --diff names its kind.
    const auto diff = Import({"--diff", WriteInvoices("download (4).csv", {change})});
    EXPECT_EQ(diff.exitCode, 0) << diff.err;
    EXPECT_NE(diff.err.find("インボイスデータを取り込みました: 1件"), std::string::npos)
        << diff.err;
}

TEST_F(CliInvoiceImportTest, FullFilesThatWouldHalveAKindNeedForce) {
    ASSERT_EQ(Import({WriteInvoices("k_all_20261130.csv",
                                    Registrants(test::InvoicePerson::Individual, 5, 1))})
                  .exitCode,
              0);
    const auto before = test::ReadBytes(DataDir() / "invoices.db");
    const auto few =
        WriteInvoices("k_all_20261231.csv", Registrants(test::InvoicePerson::Individual, 2, 50));
    // Two individuals against five is under half, so the run is refused and invoices.db stays byte
    // for byte as it was.
    const auto refused = Import({few});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("インボイスデータベースの個人の件数が 5件から 2件に減ります"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(test::ReadBytes(DataDir() / "invoices.db"), before);
    EXPECT_EQ(Import({"--force", few}).exitCode, 0);
}

TEST_F(CliInvoiceImportTest, AFileOfNeitherKindIsRefusedAndNothingIsImported) {
    const auto invoices =
        WriteInvoices("k_all_20261130.csv", Registrants(test::InvoicePerson::Individual, 2, 1));
    test::WriteBytes(dir_ / "k_all_list.csv", "会社名,住所\r\n");
    // The good invoice file comes first, yet the unrecognised second file stops the whole run, so
    // no invoices.db is created.
    const auto result = Import({invoices, (dir_ / "k_all_list.csv").string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("のどちらの形式でもない行があります（1行目）"), std::string::npos)
        << result.err;
    EXPECT_FALSE(std::filesystem::exists(DataDir() / "invoices.db"));
}

TEST_F(CliInvoiceImportTest, FullAndDiffTogetherAreAUsageError) {
    // The flag check comes before any file is read, so x.csv need not exist.
    const auto result = Import({"--full", "--diff", "x.csv"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("import takes --full or --diff, not both"), std::string::npos)
        << result.err;
}

}  // namespace
}  // namespace velmora
