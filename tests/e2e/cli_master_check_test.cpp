// Runs that check a supplier master: the list's own columns kept, the register's official data
// and the invoice registration added after the four columns.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "site_run_fixture.h"
#include "support/download_data.h"
#include "support/invoice_data.h"
#include "support/report_line.h"

namespace velmora::test {
namespace {

const std::string kUrl = "https://www.houjin-bangou.nta.go.jp/henkorireki-johoto.html?selHouzinNo=";

class CliMasterCheckTest : public SiteRunTest {
  protected:
    // Imports `rows` as one month-end file into the run's data folder; the file stays for a site
    // to serve.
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
        row.updateDate = "2026-11-30";
        row.changeDate = "2020-04-01";
        row.postCode = "1000001";
        return row;
    }

    void ImportInvoices(const std::string& fileName, const std::vector<InvoiceRow>& rows) const {
        const auto path = dir_ / fileName;
        WriteInvoiceFile(path, rows);
        const auto imported = RunProgram(
            VELMORA_CLI, {"import", "--data-dir", DataDir().string(), path.string()}, dir_.Path());
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
    }

    static InvoiceRow Registration(const std::string& number, const std::string& kind,
                                   const std::string& name) {
        InvoiceRow row;
        row.registratedNumber = "T" + number;
        row.kind = kind;
        row.name = name;
        row.registrationDate = "2023-10-01";
        row.updateDate = "2026-12-10";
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

// A supplier master checked in one run: the register's official data and what differs from the
// list, closures with their successor, and the invoice registration on the reference date, for
// corporations by their number and for an individual by the list's registration number.
TEST_F(CliMasterCheckTest, DetailsAndInvoiceRegistrationForEveryRow) {
    const std::string closed = CorporateNumberFrom(std::uint64_t{120001000004});
    const std::string unregistered = CorporateNumberFrom(std::uint64_t{120001000005});
    const std::string person = CorporateNumberFrom(std::uint64_t{900000000001});
    DownloadRow merged = Corporation(closed, "合同会社閉店堂");
    merged.closeDate = "2024-03-31";
    merged.closeCause = "11";
    merged.successorCorporateNumber = "4010001087461";
    merged.kind = "305";
    ImportRegister({Corporation("4010001087461", "山田商事株式会社"), merged,
                    Corporation(unregistered, "未登録工業株式会社")});
    InvoiceRow revoked = Registration(closed, "2", "合同会社閉店堂");
    revoked.disposalDate = "2024-04-30";
    InvoiceRow expiring = Registration("4010001087461", "2", "山田商事株式会社");
    expiring.expireDate = "2027-03-31";
    ImportInvoices("00_hojin_all_20261210.csv", {expiring, revoked});

    WriteList(
        "会社名,住所,法人番号,登録番号\r\n"
        "山田商事（株）,東京都千代田区千代田1-1,,\r\n"
        ",," +
        closed +
        ",\r\n"
        "山田物産株式会社,東京都港区芝公園4丁目,,T" +
        person +
        "\r\n"
        "山田物産株式会社,,4010001087461,\r\n"
        ",東京都港区芝公園4丁目,4010001087461,\r\n"
        ",," +
        unregistered + ",\r\n");
    const std::vector<std::string> arguments{"--name-column",
                                             "0",
                                             "--address-column",
                                             "1",
                                             "--number-column",
                                             "2",
                                             "--invoice-number-column",
                                             "3",
                                             "--source",
                                             "register",
                                             "--details",
                                             "--invoice",
                                             "--as-of",
                                             "2026-12-01",
                                             "--report",
                                             (dir_ / "report.csv").string()};
    const std::string titles =
        "\"法人番号\",\"会社名\",\"住所\",\"取得元URL\",\"登録名称\",\"登録所在地\",\"郵便番号\","
        "\"法人種別\",\"状態\",\"閉鎖日\",\"閉鎖事由\",\"承継先法人番号\",\"承継先名称\",\"相違\","
        "\"変更日\",\"データ時点\",\"登録番号\",\"インボイス登録\",\"登録日\",\"取消・失効日\"\r\n";
    const std::string yamada =
        "\"山田商事株式会社\",\"東京都千代田区千代田１－１\",\"1000001\",\"株式会社\",\"存続\","
        "\"\",\"\",\"\",\"\",";
    const std::string yamadaEnd =
        ",\"2020-04-01\",\"2026-11-30\",\"T4010001087461\",\"登録\","
        "\"2023-10-01\",\"2027-03-31\"\r\n";
    const std::string yamadaFound = "\"4010001087461\",";
    const auto line = [](const std::string& number, const std::string& name,
                         const std::string& address) {
        return "\"" + number + "\",\"" + name + "\",\"" + address + "\",\"" +
               (number.empty() ? "" : kUrl + number) + "\",";
    };

    // Individuals were never imported in full: an individual's number cannot be said unregistered.
    const auto run = Cli(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string rows =
        line("4010001087461", "山田商事（株）", "東京都千代田区千代田1-1") + yamada + "\"\"" +
        yamadaEnd + line(closed, "合同会社閉店堂", "東京都千代田区千代田１－１") +
        "\"合同会社閉店堂\",\"東京都千代田区千代田１－１\",\"1000001\",\"合同会社\",\"閉鎖\","
        "\"2024-03-31\",\"合併による解散等\",\"4010001087461\",\"山田商事株式会社\",\"\","
        "\"2020-04-01\",\"2026-11-30\",\"T" +
        closed + "\",\"取消\",\"2023-10-01\",\"2024-04-30\"\r\n" +
        line("", "山田物産株式会社", "東京都港区芝公園4丁目");
    const std::string rest =
        line("4010001087461", "山田商事株式会社", "東京都千代田区千代田１－１") + yamada +
        "\"名称\"" + yamadaEnd +
        line("4010001087461", "山田商事株式会社", "東京都千代田区千代田１－１") + yamada +
        "\"所在地\"" + yamadaEnd +
        line(unregistered, "未登録工業株式会社", "東京都千代田区千代田１－１") +
        "\"未登録工業株式会社\",\"東京都千代田区千代田１－１\",\"1000001\",\"株式会社\","
        "\"存続\",\"\",\"\",\"\",\"\",\"\",\"2020-04-01\",\"2026-11-30\",\"T" +
        unregistered + "\",\"登録なし\",\"\",\"\"\r\n";
    EXPECT_EQ(Output(), Sjis(titles + rows +
                             "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
                             "\"\",\"T" +
                             person + "\",\"未確認\",\"\",\"\"\r\n" + rest));
    EXPECT_NE(run.err.find("照合結果 一致 5件、表記ゆれ一致 0件、候補複数 0件、該当なし 1件"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("、閉鎖 1件、相違 2件 / インボイス 登録 3件、取消 1件、失効 0件、"
                           "登録前 0件、登録なし 1件、未確認 1件"),
              std::string::npos)
        << run.err;
    const std::string report = Report();
    EXPECT_NE(report.find(ReportLine(3, "一致", 1, closed, "閉鎖 2024-03-31 承継先 4010001087461")),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(Sjis("インボイス未確認: 個人の全件データ未取込")), std::string::npos);
    EXPECT_NE(report.find(
                  ReportLine(5, "一致", 1, "4010001087461", "名称相違: 登録名称 山田商事株式会社")),
              std::string::npos)
        << report;

    // Once individuals are in, the person's registration is there: not yet in force on the date.
    InvoiceRow individual = Registration(person, "1", "山田太郎");
    individual.registrationDate = "2027-01-01";
    ImportInvoices("00_kojin_all_20261210.csv", {individual});
    const auto again = Cli(arguments);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(Output(), Sjis(titles + rows +
                             "\"山田太郎\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
                             "\"\",\"\",\"2026-12-10\",\"T" +
                             person + "\",\"登録前\",\"2027-01-01\",\"\"\r\n" + rest));

    // A date after the invoice data's is warned of, not refused.
    auto later = arguments;
    later[later.size() - 3] = "2027-01-15";
    const auto warned = Cli(later);
    EXPECT_EQ(warned.exitCode, 0) << warned.err;
    EXPECT_NE(warned.err.find(
                  "注意: 基準日 2027-01-15 はインボイスデータの時点（2026-12-10）より後です。"),
              std::string::npos)
        << warned.err;
}

// A site run reads the official data from the register as a register run does: the site finds
// the number, the register adds what it holds.
TEST_F(CliMasterCheckTest, ASiteRunTakesTheDetailsFromTheRegister) {
    ImportRegister(
        {Corporation("7000012050002", "国税庁"), Corporation("4010001087461", "山田商事株式会社")});
    StartSite({}, dir_ / "00_zenkoku_all_20261130.zip");
    WriteList("会社名,住所\r\n山田商事株式会社,東京都千代田区千代田1-1\r\n");
    const auto run = Cli({"--name-column", "0", "--address-column", "1", "--details"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string output = Output();
    EXPECT_NE(
        output.find(Sjis("\"4010001087461\",\"山田商事株式会社\",\"東京都千代田区千代田1-1\",")),
        std::string::npos);
    EXPECT_TRUE(output.ends_with(Sjis(
        ",\"山田商事株式会社\",\"東京都千代田区千代田１－１\",\"1000001\",\"株式会社\",\"存続\","
        "\"\",\"\",\"\",\"\",\"\",\"2020-04-01\",\"2026-11-30\"\r\n")))
        << output;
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

    ImportRegister({Corporation("4010001087461", "山田商事株式会社")});
    const auto withoutInvoices =
        Cli({"--name-column", "0", "--address-column", "1", "--source", "register", "--invoice"});
    EXPECT_EQ(withoutInvoices.exitCode, 2);
    EXPECT_NE(withoutInvoices.err.find("インボイスデータベースがありません。"), std::string::npos)
        << withoutInvoices.err;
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
