// velmora-cli against the site simulator: detail lookups by number and searches by name and area,
// compared byte for byte, with the search forms the simulator received.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "site_run_fixture.h"
#include "support/form_body.h"
#include "support/match_summary.h"

namespace velmora::test {
namespace {

bool IsSiteToken(const std::string& token) {
    return token.size() == 32 && token.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Corporations for the searches. The containing name 新山田商事株式会社 comes first in every
// result page, and 山田商事株式会社 exists in two prefectures. Municipalities whose names hold
// 市 or 町 before their own suffix (市川市, 四日市市, 余市郡余市町) need the mended rule.
constexpr const char* kSearchCorpus =
    "法人番号,商号又は名称,フリガナ,都道府県,市区町村,丁目番地等,都道府県コード,市区町村コード\n"
    "2010001152218,新山田商事株式会社,シンヤマダショウジ,東京都,千代田区,神田神保町１丁目３,13,"
    "101\n"
    "4010001087461,山田商事株式会社,ヤマダショウジ,東京都,千代田区,千代田１－１,13,101\n"
    "9120001135502,山田商事株式会社,,大阪府,大阪市北区,梅田２丁目４－９,27,127\n"
    "1020003004516,ABCデータ合同会社,エービーシーデータ,神奈川県,横浜市中区,山下町２２３－１,14,"
    "104\n"
    "3430002018845,有限会社ひまわり食品,,北海道,札幌市中央区,北一条西４丁目２－２,01,101\n"
    "2040001011123,株式会社市川製作所,イチカワセイサクショ,千葉県,市川市,八幡２丁目１５－１０,12,"
    "203\n"
    "7240001019876,四日市港運株式会社,,三重県,四日市市,霞２丁目１,24,202\n"
    "3430001015678,余市ワイン株式会社,ヨイチワイン,北海道,余市郡余市町,黒川町１９,01,408\n"
    "9190001011234,株式会社みらい技研,,東京都,八王子市,元本郷町３丁目２４－１,13,201\n"
    "4011003012977,合同会社NextWave,ネクストウェーブ,東京都,渋谷区,道玄坂１丁目１２－１,13,113\n";

class CliSiteLookupTest : public SiteRunTest {};

TEST_F(CliSiteLookupTest, NumberOnlyRowsTakeNameAndAddressFromTheDetailPage) {
    StartSite();
    const std::string list =
        "会社名,住所,法人番号\r\n"
        ",,4010001087461\r\n"
        ",,９１２０００１１３５５０２\r\n"  // full width: looked up as digits
        "旧商号,,1010001140677\r\n"         // the page's name replaces the list's
        ",,8011101063398\r\n"
        "名前だけの会社,,9234567890123\r\n"       // unknown: a list name still gets the page
        ",大阪府大阪市北区1-1,9999999999999\r\n"  // unknown, no name: no page address
        ",,1111111111111\r\n";
    WriteList(list);

    const auto result =
        Cli({"--name-column", "0", "--address-column", "1", "--number-column", "2"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The two unknown numbers were asked for and not found; 1111111111111 fails the check digit.
    EXPECT_EQ(result.err, MatchSummaryShown({.match = 4, .notFound = 2, .badNumber = 1}));
    EXPECT_EQ(Output(),
              Sjis(std::string(kOutputHeader) +
                   OutputLine("4010001087461", "山田商事株式会社", "東京都千代田区千代田１－１",
                              DetailUrl("4010001087461")) +
                   OutputLine("9120001135502", "山田商事株式会社",
                              "大阪府大阪市北区梅田２丁目４－９", DetailUrl("9120001135502")) +
                   OutputLine("1010001140677", "株式会社ｅｃｏライフ",
                              "東京都文京区本郷７丁目３－１", DetailUrl("1010001140677")) +
                   OutputLine("8011101063398", "株式会社ＡＯＩ商会",
                              "東京都新宿区西新宿２丁目８－１", DetailUrl("8011101063398")) +
                   OutputLine("9234567890123", "名前だけの会社", "", DetailUrl("9234567890123")) +
                   OutputLine("9999999999999", "", "大阪府大阪市北区1-1", "") +
                   OutputLine("1111111111111", "", "", "")));
    EXPECT_EQ(ReadBytes(ListPath()), Sjis(list));
    EXPECT_FALSE(test::HoldsWorkFile(DataDir()));
    EXPECT_EQ(Requests("GET", "/henkorireki-johoto.html?selHouzinNo=9120001135502").size(), 1u);
    EXPECT_TRUE(Requests("POST", "/kensaku-kekka.html").empty());
}

// A name with an ampersand reaches the page as "A&amp;K…"; the output should hold the name the
// site registered, not its HTML spelling, and the search should match it.
TEST_F(CliSiteLookupTest, CharacterReferencesOfThePageAreDecoded) {
    StartSite();
    WriteList(
        "法人番号,会社名,住所\r\n"
        "2010701047790,,\r\n"
        ",A&Kテクノ株式会社,東京都品川区大崎1-6-1\r\n");

    const auto result =
        Cli({"--number-column", "0", "--name-column", "1", "--address-column", "2"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Output(),
              Sjis(std::string(kOutputHeader) +
                   OutputLine("2010701047790", "A&Kテクノ株式会社", "東京都品川区大崎１丁目６－１",
                              DetailUrl("2010701047790")) +
                   OutputLine("2010701047790", "A&Kテクノ株式会社", "東京都品川区大崎1-6-1",
                              DetailUrl("2010701047790"))));
}

struct SearchRow {
    const char* listLine;  // name, address, number (UTF-8; written as code page 932)
    const char* sentName;  // the search name the form carries
    const char* prefectureCode;
    const char* cityCode;
    const char* hits;         // the simulator's count of result rows
    const char* outputLine;   // number, name and address as written, before the source address
    const char* foundNumber;  // empty when the search finds nothing
};

const SearchRow kSearchRows[] = {
    // Nothing found: the list's number stays, with no source address. First, so that the
    // number column shows a number among the lines the start checks read.
    {"存在しない株式会社,東京都千代田区丸の内1-1,5555555555555", "存在しない株式会社", "13", "101",
     "results:0", "\"5555555555555\",\"存在しない株式会社\",\"東京都千代田区丸の内1-1\"", ""},
    // Both 山田 rows of Tokyo come back; only the whole name matches.
    {"山田商事(株),東京都千代田区千代田1-1,", "山田商事株式会社", "13", "101", "results:2",
     "\"4010001087461\",\"山田商事（株）\",\"東京都千代田区千代田1-1\"", "4010001087461"},
    // The same name in Osaka, in the row layout without furigana.
    {"山田 商事株式会社,大阪府大阪市北区梅田2-4-9,", "山田商事株式会社", "27", "127", "results:1",
     "\"9120001135502\",\"山田 商事株式会社\",\"大阪府大阪市北区梅田2-4-9\"", "9120001135502"},
    {"ABCデータ合同会社,〒231-0023 神奈川県横浜市中区山下町223-1,", "ABCデータ合同会社", "14",
     "104", "results:1",
     "\"1020003004516\",\"ABCデータ合同会社\",\"〒231-0023 神奈川県横浜市中区山下町223-1\"",
     "1020003004516"},
    // No prefecture: it comes from the municipality.
    {"有限会社ひまわり食品,札幌市中央区北一条西4丁目2-2,", "有限会社ひまわり食品", "01", "101",
     "results:1", "\"3430002018845\",\"有限会社ひまわり食品\",\"札幌市中央区北一条西4丁目2-2\"",
     "3430002018845"},
    {"(株)市川製作所,千葉県市川市八幡2丁目15-10,", "株式会社市川製作所", "12", "203", "results:1",
     "\"2040001011123\",\"（株）市川製作所\",\"千葉県市川市八幡2丁目15-10\"", "2040001011123"},
    {"四日市港運株式会社,四日市市霞2丁目1,", "四日市港運株式会社", "24", "202", "results:1",
     "\"7240001019876\",\"四日市港運株式会社\",\"四日市市霞2丁目1\"", "7240001019876"},
    {"余市ワイン株式会社,北海道余市郡余市町黒川町19,", "余市ワイン株式会社", "01", "408",
     "results:1", "\"3430001015678\",\"余市ワイン株式会社\",\"北海道余市郡余市町黒川町19\"",
     "3430001015678"},
    // A town without its district, and after its subprefecture.
    {"余市ワイン株式会社,北海道余市町黒川町19,", "余市ワイン株式会社", "01", "408", "results:1",
     "\"3430001015678\",\"余市ワイン株式会社\",\"北海道余市町黒川町19\"", "3430001015678"},
    {"余市ワイン株式会社,北海道後志総合振興局余市郡余市町黒川町19,", "余市ワイン株式会社", "01",
     "408", "results:1",
     "\"3430001015678\",\"余市ワイン株式会社\",\"北海道後志総合振興局余市郡余市町黒川町19\"",
     "3430001015678"},
    // A prefecture alone, under the 8 bytes the split reads: it narrows the search, and the
    // namesake in Tokyo is not offered.
    {"山田商事株式会社,大阪府,", "山田商事株式会社", "27", "", "results:1",
     "\"9120001135502\",\"山田商事株式会社\",\"大阪府\"", "9120001135502"},
    // A municipality the database does not know: the prefecture alone narrows the search.
    {"株式会社みらい技研,東京都多摩架空市1-2-3,", "株式会社みらい技研", "13", "", "results:1",
     "\"9190001011234\",\"株式会社みらい技研\",\"東京都多摩架空市1-2-3\"", "9190001011234"},
    // Latin letters go out as the list writes them.
    {"合同会社NextWave,東京都渋谷区道玄坂1-12-1,", "合同会社NextWave", "13", "113", "results:1",
     "\"4011003012977\",\"合同会社NextWave\",\"東京都渋谷区道玄坂1-12-1\"", "4011003012977"},
};

class CliSiteSearchTest : public SiteRunTest {
  protected:
    void RunSearchRows(const std::vector<std::string>& siteArguments) {
        StartSite(siteArguments, WriteCorpus(kSearchCorpus));
        std::string list = "会社名,住所,法人番号\r\n";
        for (const auto& row : kSearchRows) list += std::string(row.listLine) + "\r\n";
        WriteList(list);

        const auto result =
            Cli({"--name-column", "0", "--address-column", "1", "--number-column", "2"});

        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::string expected = kOutputHeader;
        for (const auto& row : kSearchRows) {
            const std::string number = row.foundNumber;
            expected += std::string(row.outputLine) + ",\"" +
                        (number.empty() ? "" : DetailUrl(number)) + "\"\r\n";
        }
        EXPECT_EQ(Output(), Sjis(expected));
        EXPECT_FALSE(test::HoldsWorkFile(DataDir()));

        const auto posts = Requests("POST", "/kensaku-kekka.html");
        ASSERT_EQ(posts.size(), std::size(kSearchRows));
        for (std::size_t i = 0; i < posts.size(); ++i) {
            const SearchRow& row = kSearchRows[i];
            const std::string body = posts[i]["body"];
            const std::string token = TokenOf(body);
            EXPECT_TRUE(IsSiteToken(token)) << row.listLine;
            EXPECT_EQ(body, SearchBody(token, row.sentName, row.prefectureCode, row.cityCode))
                << row.listLine;
            EXPECT_EQ(posts[i]["outcome"], row.hits) << row.listLine;
        }
    }
};

TEST_F(CliSiteSearchTest, RowLayoutsOneAndTwo) { RunSearchRows({}); }

TEST_F(CliSiteSearchTest, NameBlockLayout) { RunSearchRows({"--layout", "name-block"}); }

// 神 ends in the byte of "_" in code page 932. An address without its prefecture still names
// the prefecture through the municipality; without it the search goes out with no codes and the
// first 山田商事株式会社 of the country wins.
TEST_F(CliSiteSearchTest, PrefectureComesFromAMunicipalityWhoseNameHoldsAnUnderscoreByte) {
    StartSite({}, WriteCorpus(std::string(kSearchCorpus) +
                              "7140001077777,山田商事株式会社,,兵庫県,神戸市中央区,海岸通５－２,"
                              "28,110\n"));
    WriteList("会社名,住所\r\n山田商事株式会社,神戸市中央区海岸通5-2\r\n");

    const auto result = Cli({"--name-column", "0", "--address-column", "1"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Output(), Sjis(std::string(kOutputHeader) +
                             OutputLine("7140001077777", "山田商事株式会社",
                                        "神戸市中央区海岸通5-2", DetailUrl("7140001077777"))));
    const auto posts = Requests("POST", "/kensaku-kekka.html");
    ASSERT_EQ(posts.size(), 1u);
    const std::string body = posts[0]["body"];
    EXPECT_EQ(body, SearchBody(TokenOf(body), "山田商事株式会社", "28", "110"));
}

}  // namespace
}  // namespace velmora::test
