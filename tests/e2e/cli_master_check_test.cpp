// Runs that check a supplier master: the list's own columns kept, the register's official data
// and the invoice registration added after the four columns.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "site_run_fixture.h"
#include "support/download_data.h"
#include "support/report_line.h"

namespace velmora::test {
namespace {

const std::string kUrl = "https://www.houjin-bangou.nta.go.jp/henkorireki-johoto.html?selHouzinNo=";

class CliMasterCheckTest : public SiteRunTest {
  protected:
    // Imports `rows` as one month-end file into the run's data folder.
    void ImportRegister(const std::vector<DownloadRow>& rows) const {
        const auto path = dir_ / "00_zenkoku_all_20261130.zip";
        DownloadFileOptions options;
        options.zipEntry = "00_zenkoku_all_20261130.csv";
        WriteDownloadFile(path, rows, options);
        const auto imported = RunProgram(
            VELMORA_CLI, {"import", "--data-dir", DataDir().string(), path.string()}, dir_.Path());
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
    }

    static DownloadRow Corporation(const std::string& number, const std::string& name) {
        DownloadRow row;
        row.corporateNumber = number;
        row.name = name;
        row.prefectureName = "東京都";
        row.cityName = "千代田区";
        row.streetNumber = "千代田１－１";
        row.prefectureCode = "13";
        row.cityCode = "101";
        row.furigana.clear();
        return row;
    }

    std::string Report() const { return ReadBytes(dir_ / "report.csv"); }
};

// The list's own columns lead each line: the titles on the header, a short row padded to the
// title line's width so that the added columns stay in place, a long row kept whole and named in
// the report.
TEST_F(CliMasterCheckTest, KeptColumnsLeadEveryLineAndNoFieldIsDropped) {
    ImportRegister({Corporation("4010001087461", "山田商事株式会社")});
    WriteList(
        "担当者,法人番号,電話番号\r\n"
        "佐藤,4010001087461,03-1111-2222\r\n"
        "鈴木,\"4010001087461\"\r\n"
        "\"高橋, 次郎\",4010001087461,03-3333-4444,内線5\r\n");
    const auto run = Cli({"--number-column", "1", "--source", "register", "--keep-columns",
                          "--report", (dir_ / "report.csv").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string found =
        "\"4010001087461\",\"山田商事株式会社\",\"東京都千代田区千代田１－１\",\"" + kUrl +
        "4010001087461\"\r\n";
    EXPECT_EQ(Output(),
              Sjis("\"担当者\",\"法人番号\",\"電話番号\"," + std::string(kOutputHeader) +
                   "\"佐藤\",\"4010001087461\",\"03-1111-2222\"," + found +
                   "\"鈴木\",\"4010001087461\",\"\"," + found +
                   "\"高橋, 次郎\",\"4010001087461\",\"03-3333-4444\",\"内線5\"," + found));
    const std::string report = Report();
    EXPECT_NE(report.find(ReportLine(4, "一致", 1, "4010001087461", "列数超過")), std::string::npos)
        << report;
    EXPECT_NE(report.find(ReportLine(2, "一致", 1, "4010001087461", "")), std::string::npos);

    // Without a title line the first row gives the width, not the titles.
    WriteList(
        "佐藤,4010001087461,03-1111-2222\r\n"
        "鈴木,4010001087461\r\n");
    const auto untitled =
        Cli({"--number-column", "1", "--source", "register", "--keep-columns", "--no-header"});
    ASSERT_EQ(untitled.exitCode, 0) << untitled.err;
    EXPECT_EQ(Output(), Sjis("\"\",\"\",\"\"," + std::string(kOutputHeader) +
                             "\"佐藤\",\"4010001087461\",\"03-1111-2222\"," + found +
                             "\"鈴木\",\"4010001087461\",\"\"," + found));

    // Without the option the output is the four columns, as ever.
    const auto plain = Cli({"--number-column", "1", "--source", "register", "--no-header"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(Output(), Sjis(std::string(kOutputHeader) + found + found));
}

// A registration number is a corporation's number behind a "T": a list of them alone is a run,
// written either width or with hyphens; one that cannot be a number is looked up nowhere.
TEST_F(CliMasterCheckTest, ARegistrationNumberAloneIsLookedUpAsTheCorporateNumber) {
    ImportRegister({Corporation("4010001087461", "山田商事株式会社")});
    WriteList(
        "登録番号\r\n"
        "T4010001087461\r\n"
        "Ｔ４０１０００１０８７４６１\r\n"
        "T4010-0010-87461\r\n"
        "4010001087461\r\n"
        "T4010001087462\r\n");
    const auto run = Cli({"--invoice-number-column", "0", "--source", "register", "--report",
                          (dir_ / "report.csv").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string found =
        "\"4010001087461\",\"山田商事株式会社\",\"東京都千代田区千代田１－１\",\"" + kUrl +
        "4010001087461\"\r\n";
    EXPECT_EQ(Output(), Sjis(std::string(kOutputHeader) + found + found + found + found +
                             "\"\",\"\",\"\",\"\"\r\n"));
    EXPECT_NE(
        Report().find(ReportLine(6, "番号不正", 0, "", "登録番号が不正: チェックデジット不一致")),
        std::string::npos)
        << Report();
}

// The official data needs the register whatever the source; a reference date must be a date.
TEST_F(CliMasterCheckTest, AddedColumnsRefuseToStartWithoutTheirData) {
    WriteList("会社名,住所\r\n山田商事株式会社,東京都千代田区千代田1-1\r\n");
    const auto run = Cli({"--name-column", "0", "--address-column", "1", "--details"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("登録情報を出力するには法人番号データベースが必要です。"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(OutputPath()));

    for (const std::string date : {"2026-02-30", "2026/12/01", "20261201"}) {
        const auto dated =
            Cli({"--name-column", "0", "--address-column", "1", "--invoice", "--as-of", date});
        EXPECT_EQ(dated.exitCode, 2) << date;
        EXPECT_NE(dated.err.find("--as-of takes a date YYYY-MM-DD: " + date), std::string::npos)
            << dated.err;
    }
}

}  // namespace
}  // namespace velmora::test
