// The lookups' matching rules on a small database built by the real builder, with names the
// country's list lacks: wildcard characters, Latin letters, one name nested in another.

#include <gtest/gtest.h>

#include <string>

#include "area/reference_database.h"
#include "support/process.h"
#include "support/test_files.h"

namespace velmora {
namespace {

using test::Sjis;

constexpr const char* kAreaCsv = "AreaKey,AreaName\n12,千葉県\n13,東京都\n34,広島県\n";
constexpr const char* kCityCsv =
    "AreaKey,CityName,CityCode\n"
    "12,市川市,203\n"
    "12,市原市,219\n"
    "13,府中市,206\n"
    "34,府中市,208\n"
    "13,試験市,901\n"
    "13,試験市北区,902\n"
    "13,%市,903\n"
    "13,_町,904\n"
    "13,A市,905\n";

class ReferenceLookupsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::WriteBytes(dir_ / "area.csv", kAreaCsv);
        test::WriteBytes(dir_ / "city.csv", kCityCsv);
        const test::ProcessResult built = test::RunProgram(
            VELMORA_MAKE_REFERENCE_DB,
            {"--area", (dir_ / "area.csv").string(), "--city", (dir_ / "city.csv").string(),
             "--output", (dir_ / "vlm_data.db").string()},
            dir_.Path());
        ASSERT_EQ(built.exitCode, 0) << built.err;
    }

    // A lookup's value, in UTF-8 again; the lookup must not have failed.
    static std::string Value(const ReferenceDatabase::Answer& answer) {
        if (!answer) {
            ADD_FAILURE() << answer.error().detail;
            return {};
        }
        return ToUtf8(*answer);
    }

    test::TempDir dir_;
    ReferenceDatabase database_{dir_ / "vlm_data.db"};
};

// Whole names, compared byte for byte: a wildcard is a character and letter case counts.
TEST_F(ReferenceLookupsTest, KnownCityMatchesTheWholeNameOnly) {
    const struct {
        const char* areaName;
        const char* cityName;
        const char* known;
    } cases[] = {
        {"", "%市", "%市"},
        {"", "_町", "_町"},
        {"", "_市", ""},  // a LIKE pattern would find A市 and %市
        {"", "%", ""},
        {"", "a市", ""},
        {"", "A市", "A市"},
        {"", "試験", ""},
        {"", "試験市北", ""},
        {"東京都", "府中市", "府中市"},
        {"広島県", "府中市", "府中市"},
        {"千葉県", "府中市", ""},
        {"", "府中市", "府中市"},
        {"東京", "府中市", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value(database_.KnownCity(AsCp932(Sjis(c.areaName)), AsCp932(Sjis(c.cityName)))),
                  c.known)
            << c.areaName << " " << c.cityName;
    }
}

TEST_F(ReferenceLookupsTest, LongestCityAtStartTakesTheLongestNameTheTextBeginsWith) {
    const struct {
        const char* areaName;
        const char* text;
        const char* longest;
    } cases[] = {
        {"", "試験市北区1-1", "試験市北区"},
        {"", "試験市南区1-1", "試験市"},  // the longer name is not at the start: the shorter is
        {"東京都", "試験市北区", "試験市北区"},
        {"", "試験市", "試験市"},
        {"", "試験", ""},
        {"", "%市本町1", "%市"},
        {"", "_町1", "_町"},
        {"", "_市本町1", ""},  // would begin with A市 or %市 if _ were a wildcard
        {"", "A市1", "A市"},
        {"", "a市1", ""},
        {"", "市川市八幡1", "市川市"},
        {"千葉県", "市原市1", "市原市"},
        {"広島県", "府中市寿町1", "府中市"},
        {"千葉県", "府中市寿町1", ""},
        {"東京都", "市川市八幡1", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            Value(database_.LongestCityAtStart(AsCp932(Sjis(c.areaName)), AsCp932(Sjis(c.text)))),
            c.longest)
            << c.areaName << " " << c.text;
    }
}

// A prefix search: % and _ stand for themselves, Latin letters match in either case (LIKE).
TEST_F(ReferenceLookupsTest, AreaNameOfCityPrefixFindsNamesBeginningWithThePrefix) {
    const struct {
        const char* cityPrefix;
        const char* areaName;
    } cases[] = {
        {"%", "東京都"},
        {"%市", "東京都"},
        {"_", "東京都"},
        {"_市", ""},  // a LIKE pattern would find A市 and %市
        {"%町", ""},  // a LIKE pattern would find _町
        {"A", "東京都"},
        {"a市", "東京都"},
        {"市", "千葉県"},
        {"試験市北", "東京都"},
        {"試験市北区", "東京都"},
        {"試験市北区1", ""},
        {"架空", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value(database_.AreaNameOfCityPrefix(AsCp932(Sjis(c.cityPrefix)))), c.areaName)
            << c.cityPrefix;
    }
}

// Short forms: towns and villages without their district, island villages without their island.
// 森町 is in two prefectures, 試験町 in two districts of one.
constexpr const char* kShortFormAreaCsv =
    "AreaKey,AreaName\n1,北海道\n7,福島県\n13,東京都\n22,静岡県\n28,兵庫県\n";
constexpr const char* kShortFormCityCsv =
    "AreaKey,CityName,CityCode\n"
    "1,茅部郡森町,343\n"
    "1,石狩郡当別町,303\n"
    "1,甲郡試験町,901\n"
    "1,乙郡試験町,902\n"
    "1,空郡町,903\n"
    "7,郡山市,203\n"
    "13,三宅島三宅村,381\n"
    "13,神津島村,364\n"
    "22,周智郡森町,461\n"
    "28,神崎郡市川町,442\n"
    "28,赤穂郡上郡町,481\n";

class ShortFormLookupsTest : public ReferenceLookupsTest {
  protected:
    void SetUp() override {
        test::WriteBytes(dir_ / "area.csv", kShortFormAreaCsv);
        test::WriteBytes(dir_ / "city.csv", kShortFormCityCsv);
        const test::ProcessResult built = test::RunProgram(
            VELMORA_MAKE_REFERENCE_DB,
            {"--area", (dir_ / "area.csv").string(), "--city", (dir_ / "city.csv").string(),
             "--output", (dir_ / "vlm_data.db").string()},
            dir_.Path());
        ASSERT_EQ(built.exitCode, 0) << built.err;
    }
};

TEST_F(ShortFormLookupsTest, LongestShortFormAtStartKnowsOnlyShortForms) {
    const struct {
        const char* areaName;
        const char* text;
        const char* longest;
    } cases[] = {
        {"", "当別町ビトエ", "当別町"},
        {"北海道", "森町森川", "森町"},
        {"静岡県", "森町森", "森町"},
        {"兵庫県", "森町", ""},
        {"", "上郡町大持", "上郡町"},  // the district's 郡, not the town's
        {"", "市川町西川辺", "市川町"},
        {"", "三宅村阿古", "三宅村"},
        {"", "神津島村", ""},      // no island the name repeats: no short form
        {"", "石狩郡当別町", ""},  // a name in full is no short form
        {"", "郡山市", ""},
        {"", "山市", ""},  // cities keep their 郡
        {"", "町", ""},    // nothing but the suffix would be left
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value(database_.LongestShortFormAtStart(AsCp932(Sjis(c.areaName)),
                                                          AsCp932(Sjis(c.text)))),
                  c.longest)
            << c.areaName << " " << c.text;
    }
}

TEST_F(ShortFormLookupsTest, FullNameOfShortFormNeedsOneMunicipalityOfThePrefecture) {
    const struct {
        const char* areaName;
        const char* shortForm;
        const char* fullName;
    } cases[] = {
        {"北海道", "森町", "茅部郡森町"},
        {"静岡県", "森町", "周智郡森町"},
        {"", "森町", ""},  // the prefecture is required
        {"兵庫県", "森町", ""},
        {"北海道", "試験町", ""},  // two districts: not guessed
        {"東京都", "三宅村", "三宅島三宅村"},
        {"北海道", "石狩郡当別町", ""},
        {"北海道", "当別", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value(database_.FullNameOfShortForm(AsCp932(Sjis(c.areaName)),
                                                      AsCp932(Sjis(c.shortForm)))),
                  c.fullName)
            << c.areaName << " " << c.shortForm;
    }
}

TEST_F(ShortFormLookupsTest, SoleAreaOfCityIsNeverAGuess) {
    const struct {
        const char* cityName;
        const char* areaName;
    } cases[] = {
        {"森町", ""},  // 北海道 and 静岡県
        {"当別町", "北海道"},
        {"石狩郡当別町", "北海道"},
        {"三宅村", "東京都"},
        {"試験町", "北海道"},  // two districts, one prefecture
        {"郡山市", "福島県"},
        // No name is the text: the names that begin with it tell.
        {"市川", "兵庫県"},
        {"郡山", "福島県"},
        {"森", ""},
        {"茅部郡", "北海道"},
        {"架空", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value(database_.SoleAreaOfCity(AsCp932(Sjis(c.cityName)))), c.areaName)
            << c.cityName;
    }
}

}  // namespace
}  // namespace velmora
