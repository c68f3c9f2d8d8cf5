/*
 * Checks how AreaResolution splits a CP932 address into a prefecture (RowArea) and a municipality
 * (RowCity), and how the reference database answers the lookups that follow. SplitAddress comes
 * first for each address. LookupAreaCode or LookupCityCode then runs a query whose answer
 * LookupCode and CityInData read, so each code is read straight after its own lookup. One
 * AreaResolution is reused across many addresses in several tests, so a split must keep nothing
 * from the address before it. Unknown or ambiguous names give empty codes rather than errors; only
 * an unusable database file is an error.
 */
#include "area/area_resolution.h"

#include <gtest/gtest.h>

#include "support/answer_fields.h"
#include "support/test_files.h"

namespace velmora {
namespace {

using test::Cp932Of;
using test::Sjis;

// One parameter: an address and the prefecture and municipality expected from it, written as text
// literals and passed through Cp932Of before they meet the code; an empty expectation means
// nothing is found.
struct AddressCase {
    const char* address;
    const char* area;
    const char* city;
};

class SplitAddressTest : public ::testing::TestWithParam<AddressCase> {
  protected:
    // A function-local static opens the database once, on the first case that asks for it, and
    // every case of the suite shares it; each case still builds its own AreaResolution over it.
    static ReferenceDatabase& Database() {
        static ReferenceDatabase database(VELMORA_REFERENCE_DB);
        return database;
    }
};

TEST_P(SplitAddressTest, Splits) {
    AreaResolution area(Database());
    // Asserted first, because RowArea and RowCity say nothing useful after a failed split.
    ASSERT_TRUE(area.SplitAddress(Cp932Of(GetParam().address)).has_value());
    EXPECT_EQ(area.RowArea(), Cp932Of(GetParam().area)) << GetParam().address;
    EXPECT_EQ(area.RowCity(), Cp932Of(GetParam().city)) << GetParam().address;
}

// Test names come from the case's index, since the addresses themselves are not valid test names;
// adding a case in the middle renumbers every case after it.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SplitAddressTest,
    ::testing::Values(
        AddressCase{"〒100-0001 東京都千代田区千代田1-1", "東京都", "千代田区"},
        AddressCase{"〒１００－０００１東京都千代田区千代田１－１", "東京都", "千代田区"},
        AddressCase{"神奈川県横浜市中区日本大通1", "神奈川県", "横浜市中区"},
        AddressCase{"札幌市中央区北1条西2丁目", "北海道", "札幌市中央区"},
        AddressCase{"東京都町田市森野2-2-22", "東京都", "町田市"},
        AddressCase{"北海道虻田郡倶知安町北1条東3", "北海道", "虻田郡倶知安町"},
        AddressCase{"静岡県浜松市中央区元城町103-2", "静岡県", "浜松市中央区"},
        // Seven bytes or fewer: nothing, but a prefecture alone or a municipality's name.
        AddressCase{"東京都", "東京都", ""}, AddressCase{"大阪府", "大阪府", ""},
        AddressCase{"北海道", "北海道", ""}, AddressCase{"町田市", "東京都", "町田市"},
        AddressCase{"関市巾", "岐阜県", "関市"}, AddressCase{"栄町西", "千葉県", "栄町"},
        AddressCase{"府中市", "", "府中市"}, AddressCase{"大阪", "", ""},
        AddressCase{"千代田", "", ""}, AddressCase{"市", "", ""}, AddressCase{"1-2", "", ""},
        AddressCase{"1000001東京都千代田区", "", "1000001東京都千代田区"},  // no 〒: code stays
        AddressCase{"〒530-8201 大阪府大阪市北区中之島1-3-20", "大阪府", "大阪市北区"},
        // The suffix rule alone gets these wrong; the longest known name at the start mends them.
        AddressCase{"千葉県市川市八幡1-1-1", "千葉県", "市川市"},
        AddressCase{"三重県四日市市諏訪町1-5", "三重県", "四日市市"},
        AddressCase{"北海道余市郡余市町朝日町4", "北海道", "余市郡余市町"},
        AddressCase{"東京都町田市原町田地区1", "東京都", "町田市"},
        AddressCase{"四日市市諏訪町1-5", "三重県", "四日市市"},
        // 十 is 8F 5C: its second byte is the escape character of the prefix search.
        AddressCase{"十和田市西十二番町6-1", "青森県", "十和田市"},
        AddressCase{"東京都架空区1-1", "東京都", "架空区"},  // unknown and nothing better: kept
        AddressCase{"架空県架空市1-1-1", "架空県", "架空市"},
        // Towns and villages without their district, and island villages without their island.
        AddressCase{"北海道当別町ビトエ", "北海道", "当別町"},
        AddressCase{"秋田県大潟村中野", "秋田県", "大潟村"},
        AddressCase{"兵庫県市川町西川辺1", "兵庫県", "市川町"},
        AddressCase{"北海道余市町黒川町4", "北海道", "余市町"},
        AddressCase{"東京都三宅村阿古", "東京都", "三宅村"},
        AddressCase{"東京都八丈町大賀郷", "東京都", "八丈町"},
        AddressCase{"東京都三宅島三宅村阿古", "東京都", "三宅島三宅村"},
        AddressCase{"沖縄県東村平良", "沖縄県", "東村"},
        // Hokkaido's subprefecture is passed over.
        AddressCase{"北海道後志総合振興局余市郡余市町黒川町", "北海道", "余市郡余市町"},
        AddressCase{"北海道石狩振興局当別町ビトエ", "北海道", "当別町"},
        AddressCase{"北海道網走支庁常呂郡訓子府町", "北海道", "常呂郡訓子府町"},
        AddressCase{"オホーツク総合振興局訓子府町東町", "北海道", "訓子府町"},
        // No prefecture: names holding 市, 町, 村, 都, 道, 府 or 県 are read as the data has them,
        // not cut at the first such character nor taken for a prefecture.
        AddressCase{"市川町西川辺1", "兵庫県", "市川町"},
        AddressCase{"太宰府市観世音寺1-1", "福岡県", "太宰府市"},
        AddressCase{"四街道市鹿渡無番地", "千葉県", "四街道市"},
        AddressCase{"東諸県郡国富町本庄", "宮崎県", "東諸県郡国富町"},
        AddressCase{"訓子府町東町", "北海道", "訓子府町"},
        AddressCase{"留寿都村留寿都", "北海道", "留寿都村"},
        AddressCase{"野々市市三納1", "石川県", "野々市市"},
        AddressCase{"廿日市市下平良1", "広島県", "廿日市市"},
        AddressCase{"市原市国分寺台中央1", "千葉県", "市原市"},
        AddressCase{"大町市大町1", "長野県", "大町市"},
        AddressCase{"十日町市本町1", "新潟県", "十日町市"},
        AddressCase{"村山市楯岡1", "山形県", "村山市"},
        AddressCase{"東村山市本町1", "東京都", "東村山市"},
        AddressCase{"大村市玖島1", "長崎県", "大村市"},
        // A city the data holds only by its wards: the wards' prefecture.
        AddressCase{"横浜市本町1", "神奈川県", "横浜市"},
        // A name in two prefectures, without the prefecture: not guessed.
        AddressCase{"府中市宮西町1", "", "府中市"}, AddressCase{"伊達市鹿島町", "", "伊達市"},
        AddressCase{"森町森川", "", "森町"}, AddressCase{"池田町池田", "", "池田町"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The expected code is the empty string where a name is unknown to the data or shared by several
// prefectures, as 府中市 and 森町 are without their prefecture; 静岡県森町森 shows that the same town
// resolves once its prefecture is given.
TEST(AreaResolution, CodesOfKnownNamesOnly) {
    ReferenceDatabase database(VELMORA_REFERENCE_DB);
    AreaResolution area(database);
    const struct {
        const char* address;
        const char* areaCode;
        const char* cityCode;
    } cases[] = {
        {"北海道札幌市中央区北1条西2", "01", "101"},
        {"東京都千代田区千代田1-1", "13", "101"},
        {"沖縄県那覇市泉崎1-2-2", "47", "201"},
        {"東京都架空区1-1", "13", ""},
        {"架空県架空市1-1-1", "", ""},
        {"大阪府", "27", ""},
        {"北海道当別町ビトエ", "01", "303"},
        {"兵庫県市川町西川辺1", "28", "442"},
        {"東京都三宅村阿古", "13", "381"},
        {"東京都八丈町大賀郷", "13", "401"},
        {"沖縄県東村平良", "47", "303"},
        {"北海道後志総合振興局余市郡余市町黒川町", "01", "408"},
        {"太宰府市観世音寺1-1", "40", "221"},
        {"府中市宮西町1", "", ""},
        {"森町森川", "", ""},
        {"静岡県森町森", "22", "461"},
    };
    // The same AreaResolution serves every case, so a wrong code here can also come from state
    // left by the previous address.
    for (const auto& c : cases) {
        ASSERT_TRUE(area.SplitAddress(Cp932Of(c.address)).has_value());
        // A lookup of an unknown name still succeeds and the empty code is its answer; LookupCode
        // must read it now, before the city lookup replaces it.
        ASSERT_TRUE(area.LookupAreaCode().has_value());
        EXPECT_EQ(area.LookupCode(), c.areaCode) << c.address;
        ASSERT_TRUE(area.LookupCityCode().has_value());
        EXPECT_EQ(area.LookupCode(), c.cityCode) << c.address;
    }
}

// The code's municipality as the data names it, which the sources' addresses hold.
TEST(AreaResolution, CityInDataIsTheDataNameOfTheMunicipalityFound) {
    ReferenceDatabase database(VELMORA_REFERENCE_DB);
    AreaResolution area(database);
    const struct {
        const char* address;
        const char* cityInData;
    } cases[] = {
        {"北海道当別町ビトエ", "石狩郡当別町"},
        {"北海道石狩郡当別町ビトエ", "石狩郡当別町"},
        {"東京都三宅村阿古", "三宅島三宅村"},
        {"東京都千代田区千代田1-1", "千代田区"},
        {"東京都架空区1-1", ""},
        {"森町森川", ""},
    };
    // CityInData is read after LookupCityCode, which finds it: 当別町, written with or without 石狩郡,
    // gives the data's full 石狩郡当別町, and an unknown or ambiguous name gives empty text.
    for (const auto& c : cases) {
        ASSERT_TRUE(area.SplitAddress(Cp932Of(c.address)).has_value());
        ASSERT_TRUE(area.LookupCityCode().has_value());
        EXPECT_EQ(area.CityInData(), Cp932Of(c.cityInData)) << c.address;
    }
}

// Each name holds the pattern characters % or _, or single quotes; every query must treat it as
// plain text, so none of them matches anything in the data.
TEST(AreaResolution, NamesHoldingQuotesOrWildcardsMatchOnlyThemselves) {
    ReferenceDatabase database(VELMORA_REFERENCE_DB);
    for (const char* name : {"%", "_", "' OR '1'='1", "%市", "札幌%"}) {
        EXPECT_EQ(test::Fields(database.AreaNameOfCityPrefix(Cp932Of(name))), test::AnswerFields{})
            << name;
        EXPECT_EQ(test::Fields(database.AreaCode(Cp932Of(name))), test::AnswerFields{}) << name;
        EXPECT_EQ(test::Fields(database.CityCode(Cp932Of(name), Cp932Of(name))),
                  test::AnswerFields{})
            << name;
        EXPECT_EQ(test::Fields(database.KnownCity("", Cp932Of(name))), test::AnswerFields{})
            << name;
        EXPECT_EQ(test::Fields(database.LongestCityAtStart("", Cp932Of(name))),
                  test::AnswerFields{})
            << name;
        EXPECT_EQ(test::Fields(database.LongestShortFormAtStart("", Cp932Of(name))),
                  test::AnswerFields{})
            << name;
        EXPECT_EQ(test::Fields(database.FullNameOfShortForm(Cp932Of(name), Cp932Of(name))),
                  test::AnswerFields{})
            << name;
        EXPECT_EQ(test::Fields(database.SoleAreaOfCity(Cp932Of(name))), test::AnswerFields{})
            << name;
    }
    // The control case: a real prefix does find its prefecture, so the empty answers above are not
    // those of a query that never matches anything.
    EXPECT_EQ(test::Fields(database.AreaNameOfCityPrefix(Cp932Of("札幌"))).value, Sjis("北海道"));
}

// Three paths that cannot be used as a database: one that does not exist, a text file and an empty
// file.
TEST(AreaResolution, UnusableDatabaseIsAnErrorThatNamesIt) {
    test::TempDir dir;
    test::WriteBytes(dir / "broken.db", "this is not a database, just text long enough to be read");
    test::WriteBytes(dir / "empty.db", "");
    for (const auto& path : {dir / "missing.db", dir / "broken.db", dir / "empty.db"}) {
        ReferenceDatabase database(path);
        AreaResolution area(database);
        Result<void> resolved = area.SplitAddress(Cp932Of("東京都千代田区千代田1-1"));
        // The failure may surface at the split or only at the first lookup; either is accepted,
        // and the lookup runs only when the split succeeded.
        if (resolved.has_value()) resolved = area.LookupAreaCode();
        ASSERT_FALSE(resolved.has_value()) << path;
        EXPECT_EQ(resolved.error().code, FailureCode::DatabaseFailed) << path;
        // The detail must begin with the file's path so the message tells which database was
        // unusable.
        EXPECT_TRUE(resolved.error().detail.starts_with(path.string())) << resolved.error().detail;
    }
    // Opening a missing path must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.db"));  // never created
}

}  // namespace
}  // namespace velmora
