/*
 * Runs the built CLI as a child process, in a fresh temporary folder, against a small raw HTTP
 * server and a copy of a reference database, then checks exit codes, exact stderr text and the
 * bytes of the list and output files. The fixture's SetUp copies the database and fixes the list
 * and output paths. Cli puts --data-dir and --site in front of each test's own arguments. The
 * refusal tests expect exit code 2 with the message as a terminal shows it and an earlier output
 * left byte for byte. The full-disk run expects exit code 1 and a cut that falls between whole
 * rows.
 */
#include <gtest/gtest.h>

#include "support/match_summary.h"
#include "support/process.h"
#include "support/raw_http_server.h"
#include "support/test_files.h"

namespace velmora {
namespace {

using test::Sjis;
using test::TempDir;

// The output's title line, Shift_JIS-encoded and ending in CR LF. Every expected output starts
// with it, and the full-disk test uses its size to skip past it.
const std::string kHeader = Sjis("\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n");

// The message as a terminal shows it: the window's CR LF line breaks become LF.
std::string Shown(std::string_view message) {
    std::string text;
    for (const char c : message) {
        if (c != '\r') text.push_back(c);
    }
    // One LF is added at the end, so "a\r\nb" becomes "a\nb\n", which matches the trailing newline
    // the CLI prints after a message.
    return text + "\n";
}

// Each test gets its own TempDir, its own database copy and its own server, so nothing one test
// writes reaches another.
class CliTest : public ::testing::Test {
  protected:
    // Runs only ever point --data-dir at the copy under db, so the reference database file itself
    // is never passed to the CLI.
    void SetUp() override {
        std::filesystem::create_directory(dir_ / "db");
        std::filesystem::copy_file(VELMORA_REFERENCE_DB, dir_ / "db" / "vlm_data.db");
        list_ = dir_ / "list.csv";
        output_ = dir_ / "out.csv";
    }

    // The arguments are taken by value, so inserting --data-dir and --site at the front leaves the
    // caller's vector as it was. The child runs with the temporary folder as its working
    // directory.
    test::ProcessResult Cli(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(),
                         {"--data-dir", (dir_ / "db").string(), "--site", site_.Base()});
        return test::RunProgram(VELMORA_CLI, arguments, dir_.Path());
    }

    std::vector<std::string> ListArgs() { return {"--list", list_.string(), "--output", output_}; }

    // A stand-in that knows one corporation's detail page and nothing else.
    test::RawHttpServer site_{[](const std::string& request, std::size_t) {
        // The trailing space is where the query ends in the request line, before the HTTP version.
        // A longer number such as 92345678901234 therefore does not match. Every other request
        // still gets a 200 page that holds no corporation.
        if (request.find("selHouzinNo=9234567890123 ") == std::string::npos) {
            return test::RawHttpServer::Ok("<html><body>not found</body></html>");
        }
        return test::RawHttpServer::Ok(
            "<dl>\r\n<dt>商号又は名称</dt>\r\n<dd>株式会社ＡＢＣ</dd>\r\n"
            "<dt>本店又は主たる事務所の所在地</dt>\r\n<dd>大阪府大阪市北区1-1</dd>\r\n</dl>\r\n");
    }};
    TempDir dir_;
    std::filesystem::path list_;
    std::filesystem::path output_;
};

TEST_F(CliTest, RunWritesTheOutputListAndLeavesTheListAlone) {
    // The rows cover, in order: a quoted name with half-width parentheses; a blank line; a quoted
    // name holding a comma and doubled quotes, with a full-width number, ending in LF alone; a
    // number only; and a name alone, ending in CR alone.
    const std::string list = Sjis(
        "会社名,住所,法人番号\r\n"
        "\"山田商事(株)\",東京都千代田区千代田1-1,\r\n"
        "\r\n"
        "\"A,B \"\"C\"\"\",,９２３４５６７８９０１２３\n"
        ",,9876543210987\r\n"
        "名前だけ\r");
    test::WriteBytes(list_, list);
    auto args = ListArgs();
    args.insert(args.end(),
                {"--name-column", "0", "--address-column", "1", "--number-column", "2"});
    const auto result = Cli(args);

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The stand-in's top page holds no token, so the search row's request fails and keeps its
    // values; 9876543210987 fails the check digit; the last row has nothing to look up. The blank
    // line is no row. No progress bar: stderr is not a terminal.
    EXPECT_EQ(result.err, test::MatchSummaryShown(
                              {.match = 1, .badNumber = 1, .failed = 1, .nothingToLookUp = 1}));
    // The full-width number comes out in ASCII digits, with the name and address from the detail
    // page and a detail URL of site_.Base() followed by the detail path. The first row's
    // half-width parentheses come out full-width.
    EXPECT_EQ(test::ReadBytes(output_),
              kHeader +
                  Sjis("\"\",\"山田商事（株）\",\"東京都千代田区千代田1-1\",\"\"\r\n"
                       "\"9234567890123\",\"株式会社ＡＢＣ\",\"大阪府大阪市北区1-1\",\"") +
                  site_.Base() +
                  Sjis("henkorireki-johoto.html?selHouzinNo=9234567890123\"\r\n"
                       "\"9876543210987\",\"\",\"\",\"\"\r\n"
                       "\"\",\"名前だけ\",\"\",\"\"\r\n"));
    // The list is read back byte for byte, so any rewrite of the input, even one that only changes
    // line endings, fails here.
    EXPECT_EQ(test::ReadBytes(list_), list);
    // The data folder must hold no work file once the run is over.
    EXPECT_FALSE(test::HoldsWorkFile(dir_ / "db"));
}

TEST_F(CliTest, StartRowAndNoHeader) {
    // With --no-header, the first line counts as row 1, so --start-row 2 skips "a,1". The output
    // still opens with the title line.
    test::WriteBytes(list_, "a,1\r\nb,2\r\nc,3\r\n");
    auto args = ListArgs();
    args.insert(args.end(),
                {"--no-header", "--start-row", "2", "--name-column", "0", "--address-column", "1"});
    const auto result = Cli(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(test::ReadBytes(output_),
              kHeader + "\"\",\"b\",\"2\",\"\"\r\n\"\",\"c\",\"3\",\"\"\r\n");
}

TEST_F(CliTest, StartChecksRefuseWithTheWindowsMessages) {
    const struct {
        const char* name;
        std::string list;
        std::vector<std::string> extra;
        const char* message;
    } cases[] = {
        {"start_row_zero",
         "n,a\r\nx,y\r\n",
         {"--name-column", "0", "--address-column", "1", "--start-row", "0"},
         "開始位置の指定数は1以上の値を入力してください。"},
        {"start_row_not_a_number",
         "n,a\r\nx,y\r\n",
         {"--name-column", "0", "--address-column", "1", "--start-row", "x"},
         "開始位置の指定数は1以上の値を入力してください。"},
        {"start_row_beyond",
         "n,a\r\nx,y\r\n",
         {"--name-column", "0", "--address-column", "1", "--start-row", "3"},
         "開始位置の指定数がリストのデータ数よりも大きすぎます。\nデータ数の範囲内で指定してくだ"
         "さい。"},
        {"number_column_without_numbers",
         "n,no\r\nx,abc\r\n",
         {"--number-column", "1"},
         "法人番号項目の関連付け設定が正しくありません。"},
        {"number_only_in_title_line",
         "n,1234567890123\r\nx,abc\r\n",
         {"--number-column", "1"},
         "法人番号項目の関連付け設定が正しくありません。"},
        {"name_without_address",
         "n,a\r\nx,y\r\n",
         {"--name-column", "0"},
         "企業名または住所項目の関連付けが未設定です。\n各列の関連付け設定を行ってください。"},
        {"empty_list",
         "\r\n\r\n",
         {"--name-column", "0", "--address-column", "1"},
         "選択したファイルはリストファイルとして使用できません。"},
    };
    // Each case stands for one check done before any row is looked up. They are: a start row of 0,
    // a start row that is not a number, a start row of 3 for a list with a single data row, a
    // number column with no usable number, a number found only on the title line, a name column
    // without an address column, and a list made only of blank lines.
    for (const auto& c : cases) {
        test::WriteBytes(list_, c.list);
        // Output is seeded before each run. If it still holds this text afterwards, the refusal
        // came before the output was opened or truncated.
        test::WriteBytes(output_, "earlier output");
        auto args = ListArgs();
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto result = Cli(args);
        EXPECT_EQ(result.exitCode, 2) << c.name;
        EXPECT_EQ(result.err, Shown(c.message)) << c.name;
        EXPECT_EQ(test::ReadBytes(output_), "earlier output") << c.name;
        EXPECT_EQ(test::ReadBytes(list_), c.list) << c.name;
    }
}

TEST_F(CliTest, OutputNamingTheListIsRefusedAndTheListKept) {
    const std::string list = "n,a\r\nx,y\r\n";
    const auto upperList = dir_ / "LIST.csv";
    test::WriteBytes(upperList, list);
    // The three outputs name the list as written, with the case of both the name and the extension
    // changed, and through a "." step. All are refused, so the comparison ignores case and path
    // spelling, even where the file system tells those names apart.
    for (const auto& output : {upperList, dir_ / "list.CSV", dir_.Path() / "." / "LIST.csv"}) {
        const auto result = Cli({"--list", upperList.string(), "--output", output.string(),
                                 "--name-column", "0", "--address-column", "1"});
        EXPECT_EQ(result.exitCode, 2) << output;
        EXPECT_EQ(result.err, Shown("リストファイルと同じファイル名は指定できません。\n"
                                    "別のファイル名を指定してください。"));
        EXPECT_EQ(test::ReadBytes(upperList), list);
    }
}

// An output not written yet and a report that names it another way would be one file.
TEST_F(CliTest, ReportNamingTheOutputAnotherWayIsRefusedBeforeAnythingIsWritten) {
    test::WriteBytes(list_, "n,a\r\nx,y\r\n");
    // The link points back at the test folder, so link/o.csv and ./o.csv both name o.csv. The
    // refusal cannot depend on the file existing, because o.csv is never created.
    std::filesystem::create_directory_symlink(dir_.Path(), dir_ / "link");
    const auto output = dir_ / "o.csv";
    for (const auto& report : {dir_.Path() / "." / "o.csv", dir_ / "link" / "o.csv"}) {
        const auto result = Cli({"--list", list_.string(), "--output", output.string(), "--report",
                                 report.string(), "--name-column", "0", "--address-column", "1"});
        EXPECT_EQ(result.exitCode, 2) << report;
        EXPECT_EQ(result.err,
                  Shown("照合結果ファイルに出力ファイルと同じファイル名は指定できません。\n"
                        "別のファイル名を指定してください。"));
        // The output is not created either, which shows the paths were compared before anything
        // was opened.
        EXPECT_FALSE(std::filesystem::exists(output)) << report;
    }
}

// A missing file gets a reason line before the path. A folder given as the list gets no reason
// line, only the fixed first line and the path.
TEST_F(CliTest, UnreadableListIsRefusedNamingTheFileAndWhy) {
    const struct {
        std::filesystem::path list;
        std::string why;
    } cases[] = {
        {dir_ / "missing.csv",
         "ファイルが見つかりません。移動または削除された可能性があります。\n"},
        {dir_.Path(), ""},
    };
    for (const auto& c : cases) {
        const auto result = Cli({"--list", c.list.string(), "--output", output_.string(),
                                 "--name-column", "0", "--address-column", "1"});
        EXPECT_EQ(result.exitCode, 2) << c.list;
        EXPECT_EQ(result.err,
                  Shown("選択したファイルを開けませんでした。\n" + c.why + c.list.string()))
            << c.list;
    }
}

TEST_F(CliTest, OutputsThatCannotBeWrittenAreRefusedBeforeTheEarlierOutputGoes) {
    test::WriteBytes(list_, "n,a\r\nx,y\r\n");
    std::filesystem::create_directory(dir_ / "adir");
    const std::filesystem::path nowhere = dir_ / "nowhere";
    const struct {
        const char* name;
        std::vector<std::string> outputs;
        std::string shown;
    } cases[] = {
        {"a report that is a folder",
         {"--output", output_.string(), "--report", (dir_ / "adir").string()},
         "出力先に通常のファイル以外は指定できません。\n別のファイル名を指定してください。\n" +
             (dir_ / "adir").string()},
        {"a report in a missing folder",
         {"--output", output_.string(), "--report", (nowhere / "r.csv").string()},
         "出力先のフォルダが見つかりません。\n" + nowhere.string()},
        {"an output in a missing folder",
         {"--output", (nowhere / "out.csv").string()},
         "出力先のフォルダが見つかりません。\n" + nowhere.string()},
        {"an output that is a folder",
         {"--output", (dir_ / "adir").string()},
         "出力先に通常のファイル以外は指定できません。\n別のファイル名を指定してください。"},
    };
    for (const auto& c : cases) {
        // Output is reseeded for each case, so a case that truncated it would not hide behind an
        // earlier one.
        test::WriteBytes(output_, "earlier output");
        std::vector<std::string> args = {"--list", list_.string(),     "--name-column",
                                         "0",      "--address-column", "1"};
        args.insert(args.end(), c.outputs.begin(), c.outputs.end());
        const auto result = Cli(args);
        EXPECT_EQ(result.exitCode, 2) << c.name;
        EXPECT_EQ(result.err, Shown(c.shown)) << c.name;
        EXPECT_EQ(test::ReadBytes(output_), "earlier output") << c.name;
        // The missing folder must still be missing, so the CLI reports the parent folder and does
        // not create it.
        EXPECT_FALSE(std::filesystem::exists(nowhere)) << c.name;
    }
}

TEST_F(CliTest, FullDiskLeavesOutputReportAndSummaryAtTheSameWholeRows) {
    // Rows without an address need no lookup ("対象外"), so the run is all writing.
    std::string list;
    // Each list row is "nameN" followed by 60 x's and an empty address. An output row is about 80
    // bytes, so 4000 rows come to roughly 320 KB, well past the 204800-byte limit set below. The
    // write therefore fails partway through.
    const std::size_t rowCount = 4000;
    const std::string filler(60, 'x');
    for (std::size_t row = 1; row <= rowCount; ++row) {
        list += "name" + std::to_string(row) + filler + ",\r\n";
    }
    test::WriteBytes(list_, list);
    const std::filesystem::path report = dir_ / "report.csv";
    // A file may not grow past 200 KB (400 blocks of 512 bytes): the disk is full from there.
    const std::vector<std::string> arguments = {"-c",
                                                "trap '' XFSZ; ulimit -f 400; exec \"$0\" \"$@\"",
                                                VELMORA_CLI,
                                                "--data-dir",
                                                (dir_ / "db").string(),
                                                "--site",
                                                site_.Base(),
                                                "--list",
                                                list_.string(),
                                                "--output",
                                                output_.string(),
                                                "--report",
                                                report.string(),
                                                "--no-header",
                                                "--name-column",
                                                "0",
                                                "--address-column",
                                                "1"};
    const auto result = test::RunProgram("/bin/sh", arguments, dir_.Path());
    // Exit code 1 is a run that started and stopped on a failure, as against the 2 used for
    // refusals before the start.
    EXPECT_EQ(result.exitCode, 1) << result.err;

    const std::string output = test::ReadBytes(output_);
    // Ending in CR LF shows the cut fell between rows, not inside one.
    ASSERT_TRUE(output.ends_with("\r\n"));
    // Whole rows only, in the list's order, and fewer than all.
    std::size_t written = 0;
    // The loop stops once the final CR LF is passed: find returns that CR LF's position, and
    // adding 2 gives output.size(). The 'x' after the number keeps row 1's prefix from matching
    // row 10, so rows must appear in order as name1, name2, and so on.
    for (std::size_t at = kHeader.size(); at < output.size(); at = output.find("\r\n", at) + 2) {
        const std::string prefix = "\"\",\"name" + std::to_string(++written) + "x";
        ASSERT_EQ(output.substr(at, prefix.size()), prefix);
    }
    ASSERT_GT(written, 0u);
    ASSERT_LT(written, rowCount);

    // The report holds the same rows, the summary counts them, the message resumes after them.
    const std::string reportLines = test::ReadBytes(report);
    const std::string lastLine = "\"" + std::to_string(written) + "\",";
    // The report has a title line plus one line per written row, so with 2500 rows written it
    // holds 2501 LFs.
    EXPECT_EQ(std::count(reportLines.begin(), reportLines.end(), '\n'), written + 1);
    // The last report line starts with the row number quoted. With --no-header, row k is list line
    // k, so 2500 rows written means a last line starting with "2500",.
    EXPECT_NE(reportLines.rfind("\r\n" + lastLine), std::string::npos);
    // The resume point is the first row not written, for example 2501 after 2500 rows, and it
    // appears both in the text and as a --start-row hint.
    const std::string resume = std::to_string(written + 1);
    EXPECT_NE(result.err.find(resume + "行目から再開できます。 (--start-row " + resume + ")"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("対象外 " + std::to_string(written) + "件"), std::string::npos)
        << result.err;
}

TEST_F(CliTest, MissingDataFolderIsRefusedBeforeTheOutputIsTouched) {
    test::WriteBytes(list_, "n,a\r\nx,y\r\n");
    test::WriteBytes(output_, "earlier output");
    const auto result =
        test::RunProgram(VELMORA_CLI,
                         {"--data-dir", (dir_ / "nowhere").string(), "--site", site_.Base(),
                          "--list", list_.string(), "--output", output_.string(), "--name-column",
                          "0", "--address-column", "1"},
                         dir_.Path());
    // A missing data folder is a refusal, exit code 2, that names the folder, and the seeded
    // output shows it came before the output was touched.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find((dir_ / "nowhere").string()), std::string::npos) << result.err;
    EXPECT_EQ(test::ReadBytes(output_), "earlier output");
}

TEST_F(CliTest, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "--list is required"},
        {{"--list", "a.csv"}, "--output is required"},
        {{"--list", "a.csv", "--output", "b.csv", "--name-column", "-1"}, "a column must be"},
        {{"--list", "a.csv", "--output", "b.csv", "--wait", "10"}, "--wait takes 1 to 9"},
        {{"--list", "a.csv", "--output", "b.csv", "--source", "web"},
         "--source takes site or register"},
        {{"--list", "a.csv", "--output"}, "--output needs a value"},
        {{"--bogus"}, "unknown option: --bogus"},
    };
    // No --data-dir or --site is passed, so these cases fail on the arguments alone.
    for (const auto& c : cases) {
        const auto result = test::RunProgram(VELMORA_CLI, c.args, dir_.Path());
        EXPECT_EQ(result.exitCode, 2);
        // One line says what is wrong, the next where to read more; nothing else.
        const std::size_t firstLineEnd = result.err.find('\n');
        ASSERT_NE(firstLineEnd, std::string::npos) << result.err;
        EXPECT_TRUE(result.err.starts_with("velmora-cli: ")) << result.err;
        EXPECT_NE(result.err.substr(0, firstLineEnd).find(c.error), std::string::npos)
            << result.err;
        EXPECT_EQ(result.err.substr(firstLineEnd + 1),
                  "Try 'velmora-cli --help' for more information.\n");
        EXPECT_EQ(result.out, "");
    }
    // --help and --version print to stdout and exit 0 without needing --list or --output.
    const auto help = test::RunProgram(VELMORA_CLI, {"--help"}, dir_.Path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--name-column"), std::string::npos);
    EXPECT_EQ(help.err, "");

    const auto version = test::RunProgram(VELMORA_CLI, {"--version"}, dir_.Path());
    EXPECT_EQ(version.exitCode, 0);
    // VELMORA_VERSION is a string literal, so it joins the surrounding literals at compile time.
    EXPECT_EQ(version.out, "velmora-cli " VELMORA_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

}  // namespace
}  // namespace velmora
