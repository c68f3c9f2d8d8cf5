/*
 * Drives whole runs through ExtractionRunFixture with a scripted site_ and checks the match report
 * CSV that each run writes beside its output. Settings adds a reportPath in the fixture's temp
 * folder and Report reads that file back, so a test builds its settings through Settings, calls
 * Run, then reads Report. The report holds a header and then one line per output line, giving the
 * list line, a result label, the candidate count, the filled number and a detail. The tests hold
 * it against the output bytes and the MatchCounts of the same run.
 */
#include "matching/match_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extraction_run_fixture.h"
#include "lookup/extraction_run.h"
#include "support/fake_run.h"
#include "support/output_line.h"
#include "support/report_line.h"
#include "support/test_files.h"

namespace velmora {
namespace {

using test::Sjis;
using test::TempDir;

constexpr const char* kFound = "4010001087461";
constexpr const char* kDetailNumber = "9120001135502";

using test::ReportLine;

class MatchReportRunTest : public test::ExtractionRunFixture {
  protected:
    RunSettings Settings(const std::string& listBytes) {
        RunSettings settings = ExtractionRunFixture::Settings(listBytes);
        // Every other fixture setting is kept; only the report is placed in the test's temp
        // folder, where Report finds it.
        settings.reportPath = dir_ / "report.csv";
        return settings;
    }

    // Raw bytes are compared, so the header, the encoding and the line endings are checked along
    // with the values.
    std::string Report() { return test::ReadBytes(dir_ / "report.csv"); }
};

// Texts as a code page 932 file holds them.
std::string Line(const std::string& number, const std::string& name, const std::string& address) {
    // Each text is turned into a code page 932 string before FormatOutputLine joins the cells, and
    // the fourth cell is empty in every expected line.
    return FormatOutputLine({Cp932String(AsCp932(number)), Cp932String(AsCp932(name)),
                             Cp932String(AsCp932(address)), ""});
}

TEST_F(MatchReportRunTest, ReportHasALinePerOutputLineInTheSameOrder) {
    auto settings =
        Settings(Sjis("会社名,住所,番号\r\n"
                      "山田製作所,東京都大田区蒲田1-2-3,\r\n"  // 2: found
                      "存在しない商事,東京都港区1-1,\r\n"      // 3: not found
                      ",,1234567890123\r\n"                    // 4: fails the check digit
                      "名前だけ,,\r\n"                         // 5: nothing to look up
                      "\r\n"                                   // 6: no output line, no report line
                      "同名商事,東京都港区2-2,\r\n"            // 7: several candidates
                      "通信失敗,東京都港区3-3,\r\n"            // 8: the request fails
                      ",,7.01E+12\r\n"                    // 9: a spreadsheet's float, waits with 8
                      ",,9120001135502\r\n"               // 10: the site answers again
                      "最後も失敗,東京都港区4-4,\r\n"));  // 11: fails, held to the end
    site_.search = [](RowRecord& row, RunControl&) {
        using Status = LookupResult::Status;
        if (row.companyName == test::Cp932Of("山田製作所")) {
            row.corporateNumber = kFound;
            return LookupResult(RowMatch{MatchResult::Match, 1, kFound, {}});
        }
        if (row.companyName == test::Cp932Of("同名商事")) {
            row.corporateNumber = kFound;
            return LookupResult(RowMatch{MatchResult::Ambiguous, 2, kFound, "特定できず"});
        }
        if (row.companyName == test::Cp932Of("通信失敗") ||
            row.companyName == test::Cp932Of("最後も失敗")) {
            return LookupResult{Status::RequestFailed, {}};
        }
        return LookupResult(RowMatch{MatchResult::NotFound, 0, {}, {}});
    };
    site_.detail = [](RowRecord& row, RunControl&) {
        row.companyName = test::Cp932Of("株式会社詳細");
        row.address = test::Cp932Of("東京都千代田区霞が関３丁目１－１");
        return LookupResult(
            RowMatch{MatchResult::Match, 1, std::string(BytesOf(row.corporateNumber)), {}});
    };
    const RunOutcome outcome = Run(settings);

    // Two request failures still end as Completed: a RequestFailed row is reported and counted as
    // Failed, whereas SiteUnreachable in the next test ends the run.
    EXPECT_EQ(outcome.end, RunEnd::Completed);
    // Unusable numbers never reach the site.
    EXPECT_EQ(site_.calls, (std::vector<std::string>{
                               "search:" + Sjis("山田製作所"), "search:" + Sjis("存在しない商事"),
                               "search:" + Sjis("同名商事"), "search:" + Sjis("通信失敗"),
                               "detail:9120001135502", "search:" + Sjis("最後も失敗")}));
    EXPECT_EQ(Report(),
              std::string(BytesOf(MatchReportHeaderLine())) + ReportLine(2, "一致", 1, kFound, "") +
                  ReportLine(3, "該当なし", 0, "", "") +
                  ReportLine(4, "番号不正", 0, "", "チェックデジット不一致") +
                  ReportLine(5, "対象外", 0, "", "") +
                  ReportLine(7, "候補複数", 2, kFound, "特定できず") +
                  ReportLine(8, "取得失敗", 0, "", "") +
                  ReportLine(9, "番号不正", 0, "", "指数表記（表計算ソフトで桁が失われた番号）") +
                  ReportLine(10, "一致", 1, kDetailNumber, "") +
                  ReportLine(11, "取得失敗", 0, "", ""));
    // Rows whose number is unusable keep the list's values ("+" is cleaned out of every cell).
    EXPECT_EQ(
        Output(),
        OutputHeaderBytes() + Line(kFound, Sjis("山田製作所"), Sjis("東京都大田区蒲田1-2-3")) +
            Line("", Sjis("存在しない商事"), Sjis("東京都港区1-1")) +
            Line("1234567890123", "", "") + Line("", Sjis("名前だけ"), "") +
            Line(kFound, Sjis("同名商事"), Sjis("東京都港区2-2")) +
            Line("", Sjis("通信失敗"), Sjis("東京都港区3-3")) + Line("7.01E12", "", "") +
            Line(kDetailNumber, Sjis("株式会社詳細"), Sjis("東京都千代田区霞が関３丁目１－１")) +
            Line("", Sjis("最後も失敗"), Sjis("東京都港区4-4")));

    const MatchCounts& counts = outcome.counts;
    EXPECT_EQ(counts.Of(MatchResult::Match), 2u);
    EXPECT_EQ(counts.Of(MatchResult::TolerantMatch), 0u);
    EXPECT_EQ(counts.Of(MatchResult::Ambiguous), 1u);
    EXPECT_EQ(counts.Of(MatchResult::NotFound), 1u);
    EXPECT_EQ(counts.Of(MatchResult::BadNumber), 2u);
    EXPECT_EQ(counts.Of(MatchResult::Failed), 2u);
    EXPECT_EQ(counts.Of(MatchResult::NothingToLookUp), 1u);
}

TEST_F(MatchReportRunTest, RowsLeftOutOfTheOutputAreLeftOutOfTheReportAndItsCounts) {
    auto settings = Settings("ok1,a\r\nfail2,a\r\n,,1111111111111\r\ngone4,a\r\nok5,a\r\n");
    settings.headerRow = false;
    site_.search = [](RowRecord& row, RunControl&) {
        using Status = LookupResult::Status;
        if (row.companyName == "fail2") return LookupResult{Status::RequestFailed, {}};
        if (row.companyName == "gone4") return LookupResult{Status::SiteUnreachable, {}};
        row.corporateNumber = kFound;
        return LookupResult(RowMatch{MatchResult::Match, 1, kFound, {}});
    };
    const RunOutcome outcome = Run(settings);
    EXPECT_EQ(outcome.end, RunEnd::SiteUnreachable);
    EXPECT_EQ(outcome.resumeLine, 2u);
    EXPECT_EQ(Output(), OutputHeaderBytes() + Line(kFound, "ok1", "a"));
    EXPECT_EQ(Report(),
              std::string(BytesOf(MatchReportHeaderLine())) + ReportLine(1, "一致", 1, kFound, ""));
    // A fresh MatchCounts with one Match added is the expected tally; comparing the whole rows
    // field shows that nothing else was counted.
    MatchCounts expected;
    expected.Add(MatchResult::Match);
    EXPECT_EQ(outcome.counts.rows, expected.rows);
}

// The list's number carries a letter and dashes. Exact mode refuses it as not thirteen digits,
// keeps it as written and sends no request. Tolerant mode reads it as kFound, looks it up by
// detail, and puts its correction note before the detail's own note.
TEST_F(MatchReportRunTest, WrittenNumberFormsAreReadOnlyWhenNamesAreMatchedTolerantly) {
    const struct {
        MatchMode mode;
        std::vector<std::string> calls;
        std::string outputNumber;
        std::string reportLine;
    } cases[] = {
        {MatchMode::Exact,
         {},
         "T4010-0010-87461",
         ReportLine(1, "番号不正", 0, "", "13桁の数字ではない")},
        {MatchMode::Tolerant,
         {"detail:4010001087461"},
         kFound,
         ReportLine(1, "表記ゆれ一致", 1, kFound, "番号の表記を補正、閉鎖 2021-03-31")},
    };
    for (const auto& c : cases) {
        auto settings = Settings(",,T4010-0010-87461\r\n");
        settings.headerRow = false;
        settings.match = c.mode;
        // The fixture lives across both cases, so the recorded calls and host_ are reset here,
        // while each Run writes the output and report files again.
        site_.calls.clear();
        host_ = {};
        site_.detail = [](RowRecord& row, RunControl&) {
            return LookupResult(RowMatch{MatchResult::Match, 1,
                                         std::string(BytesOf(row.corporateNumber)),
                                         "閉鎖 2021-03-31"});
        };
        Run(settings);
        const char* mode = MatchModeName(c.mode).data();
        EXPECT_EQ(site_.calls, c.calls) << mode;
        EXPECT_EQ(Output(), OutputHeaderBytes() + Line(c.outputNumber, "", "")) << mode;
        EXPECT_EQ(Report(), std::string(BytesOf(MatchReportHeaderLine())) + c.reportLine) << mode;
    }
}

TEST_F(MatchReportRunTest, ReportThatCannotBeCreatedEndsTheRunBeforeAnyRow) {
    auto settings = Settings("n1,a1\r\n");
    // The report is placed in a folder that does not exist. The run fails with OutputNotCreated
    // naming that path and sends no request. The output already holds its header, so the output is
    // created before the report.
    settings.reportPath = dir_ / "missing" / "report.csv";
    const RunOutcome outcome = Run(settings);
    EXPECT_EQ(outcome.end, RunEnd::Failed);
    EXPECT_EQ(outcome.failure,
              (Failure{FailureCode::OutputNotCreated, settings.reportPath.string()}));
    EXPECT_TRUE(site_.calls.empty());
    EXPECT_EQ(Output(), OutputHeaderBytes());
}

}  // namespace
}  // namespace velmora
