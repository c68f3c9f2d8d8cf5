/*
 * Tests the match report, a CSV file in code page 932 with CR LF line ends and every field quoted.
 * It covers the fixed header, one formatted line per list row, the report path derived from the
 * output file, and the MatchReport writer that puts the header and lines into a file.
 */
#include "matching/match_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/report_line.h"
#include "support/test_files.h"

namespace velmora {
namespace {

using test::Sjis;
using test::TempDir;

// Thirteen digits that the check-digit test accepts, used as the found number in the matched rows.
constexpr const char* kFound = "4010001087461";

using test::ReportLine;

TEST(MatchReport, HeaderIsQuotedCodePage932WithCrLf) {
    // "行番号","照合結果","候補数","法人番号","詳細" in the bytes of code page 932.
    EXPECT_EQ(MatchReportHeaderLine(),
              "\"\x8Ds\x94\xD4\x8D\x86\",\"\x8F\xC6\x8D\x87\x8C\x8B\x89\xCA\",\"\x8C\xF3\x95\xE2"
              "\x90\x94\",\"\x96@\x90l\x94\xD4\x8D\x86\",\"\x8F\xDA\x8D\xD7\"\r\n");
}

// Each MatchResult has its own label in the second column. The line number and candidate count are
// written as decimal text, and an empty number or detail still gets its pair of quotes.
TEST(MatchReport, LineQuotesEveryValueAndWritesTheResultInCodePage932) {
    const struct {
        std::size_t lineNumber;
        RowMatch match;
        std::string bytes;
    } cases[] = {
        {2, {MatchResult::Match, 1, kFound, ""}, ReportLine(2, "一致", 1, kFound, "")},
        {3,
         {MatchResult::TolerantMatch, 1, kFound, "旧字体・異体字、閉鎖 2021-03-31"},
         ReportLine(3, "表記ゆれ一致", 1, kFound, "旧字体・異体字、閉鎖 2021-03-31")},
        {10,
         {MatchResult::Ambiguous, 12, kFound, "特定できず"},
         ReportLine(10, "候補複数", 12, kFound, "特定できず")},
        {123456, {MatchResult::NotFound, 0, "", ""}, ReportLine(123456, "該当なし", 0, "", "")},
        {5,
         {MatchResult::BadNumber, 0, "", "チェックデジット不一致"},
         ReportLine(5, "番号不正", 0, "", "チェックデジット不一致")},
        {6, {MatchResult::Failed, 0, "", ""}, ReportLine(6, "取得失敗", 0, "", "")},
        {7, {MatchResult::NothingToLookUp, 0, "", ""}, ReportLine(7, "対象外", 0, "", "")},
        // Quotes doubled, commas kept inside the quotes.
        {8,
         {MatchResult::BadNumber, 0, "", "\"7.01E+12\", 指数表記"},
         Sjis("\"8\",\"番号不正\",\"0\",\"\",\"\"\"7.01E+12\"\", 指数表記\"\r\n")},
    };
    for (const auto& c : cases) {
        // The formatted line is compared through BytesOf against ReportLine, the support helper
        // that builds the expected bytes.
        EXPECT_EQ(BytesOf(FormatMatchReportLine(c.lineNumber, c.match)), c.bytes) << c.lineNumber;
    }
    // The label's bytes themselves, not only as the test's own conversion writes them.
    EXPECT_EQ(FormatMatchReportLine(1, {MatchResult::Match, 1, kFound, ""}),
              "\"1\",\"\x88\xEA\x92v\",\"1\",\"4010001087461\",\"\"\r\n");
}

// The report takes the output's stem plus a suffix, and always the .csv extension. Only the last
// extension is dropped, as list.v2.txt shows, a name without an extension gains .csv, and a bare
// relative name stays relative.
TEST(MatchReport, PathSitsBesideTheOutputUnderItsStem) {
    const struct {
        std::filesystem::path output;
        std::filesystem::path report;
    } cases[] = {
        {u8"/data/出力/取引先一覧.csv", u8"/data/出力/取引先一覧_照合結果.csv"},
        {"/data/out/out.csv", u8"/data/out/out_照合結果.csv"},
        {"/data/out/list.v2.txt", u8"/data/out/list.v2_照合結果.csv"},
        {u8"/data/out/結果", u8"/data/out/結果_照合結果.csv"},
        {"out.csv", u8"out_照合結果.csv"},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchReportPathFor(c.output), c.report) << c.output;
}

TEST(MatchReport, WriterPutsTheHeaderAndEachLineInTheFile) {
    TempDir dir;
    MatchReport report;
    ASSERT_TRUE(report.Open(dir / "report.csv"));
    EXPECT_TRUE(report.Write(2, {MatchResult::Match, 1, kFound, ""}));
    EXPECT_TRUE(report.Write(4, {MatchResult::NotFound, 0, "", ""}));
    EXPECT_TRUE(report.Close());
    // The file must hold the header once, then the lines in the order they were written.
    EXPECT_EQ(test::ReadBytes(dir / "report.csv"), std::string(BytesOf(MatchReportHeaderLine())) +
                                                       ReportLine(2, "一致", 1, kFound, "") +
                                                       ReportLine(4, "該当なし", 0, "", ""));

    MatchReport nowhere;
    // Open returns false when the parent directory does not exist, and does not create it.
    EXPECT_FALSE(nowhere.Open(dir / "missing" / "report.csv"));
}

}  // namespace
}  // namespace velmora
