// Names written as people write them against a register of designed look-alikes: every row's fill
// and report line in tolerant and in exact mode, and no corporation filled that a careful reader
// would not fill. A tolerant site run over the same download data agrees wherever the site's
// search lists the same corporations.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "site_run_fixture.h"
#include "support/download_data.h"
#include "support/form_body.h"
#include "support/lookalike_data.h"

namespace velmora::test {
namespace {

using ::testing::HasSubstr;

// Two rounds give each case two municipalities and both directions of the variant forms.
constexpr std::size_t kRounds = 2;

constexpr const char* kReportHeader[] = {"行番号", "照合結果", "候補数", "法人番号", "詳細"};

using Expectation = ExpectedMatch LookalikeRow::*;

struct RunFiles {
    ProcessResult process;
    std::string output;
    std::string report;
};

std::string Describe(const LookalikeRow& row, std::size_t line) {
    return "line " + std::to_string(line) + " [" + row.family + ": " + row.what + "] " + row.name +
           "," + row.address + "," + row.number;
}

// The line a run ends with, from the results the rows should get.
std::string SummaryOf(const std::vector<LookalikeRow>& rows, Expectation mode) {
    const std::array<const char*, 7> labels{kResultMatch,    kResultTolerantMatch, kResultAmbiguous,
                                            kResultNotFound, kResultBadNumber,     "取得失敗",
                                            "対象外"};
    std::array<std::size_t, 7> counts{};
    for (const LookalikeRow& row : rows) {
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if ((row.*mode).result == labels[i]) ++counts[i];
        }
    }
    std::string text = "照合結果";
    for (std::size_t i = 0; i < labels.size(); ++i) {
        text +=
            std::string(i == 0 ? " " : "、") + labels[i] + " " + std::to_string(counts[i]) + "件";
    }
    return text + "\n";
}

/**
 * Each row's report line and output number as `mode` expects them. A number other than the answer
 * may be filled only where the mode does it on purpose, and never when `anyOtherIsWrong`.
 */
void ExpectRows(const std::vector<LookalikeRow>& rows, const RunFiles& run, Expectation mode,
                bool anyOtherIsWrong, const std::string& context) {
    const auto output = ReadQuotedCsv(run.output);
    const auto report = ReadQuotedCsv(run.report);
    ASSERT_EQ(output.size(), rows.size() + 1) << context;
    ASSERT_EQ(report.size(), rows.size() + 1) << context;
    EXPECT_THAT(report[0], ::testing::ElementsAreArray(kReportHeader)) << context;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LookalikeRow& row = rows[i];
        const ExpectedMatch& expected = row.*mode;
        const std::string where = context + " " + Describe(row, i + 2);
        const std::vector<std::string>& line = report[i + 1];
        ASSERT_EQ(line.size(), 5u) << where;
        EXPECT_EQ(line[0], std::to_string(i + 2)) << where;
        EXPECT_EQ(line[1], expected.result) << where;
        EXPECT_EQ(line[2], std::to_string(expected.candidates)) << where;
        EXPECT_EQ(line[3], expected.number) << where;
        if (!expected.detailHas.empty()) {
            EXPECT_THAT(line[4], HasSubstr(expected.detailHas)) << where;
        }
        ASSERT_FALSE(output[i + 1].empty()) << where;
        EXPECT_EQ(output[i + 1][0], row.OutputNumber(expected)) << where;

        const std::string& filled = line[3];
        if (filled.empty() || filled == row.answer) continue;
        const bool onPurpose = !anyOtherIsWrong && !expected.deliberate.empty();
        EXPECT_TRUE(onPurpose) << where << ": filled " << filled << " where a careful reader fills "
                               << (row.answer.empty() ? "nothing" : row.answer);
    }
}

class CliTolerantRunTest : public SiteRunTest {
  protected:
    void SetUp() override {
        SiteRunTest::SetUp();
        set_ = MakeLookalikeSet(kRounds);
        // The simulator's warm-up asks for the agency's own page.
        DownloadRow agency;
        agency.corporateNumber = "7000012050002";
        agency.name = "国税庁";
        agency.streetNumber = "霞が関３丁目１－１";
        agency.furigana.clear();
        std::vector<DownloadRow> corporations{agency};
        corporations.insert(corporations.end(), set_.corporations.begin(), set_.corporations.end());
        data_ = dir_ / "00_zenkoku_all_20261130.zip";
        DownloadFileOptions options;
        options.zipEntry = "00_zenkoku_all_20261130.csv";
        WriteDownloadFile(data_, corporations, options);
    }

    void Import() const {
        const auto imported = RunProgram(
            VELMORA_CLI, {"import", "--data-dir", DataDir().string(), data_.string()}, dir_.Path());
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
    }

    std::filesystem::path ReportPath() const { return dir_ / "report.csv"; }

    RunFiles Run(const std::vector<LookalikeRow>& rows,
                 const std::vector<std::string>& extra) const {
        WriteList(LookalikeListCsv(rows));
        std::vector<std::string> arguments{
            "--name-column",   "0", "--address-column", "1",
            "--number-column", "2", "--report",         ReportPath().string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        RunFiles run;
        run.process = Cli(arguments);
        run.output = Output();
        run.report = ReadBytes(ReportPath());
        return run;
    }

    LookalikeSet set_;
    std::filesystem::path data_;
};

TEST_F(CliTolerantRunTest, TolerantRegisterRunFillsWhatACarefulReaderFillsAndNothingElse) {
    Import();
    const RunFiles run = Run(set_.rows, {"--source", "register", "--match", "tolerant"});

    ASSERT_EQ(run.process.exitCode, 0) << run.process.err;
    ExpectRows(set_.rows, run, &LookalikeRow::tolerant, true, "tolerant");
    EXPECT_THAT(run.process.err, HasSubstr(SummaryOf(set_.rows, &LookalikeRow::tolerant)));
}

TEST_F(CliTolerantRunTest, ExactRegisterRunComparesAsTheSiteDoesAndIsTheDefault) {
    Import();
    const RunFiles exact = Run(set_.rows, {"--source", "register", "--match", "exact"});
    const RunFiles byDefault = Run(set_.rows, {"--source", "register"});

    ASSERT_EQ(exact.process.exitCode, 0) << exact.process.err;
    ExpectRows(set_.rows, exact, &LookalikeRow::exact, false, "exact");
    EXPECT_THAT(exact.process.err, HasSubstr(SummaryOf(set_.rows, &LookalikeRow::exact)));
    EXPECT_EQ(byDefault.output, exact.output);
    EXPECT_EQ(byDefault.report, exact.report);
    EXPECT_EQ(byDefault.process.err, exact.process.err);
}

// Exact mode on the site, over the namesakes of one municipality (streets given, missing, matching
// neither, a closed one listed first): the street picks one or the row is left, as on the
// register, whatever order the site lists them in; and no row gets another company's number.
TEST_F(CliTolerantRunTest, ExactSiteRunTellsNamesakesApartByTheStreetOrLeavesTheRow) {
    // The set's first row has a number: a run with a number column needs one in its first lines.
    std::vector<LookalikeRow> rows{set_.rows.front()};
    for (const LookalikeRow& row : set_.rows) {
        if (row.siteSeesAll && row.exact.candidates > 1) rows.push_back(row);
    }
    ASSERT_GE(rows.size(), 5u);
    Import();
    StartSite({}, data_);
    const RunFiles site = Run(rows, {"--source", "site"});
    const RunFiles local = Run(rows, {"--source", "register"});

    ASSERT_EQ(site.process.exitCode, 0) << site.process.err;
    ExpectRows(rows, site, &LookalikeRow::exact, true, "site");
    ExpectRows(rows, local, &LookalikeRow::exact, true, "register");
    EXPECT_EQ(site.output, local.output);
}

// The site's search lists names that hold the searched text as it is written, so a site run sees
// fewer candidates than the register's tolerant key finds; where it sees them all, it fills what
// the register run fills.
TEST_F(CliTolerantRunTest, TolerantSiteRunAgreesWithTheRegisterWhereTheSiteListsEveryFittingName) {
    // Every site row waits between requests: of the first round, two rows of each family the
    // site sees whole, and each row the site sees only part of where more than one name fits.
    std::vector<LookalikeRow> rows;
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < set_.rows.size() / kRounds; ++i) {
        const LookalikeRow& row = set_.rows[i];
        const bool partly = !row.siteSeesAll && row.tolerant.candidates > 1;
        if (partly || (row.siteSeesAll && ++seen[row.family] <= 2)) rows.push_back(row);
    }
    Import();
    StartSite({}, data_);
    const RunFiles site = Run(rows, {"--source", "site", "--match", "tolerant"});
    const RunFiles local = Run(rows, {"--source", "register", "--match", "tolerant"});

    ASSERT_EQ(site.process.exitCode, 0) << site.process.err;
    ASSERT_EQ(local.process.exitCode, 0) << local.process.err;
    ExpectRows(rows, local, &LookalikeRow::tolerant, true, "register");
    const auto siteOutput = ReadQuotedCsv(site.output);
    const auto siteReport = ReadQuotedCsv(site.report);
    const auto localOutput = ReadQuotedCsv(local.output);
    const auto localReport = ReadQuotedCsv(local.report);
    ASSERT_EQ(siteReport.size(), rows.size() + 1);
    ASSERT_EQ(siteOutput.size(), rows.size() + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LookalikeRow& row = rows[i];
        const std::string where = "site " + Describe(row, i + 2);
        const std::vector<std::string>& line = siteReport[i + 1];
        ASSERT_EQ(line.size(), 5u) << where;
        if (row.siteSeesAll) {
            // 詳細 differs: only the register knows of a closing.
            const std::vector<std::string> localLine = localReport[i + 1];
            EXPECT_EQ(std::vector(line.begin(), line.begin() + 4),
                      std::vector(localLine.begin(), localLine.begin() + 4))
                << where;
            EXPECT_EQ(siteOutput[i + 1], localOutput[i + 1]) << where;
        }
        // A namesake the site's search cannot list (髙橋 for a list's 高橋) is no candidate of a
        // site run: there the run can only choose among the names it sees, as the site does.
        if (!row.siteSeesAll) continue;
        EXPECT_TRUE(line[3].empty() || line[3] == row.answer)
            << where << ": filled " << line[3] << " where a careful reader fills "
            << (row.answer.empty() ? "nothing" : row.answer);
    }
}

// What each source is asked, row by row: a legal form spelled in kana is left out of the name the
// site is sent, and a weak fit found in the row's municipality costs the site one more search, over
// the prefecture, for the namesakes of the other municipalities; the register answers both from
// its keys. Both fill and report alike.
TEST_F(CliTolerantRunTest,
       SiteIsAskedWhatTheRegisterLooksUpForKanaLegalFormsAndNamesakesElsewhere) {
    const auto corporation = [](std::uint64_t serial, const char* name, const char* city,
                                const char* cityCode, const char* street) {
        DownloadRow row;
        row.sequenceNumber = std::to_string(serial);
        row.corporateNumber = CorporateNumberFrom(std::uint64_t{700000000000} + serial);
        row.name = name;
        row.cityName = city;
        row.cityCode = cityCode;
        row.streetNumber = street;
        row.furigana.clear();
        return row;
    };
    DownloadRow agency = corporation(1, "国税庁", "千代田区", "101", "霞が関３丁目１－１");
    agency.corporateNumber = "7000012050002";
    const std::vector<DownloadRow> corporations{
        agency,
        corporation(2, "株式会社ヤマダデンキ", "千代田区", "101", "神田須田町１丁目５"),
        corporation(3, "一般社団法人青葉会", "千代田区", "101", "神田須田町１丁目６"),
        corporation(4, "青葉会", "港区", "103", "芝公園１丁目１"),
        corporation(5, "株式会社丸山商店", "千代田区", "101", "神田須田町２丁目１"),
        corporation(6, "株式会社丸山商店", "千代田区", "101", "神田須田町２丁目２"),
        corporation(7, "株式会社千代田精工", "千代田区", "101", "神田須田町３丁目１"),
    };
    const auto number = [&corporations](std::size_t i) { return corporations[i].corporateNumber; };
    data_ = dir_ / "00_zenkoku_all_20261130.csv";
    WriteDownloadFile(data_, corporations);
    Import();
    StartSite({}, data_);
    WriteList(
        "会社名,住所\r\n"
        "ｶﾌﾞｼｷｶﾞｲｼｬﾔﾏﾀﾞﾃﾞﾝｷ,東京都千代田区神田須田町1-5\r\n"
        "青葉会,東京都千代田区神田須田町1-6\r\n"
        "丸山商店,東京都千代田区神田須田町2丁目2番\r\n"
        "株式会社千代田精工,東京都千代田区神田須田町3-1\r\n");
    const std::vector<std::string> columns{
        "--name-column", "0", "--address-column", "1", "--report", ReportPath().string()};
    const auto run = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> arguments = columns;
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        RunFiles files;
        files.process = Cli(arguments);
        files.output = Output();
        files.report = ReadBytes(ReportPath());
        return files;
    };

    const RunFiles local = run({"--source", "register", "--match", "tolerant"});
    const RunFiles site = run({"--source", "site", "--match", "tolerant"});
    ASSERT_EQ(local.process.exitCode, 0) << local.process.err;
    ASSERT_EQ(site.process.exitCode, 0) << site.process.err;
    const auto report = ReadQuotedCsv(site.report);
    ASSERT_EQ(report.size(), 5u);
    EXPECT_EQ(report[1], (std::vector<std::string>{"2", kResultTolerantMatch, "1", number(1),
                                                   "全角半角、法人格のカナ表記"}));
    EXPECT_EQ(report[2], (std::vector<std::string>{
                             "3", kResultTolerantMatch, "1", number(2),
                             "法人格なし、同名の法人が他の市区町村にあり: " + number(3)}));
    EXPECT_EQ(report[3], (std::vector<std::string>{"4", kResultTolerantMatch, "2", number(5),
                                                   "法人格なし、住所で特定"}));
    EXPECT_EQ(report[4], (std::vector<std::string>{"5", kResultMatch, "1", number(6), ""}));
    EXPECT_EQ(site.report, local.report);
    EXPECT_EQ(ReadQuotedCsv(site.output)[1][0], number(1));
    const auto localOutput = ReadQuotedCsv(local.output);
    const auto siteOutput = ReadQuotedCsv(site.output);
    for (std::size_t line = 1; line < 5; ++line) {
        EXPECT_EQ(siteOutput[line][0], localOutput[line][0]) << line;
    }

    // One search a row, and one more over the prefecture after each weak fit.
    std::vector<std::string> bodies;
    for (const auto& request : Requests("POST", "/kensaku-kekka.html")) {
        bodies.push_back(request["body"].get<std::string>());
    }
    const auto searched = [](const char* utf8Name, const char* cityCode) {
        return SearchBody("", utf8Name, "13", cityCode).substr(std::strlen(kSearchTokenField));
    };
    ASSERT_EQ(bodies.size(), 6u);
    EXPECT_THAT(bodies[0], ::testing::EndsWith(searched("ヤマダデンキ", "101")));
    EXPECT_THAT(bodies[1], ::testing::EndsWith(searched("青葉会", "101")));
    EXPECT_THAT(bodies[2], ::testing::EndsWith(searched("青葉会", "")));
    EXPECT_THAT(bodies[3], ::testing::EndsWith(searched("丸山商店", "101")));
    EXPECT_THAT(bodies[4], ::testing::EndsWith(searched("丸山商店", "")));
    EXPECT_THAT(bodies[5], ::testing::EndsWith(searched("株式会社千代田精工", "101")));

    // Exact mode asks for the name as the list writes it, once a row.
    const RunFiles exact = run({"--source", "site"});
    ASSERT_EQ(exact.process.exitCode, 0) << exact.process.err;
    const auto posts = Requests("POST", "/kensaku-kekka.html");
    ASSERT_EQ(posts.size(), 10u);
    EXPECT_THAT(posts[6]["body"].get<std::string>(),
                ::testing::EndsWith(searched("ｶﾌﾞｼｷｶﾞｲｼｬﾔﾏﾀﾞﾃﾞﾝｷ", "101")));
    EXPECT_EQ(ReadQuotedCsv(exact.report)[1][1], kResultNotFound);
}

}  // namespace
}  // namespace velmora::test
