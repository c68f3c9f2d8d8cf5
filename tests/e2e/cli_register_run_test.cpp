// Runs against the local register: the same output bytes as a run against the site serving the
// same download data, and no request at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "site_run_fixture.h"
#include "support/download_data.h"
#include "support/form_body.h"
#include "support/match_summary.h"
#include "support/register_damage.h"

namespace velmora::test {
namespace {

DownloadRow Corporation(const std::string& number, const std::string& name,
                        const std::string& prefecture, const std::string& city,
                        const std::string& street, const std::string& prefectureCode,
                        const std::string& cityCode) {
    DownloadRow row;
    row.corporateNumber = number;
    row.name = name;
    row.prefectureName = prefecture;
    row.cityName = city;
    row.streetNumber = street;
    row.prefectureCode = prefectureCode;
    row.cityCode = cityCode;
    row.furigana.clear();
    return row;
}

class CliRegisterRunTest : public SiteRunTest {
  protected:
    // One month-end file: the warm-up's corporation, a containing name listed first, one name
    // in two prefectures, two corporations of one name in one city, one left out of name
    // searches, a closed one.
    std::filesystem::path WriteDownloadData() const {
        std::vector<DownloadRow> rows{
            Corporation("7000012050002", "国税庁", "東京都", "千代田区", "霞が関３丁目１－１", "13",
                        "101"),
            Corporation("2010001152218", "新山田商事株式会社", "東京都", "千代田区",
                        "神田神保町１丁目３", "13", "101"),
            Corporation("4010001087461", "山田商事株式会社", "東京都", "千代田区", "千代田１－１",
                        "13", "101"),
            Corporation("9120001135502", "山田商事株式会社", "大阪府", "大阪市北区",
                        "梅田２丁目４－９", "27", "127"),
            Corporation(CorporateNumberFrom(std::uint64_t{120001000001}), "みどり建設株式会社",
                        "東京都", "町田市", "原町田６丁目１－６", "13", "209"),
            Corporation(CorporateNumberFrom(std::uint64_t{120001000002}), "みどり建設株式会社",
                        "東京都", "町田市", "森野１丁目", "13", "209"),
            Corporation(CorporateNumberFrom(std::uint64_t{120001000003}), "株式会社ひかえめ",
                        "東京都", "港区", "芝公園４丁目", "13", "103"),
            Corporation(CorporateNumberFrom(std::uint64_t{120001000004}), "合同会社閉店堂",
                        "神奈川県", "横浜市中区", "本町１丁目", "14", "104"),
        };
        rows[6].hihyoji = "1";
        rows[7].closeDate = "2024-03-31";
        rows[7].process = "71";
        const auto path = dir_ / "13_tokyo_all_20261130.zip";
        DownloadFileOptions options;
        options.encoding = DownloadFileOptions::Encoding::Cp932;
        options.zipEntry = "13_tokyo_all_20261130.csv";
        WriteDownloadFile(path, rows, options);
        return path;
    }
};

TEST_F(CliRegisterRunTest, GivesTheBytesOfASiteRunAndSendsNoRequest) {
    const auto data = WriteDownloadData();
    StartSite({}, data);
    WriteList(
        "会社名,住所,法人番号\r\n"
        ",,4010001087461\r\n"
        ",," +
        CorporateNumberFrom(std::uint64_t{120001000003}) +
        "\r\n"
        ",,1000012345678\r\n"
        "山田商事（株）,大阪府大阪市北区梅田2-4-9,\r\n"
        "山田商事株式会社,東京都千代田区千代田1-1,\r\n"
        "山田商事株式会社,北海道札幌市中央区,\r\n"
        "みどり建設（株）,東京都町田市森野1丁目,\r\n"
        "株式会社ひかえめ,東京都港区芝公園4丁目,\r\n"
        "合同会社閉店堂,神奈川県横浜市中区本町1丁目,\r\n"
        "無い会社株式会社,東京都千代田区,\r\n"
        "みどり建設株式会社,東京都町田市,\r\n"
        ",,\r\n");
    const std::vector<std::string> columns{"--name-column",   "0", "--address-column", "1",
                                           "--number-column", "2"};

    const auto siteRun = Cli(columns);
    ASSERT_EQ(siteRun.exitCode, 0) << siteRun.err;
    const std::string siteOutput = Output();

    const auto imported = RunProgram(
        VELMORA_CLI, {"import", "--data-dir", DataDir().string(), data.string()}, dir_.Path());
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    const std::size_t requestsBefore = site_->Log().size();
    auto arguments = columns;
    arguments.insert(arguments.end(), {"--source", "register"});
    const auto registerRun = Cli(arguments);

    // Both judged each row alike: the list's street picks one of two namesakes of one city and
    // leaves them when it names none, the Sapporo row, the hidden name and the unknown one are not
    // found, 1000012345678 fails the check digit, and the last row has nothing to look up.
    const std::string summary = MatchSummaryShown(
        {.match = 6, .ambiguous = 1, .notFound = 3, .badNumber = 1, .nothingToLookUp = 1});
    EXPECT_EQ(siteRun.err, summary);
    EXPECT_EQ(registerRun.exitCode, 0) << registerRun.err;
    EXPECT_EQ(registerRun.err, summary);
    EXPECT_EQ(Output(), siteOutput);
    EXPECT_EQ(site_->Log().size(), requestsBefore);
    // Both found what there was to find: numbers of names and names of numbers, hidden ones
    // by number only, the namesake at the list's street, closed ones too.
    const std::string hidden = CorporateNumberFrom(std::uint64_t{120001000003});
    EXPECT_EQ(
        siteOutput,
        Sjis(std::string(kOutputHeader) +
             OutputLine("4010001087461", "山田商事株式会社", "東京都千代田区千代田１－１",
                        DetailUrl("4010001087461")) +
             OutputLine(hidden, "株式会社ひかえめ", "東京都港区芝公園４丁目", DetailUrl(hidden)) +
             OutputLine("1000012345678", "", "", "") +
             OutputLine("9120001135502", "山田商事（株）", "大阪府大阪市北区梅田2-4-9",
                        DetailUrl("9120001135502")) +
             OutputLine("4010001087461", "山田商事株式会社", "東京都千代田区千代田1-1",
                        DetailUrl("4010001087461")) +
             OutputLine("", "山田商事株式会社", "北海道札幌市中央区", "") +
             OutputLine(CorporateNumberFrom(std::uint64_t{120001000002}), "みどり建設（株）",
                        "東京都町田市森野1丁目",
                        DetailUrl(CorporateNumberFrom(std::uint64_t{120001000002}))) +
             OutputLine("", "株式会社ひかえめ", "東京都港区芝公園4丁目", "") +
             OutputLine(CorporateNumberFrom(std::uint64_t{120001000004}), "合同会社閉店堂",
                        "神奈川県横浜市中区本町1丁目",
                        DetailUrl(CorporateNumberFrom(std::uint64_t{120001000004}))) +
             OutputLine("", "無い会社株式会社", "東京都千代田区", "") +
             OutputLine("", "みどり建設株式会社", "東京都町田市", "") +
             OutputLine("", "", "", "")));
}

// A name the register's UTF-8 edition writes with a character code page 932 lacks: from a UTF-8
// list to a UTF-8 output it comes through whole and is told apart from a name that differs only
// there; a code page 932 output has "?" for it, as before.
TEST_F(CliRegisterRunTest, CharactersBeyondCodePage932SurviveFromUtf8ToUtf8) {
    std::vector<DownloadRow> rows{
        Corporation("4010001087461", "𠮷野家食品株式会社", "東京都", "千代田区", "千代田１－１",
                    "13", "101"),
        Corporation("9120001135502", "𡈽野家食品株式会社", "東京都", "千代田区", "千代田２－２",
                    "13", "101"),
    };
    const auto data = dir_ / "13_tokyo_all_20261130.zip";
    DownloadFileOptions options;
    options.zipEntry = "13_tokyo_all_20261130.csv";
    WriteDownloadFile(data, rows, options);
    const auto imported = RunProgram(
        VELMORA_CLI, {"import", "--data-dir", DataDir().string(), data.string()}, dir_.Path());
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    WriteBytes(ListPath(),
               "\xEF\xBB\xBF会社名,住所,法人番号\r\n"
               "𠮷野家食品株式会社,東京都千代田区千代田1-1,\r\n"
               ",,9120001135502\r\n");
    const std::vector<std::string> arguments{
        "--name-column",   "0", "--address-column", "1",
        "--number-column", "2", "--source",         "register"};
    const std::string url =
        "https://www.houjin-bangou.nta.go.jp/henkorireki-johoto.html?selHouzinNo=";

    auto utf8Arguments = arguments;
    utf8Arguments.insert(utf8Arguments.end(), {"--output-encoding", "utf-8"});
    const auto utf8Run = Cli(utf8Arguments);
    ASSERT_EQ(utf8Run.exitCode, 0) << utf8Run.err;
    EXPECT_EQ(Output(), "\xEF\xBB\xBF" + std::string(kOutputHeader) +
                            OutputLine("4010001087461", "𠮷野家食品株式会社",
                                       "東京都千代田区千代田1-1", url + "4010001087461") +
                            OutputLine("9120001135502", "𡈽野家食品株式会社",
                                       "東京都千代田区千代田２－２", url + "9120001135502"));

    const auto cp932Run = Cli(arguments);
    ASSERT_EQ(cp932Run.exitCode, 0) << cp932Run.err;
    EXPECT_EQ(Output(), Sjis(std::string(kOutputHeader) +
                             OutputLine("4010001087461", "?野家食品株式会社",
                                        "東京都千代田区千代田1-1", url + "4010001087461") +
                             OutputLine("9120001135502", "?野家食品株式会社",
                                        "東京都千代田区千代田２－２", url + "9120001135502")));
}

// An address that is a prefecture alone (under the 8 bytes the split reads), or that writes a town
// without its district, with or without its prefecture, narrows the search on both sources alike:
// the site's form carries the codes, the register is asked for that area only. A name found in two
// prefectures is then no choice between them.
TEST_F(CliRegisterRunTest, APrefectureAloneOrATownWithoutItsDistrictNarrowsBothSources) {
    const std::string touhetsuFirst = CorporateNumberFrom(std::uint64_t{120001000011});
    const std::string touhetsuSecond = CorporateNumberFrom(std::uint64_t{120001000012});
    std::vector<DownloadRow> rows{
        Corporation("4010001087461", "山田商事株式会社", "東京都", "千代田区", "千代田１－１", "13",
                    "101"),
        Corporation("9120001135502", "山田商事株式会社", "大阪府", "大阪市北区", "梅田２丁目４－９",
                    "27", "127"),
        Corporation(touhetsuFirst, "当別農産株式会社", "北海道", "石狩郡当別町", "ビトエ１２３",
                    "01", "303"),
        Corporation(touhetsuSecond, "当別農産株式会社", "北海道", "石狩郡当別町", "太美町１４８０",
                    "01", "303"),
    };
    const auto data = dir_ / "00_zenkoku_all_20261130.zip";
    DownloadFileOptions options;
    options.encoding = DownloadFileOptions::Encoding::Cp932;
    options.zipEntry = "00_zenkoku_all_20261130.csv";
    WriteDownloadFile(data, rows, options);
    StartSite({}, data);
    WriteList(
        "会社名,住所\r\n"
        "山田商事株式会社,大阪府\r\n"
        "山田商事株式会社,東京都\r\n"
        "当別農産株式会社,北海道当別町太美町1480\r\n"
        "当別農産株式会社,当別町ビトエ123\r\n");
    const std::vector<std::string> columns{"--name-column", "0",       "--address-column", "1",
                                           "--match",       "tolerant"};

    const auto siteRun = Cli(columns);
    ASSERT_EQ(siteRun.exitCode, 0) << siteRun.err;
    const std::string siteOutput = Output();
    const auto posts = Requests("POST", "/kensaku-kekka.html");
    ASSERT_EQ(posts.size(), 4u);
    const char* const sent[][3] = {{"山田商事株式会社", "27", ""},
                                   {"山田商事株式会社", "13", ""},
                                   {"当別農産株式会社", "01", "303"},
                                   {"当別農産株式会社", "01", "303"}};
    for (std::size_t i = 0; i < posts.size(); ++i) {
        const std::string body = posts[i]["body"];
        EXPECT_EQ(body, SearchBody(TokenOf(body), sent[i][0], sent[i][1], sent[i][2])) << i;
    }

    const auto imported = RunProgram(
        VELMORA_CLI, {"import", "--data-dir", DataDir().string(), data.string()}, dir_.Path());
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    auto arguments = columns;
    arguments.insert(arguments.end(), {"--source", "register"});
    const auto registerRun = Cli(arguments);
    ASSERT_EQ(registerRun.exitCode, 0) << registerRun.err;

    // Each row has one corporation: of its prefecture, or of its town and street (the street
    // after 石狩郡当別町 in the data, after 当別町 in the list).
    const std::string summary = MatchSummaryShown({.match = 4});
    EXPECT_EQ(siteRun.err, summary);
    EXPECT_EQ(registerRun.err, summary);
    EXPECT_EQ(Output(), siteOutput);
    EXPECT_EQ(
        siteOutput,
        Sjis(std::string(kOutputHeader) +
             OutputLine("9120001135502", "山田商事株式会社", "大阪府", DetailUrl("9120001135502")) +
             OutputLine("4010001087461", "山田商事株式会社", "東京都", DetailUrl("4010001087461")) +
             OutputLine(touhetsuSecond, "当別農産株式会社", "北海道当別町太美町1480",
                        DetailUrl(touhetsuSecond)) +
             OutputLine(touhetsuFirst, "当別農産株式会社", "当別町ビトエ123",
                        DetailUrl(touhetsuFirst))));
}

// A damaged register never gives rows silently: the row whose lookup (by number or by name) meets
// pages SQLite finds damaged ends the run with exit 1 and the line to resume from, and is not
// written; the rows before it are those of the sound register.
TEST_F(CliRegisterRunTest, ADamagedRegisterEndsTheRunRatherThanGiveWrongRows) {
    std::vector<DownloadRow> rows;
    std::string list = "会社名,住所,法人番号\r\n";
    for (std::uint64_t i = 0; i < 300; ++i) {
        const std::string number = CorporateNumberFrom(std::uint64_t{120002000000} + i);
        const std::string name = "株式会社検査" + std::to_string(i);
        const std::string street = "丸の内" + std::to_string(i);
        rows.push_back(Corporation(number, name, "東京都", "千代田区", street, "13", "101"));
        list += i % 2 == 0 ? ",," + number + "\r\n" : name + ",東京都千代田区" + street + ",\r\n";
    }
    const auto data = dir_ / "13_tokyo_all_20261130.csv";
    WriteDownloadFile(data, rows);
    const auto imported = RunProgram(
        VELMORA_CLI, {"import", "--data-dir", DataDir().string(), data.string()}, dir_.Path());
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    WriteList(list);
    const std::vector<std::string> arguments{
        "--name-column",   "0", "--address-column", "1",
        "--number-column", "2", "--source",         "register"};
    const auto soundRun = Cli(arguments);
    ASSERT_EQ(soundRun.exitCode, 0) << soundRun.err;
    const std::string soundOutput = Output();
    ASSERT_EQ(soundRun.err, MatchSummaryShown({.match = 300}));

    const auto registerFile = DataDir() / "corporations.db";
    ASSERT_GT(DamageTableLeafPages(registerFile, 3), 0u);
    const auto run = Cli(arguments);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(
        run.err.find("法人番号データベースが壊れています。全件データから取り込み直してください"
                     "。\n" +
                     registerFile.string() + "\n"),
        std::string::npos)
        << run.err;
    // The rows written are the sound register's first ones, up to the resume line.
    const std::string output = Output();
    ASSERT_TRUE(soundOutput.starts_with(output));
    const auto written = static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n'));
    ASSERT_GT(written, 1u) << "the rows before the damage are written";
    ASSERT_LT(written, 301u);
    const std::string resume = std::to_string(written + 1);  // after the list's header line
    EXPECT_TRUE(run.err.ends_with(resume + "行目から再開できます。 (--start-row " + resume + ")\n"))
        << run.err;
}

TEST_F(CliRegisterRunTest, RunWithoutARegisterIsRefusedAndWritesNothing) {
    WriteList("法人番号\r\n4010001087461\r\n");
    const auto result = Cli({"--number-column", "0", "--source", "register"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.starts_with("法人番号データベースがありません。")) << result.err;
    EXPECT_FALSE(std::filesystem::exists(OutputPath()));
}

}  // namespace
}  // namespace velmora::test
