// Names written as people write them against a register of designed look-alikes: every row's fill
// and report line in tolerant and in exact mode, and no corporation filled that a careful reader
// would not fill. A tolerant site run over the same download data agrees wherever the site's
// search lists the same corporations.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "site_run_fixture.h"
#include "support/download_data.h"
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
 * may be filled only where the mode does it on purpose (exact mode's first of several), and never
 * when `anyOtherIsWrong`.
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

}  // namespace
}  // namespace velmora::test
