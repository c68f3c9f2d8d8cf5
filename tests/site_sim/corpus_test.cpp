/*
 * Tests the corpus reader: ParseCorpus takes CSV text after an eight-column header, with a BOM,
 * quoting, CRLF or LF endings and blank lines, and refuses bad rows with an error that starts with
 * the given file name. Loaded corpora are then checked through Search, which matches part of a
 * name and narrows by any codes given, and through FindByNumber. The last test checks that the
 * sample corpus loads, that its numbers pass the check digit rule, and that it has the variety
 * other tests depend on.
 */
#include "site-sim/corpus.h"

#include <gtest/gtest.h>

#include <set>

namespace velmora::site_sim::test {
namespace {

// Load puts this header before every set of rows, and each row in these tests has eight fields to
// match it.
constexpr std::string_view kHeader =
    "法人番号,商号又は名称,フリガナ,都道府県,市区町村,丁目番地等,都道府県コード,市区町村コード\n";

// On a parse failure the test is marked failed but keeps running on an empty Corpus.
Corpus Load(std::string_view rows) {
    CorpusLoadResult result = ParseCorpus(std::string(kHeader) + std::string(rows), "test.csv");
    EXPECT_TRUE(result.corpus.has_value()) << result.error;
    return result.corpus.value_or(Corpus());
}

// Shows that the UTF-8 BOM is skipped, a doubled quote inside quotes becomes one quote, a quoted
// comma stays in the field, the blank CRLF line is skipped, the last line needs no newline, and an
// empty furigana field is allowed.
TEST(CorpusTest, ReadsQuotedFieldsBomAndBothLineEndings) {
    const CorpusLoadResult result = ParseCorpus(
        "\xEF\xBB\xBF" + std::string(kHeader) +
            "4010001087461,\"山田\"\"商事\"\"株式会社\",,東京都,千代田区,\"千代田１－１,２\",13,"
            "101\r\n"
            "\r\n"
            "2010001152218,新山田商事株式会社,シンヤマダショウジ,東京都,千代田区,神田,13,101",
        "test.csv");
    ASSERT_TRUE(result.corpus.has_value()) << result.error;
    const auto& corporations = result.corpus->Corporations();
    ASSERT_EQ(corporations.size(), 2u);
    EXPECT_EQ(corporations[0].name, "山田\"商事\"株式会社");
    EXPECT_EQ(corporations[0].street, "千代田１－１,２");
    EXPECT_EQ(corporations[0].Address(), "東京都千代田区千代田１－１,２");
    EXPECT_EQ(corporations[1].furigana, "シンヤマダショウジ");
    EXPECT_EQ(corporations[1].municipalityCode, "101");
}

TEST(CorpusTest, RejectsBadLinesWithTheirLineNumber) {
    struct Case {
        std::string row;
        std::string expected;
    };
    // Each row must be refused: twelve digits or a letter in the number, an empty name, prefecture
    // codes 48 and 1 (while 13 and 27 load elsewhere), a four-digit municipality code, seven
    // fields, an unclosed quote, and the same number on two lines.
    const std::vector<Case> cases = {
        {"401000108746,名,,東京都,千代田区,１,13,101", "13 digits"},
        {"401000108746X,名,,東京都,千代田区,１,13,101", "13 digits"},
        {"4010001087461,,,東京都,千代田区,１,13,101", "name is empty"},
        {"4010001087461,名,,東京都,千代田区,１,48,101", "prefecture code"},
        {"4010001087461,名,,東京都,千代田区,１,1,101", "prefecture code"},
        {"4010001087461,名,,東京都,千代田区,１,13,1011", "municipality code"},
        {"4010001087461,名,,東京都,千代田区,１,13", "expected 8 fields"},
        {"4010001087461,\"名,,東京都,千代田区,１,13,101", "unclosed quote"},
        {"4010001087461,名,,東京都,千代田区,１,13,101\n4010001087461,別,,東京都,千代田区,１,13,101",
         "appears twice"},
    };
    for (const Case& c : cases) {
        const CorpusLoadResult result = ParseCorpus(std::string(kHeader) + c.row, "bad.csv");
        EXPECT_FALSE(result.corpus.has_value()) << c.row;
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
        EXPECT_EQ(result.error.rfind("bad.csv:", 0), 0u) << result.error;
    }
}

TEST(CorpusTest, MissingFileIsAnError) {
    const CorpusLoadResult result = LoadCorpus("/nonexistent/velmora/corpus.csv");
    EXPECT_FALSE(result.corpus.has_value());
    EXPECT_NE(result.error.find("cannot read"), std::string::npos);
}

TEST(CorpusTest, SearchIsAPartialNameMatchNarrowedByTheCodesGiven) {
    const Corpus corpus = Load(
        "1000000000001,山田商事株式会社,,東京都,千代田区,１,13,101\n"
        "1000000000002,山田商事株式会社,,大阪府,大阪市北区,２,27,127\n"
        "1000000000003,新山田商事株式会社,,東京都,千代田区,３,13,101\n"
        "1000000000004,株式会社SunRise,,東京都,港区,４,13,103\n");
    struct Case {
        SearchQuery query;
        std::vector<std::string> numbers;
    };
    // Name matching is by substring, so "山田商事株式会社" also finds the "新山田" row; an empty code does
    // not narrow, a code that fits no row gives nothing, an empty name gives nothing even when the
    // codes fit, and hits come in file order.
    const std::vector<Case> cases = {
        {{"山田商事株式会社", "", ""}, {"1000000000001", "1000000000002", "1000000000003"}},
        {{"山田商事株式会社", "13", ""}, {"1000000000001", "1000000000003"}},
        {{"山田商事株式会社", "27", "127"}, {"1000000000002"}},
        {{"山田商事株式会社", "13", "127"}, {}},
        {{"山田商事株式会社", "", "127"}, {"1000000000002"}},
        {{"新山田", "", ""}, {"1000000000003"}},
        {{"sunrise", "", ""}, {}},  // bytes compared exactly: case counts
        {{"SunRise", "13", "103"}, {"1000000000004"}},
        {{"", "13", "101"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> numbers;
        for (const Corporation* hit : corpus.Search(c.query)) numbers.push_back(hit->number);
        EXPECT_EQ(numbers, c.numbers)
            << c.query.name << " " << c.query.prefectureCode << " " << c.query.municipalityCode;
    }
    ASSERT_NE(corpus.FindByNumber("1000000000002"), nullptr);
    EXPECT_EQ(corpus.FindByNumber("1000000000002")->prefecture, "大阪府");
    EXPECT_EQ(corpus.FindByNumber("1000000000009"), nullptr);
}

// Needs at least 13 characters, which the loader guarantees by refusing other numbers. Digits at
// indexes 12 down to 1 get weights 1, 2, 1, 2 and so on, and digit 0 must equal 9 minus the sum
// modulo 9, which is always between 1 and 9. For "5000000000012": 2×1 + 1×2 = 4, and 9 − 4 = 5, so
// it holds.
bool CheckDigitHolds(const std::string& number) {
    int sum = 0;
    for (int n = 1; n <= 12; ++n) sum += (number[13 - n] - '0') * (n % 2 == 1 ? 1 : 2);
    return number[0] - '0' == 9 - sum % 9;
}

// The nested loop looks for one name used in two prefectures; with a corpus this small, a pass
// over every pair is cheap.
TEST(CorpusTest, SampleCorpusLoadsAndCoversTheShapesTestsNeed) {
    const CorpusLoadResult result = LoadCorpus(VELMORA_SITE_SIM_SAMPLE_CORPUS);
    ASSERT_TRUE(result.corpus.has_value()) << result.error;
    const auto& corporations = result.corpus->Corporations();
    EXPECT_GE(corporations.size(), 35u);
    std::set<std::string> prefectures;
    bool withFurigana = false;
    bool withoutFurigana = false;
    bool sameNameElsewhere = false;
    for (const Corporation& corporation : corporations) {
        EXPECT_TRUE(CheckDigitHolds(corporation.number)) << corporation.number;
        prefectures.insert(corporation.prefectureCode);
        (corporation.furigana.empty() ? withoutFurigana : withFurigana) = true;
        for (const Corporation& other : corporations) {
            if (other.name == corporation.name &&
                other.prefectureCode != corporation.prefectureCode) {
                sameNameElsewhere = true;
            }
        }
    }
    EXPECT_GE(prefectures.size(), 10u);
    EXPECT_TRUE(withFurigana && withoutFurigana && sameNameElsewhere);
    // The warm-up page's number must have a detail page.
    EXPECT_NE(result.corpus->FindByNumber("7000012050002"), nullptr);
}

}  // namespace
}  // namespace velmora::site_sim::test
