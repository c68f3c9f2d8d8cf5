#include "area/area_resolution.h"

#include <gtest/gtest.h>

#include "support/answer_fields.h"
#include "support/test_files.h"

namespace velmora {
namespace {

using test::Cp932Of;
using test::Sjis;

struct AddressCase {
    const char* address;
    const char* area;
    const char* city;
};

class SplitAddressTest : public ::testing::TestWithParam<AddressCase> {
  protected:
    static ReferenceDatabase& Database() {
        static ReferenceDatabase database(VELMORA_REFERENCE_DB);
        return database;
    }
};

TEST_P(SplitAddressTest, Splits) {
    AreaResolution area(Database());
    ASSERT_TRUE(area.SplitAddress(Cp932Of(GetParam().address)).has_value());
    EXPECT_EQ(area.RowArea(), Cp932Of(GetParam().area)) << GetParam().address;
    EXPECT_EQ(area.RowCity(), Cp932Of(GetParam().city)) << GetParam().address;
}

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
        AddressCase{"東京都", "", ""},  // seven bytes or fewer: nothing
        AddressCase{"1000001東京都千代田区", "", "1000001東京都千代田区"},  // no 〒: code stays
        AddressCase{"大阪府", "", ""},
        AddressCase{"〒530-8201 大阪府大阪市北区中之島1-3-20", "大阪府", "大阪市北区"},
        // The suffix rule alone gets these wrong; the longest known name at the start mends them.
        AddressCase{"千葉県市川市八幡1-1-1", "千葉県", "市川市"},
        AddressCase{"三重県四日市市諏訪町1-5", "三重県", "四日市市"},
        AddressCase{"北海道余市郡余市町朝日町4", "北海道", "余市郡余市町"},
        AddressCase{"東京都町田市原町田地区1", "東京都", "町田市"},
        AddressCase{"四日市市諏訪町1-5", "三重県", "四日市市"},
        // 十 is 8F 5C: its second byte is the escape character of the prefix search.
        AddressCase{"十和田市西十二番町6-1", "青森県", "十和田市"},
        AddressCase{"東京都架空区1-1", "東京都", "架空区"}),  // unknown and nothing better: kept
    [](const auto& info) { return "case" + std::to_string(info.index); });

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
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(area.SplitAddress(Cp932Of(c.address)).has_value());
        ASSERT_TRUE(area.LookupAreaCode().has_value());
        EXPECT_EQ(area.LookupCode(), c.areaCode) << c.address;
        ASSERT_TRUE(area.LookupCityCode().has_value());
        EXPECT_EQ(area.LookupCode(), c.cityCode) << c.address;
    }
}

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
    }
    EXPECT_EQ(test::Fields(database.AreaNameOfCityPrefix(Cp932Of("札幌"))).value, Sjis("北海道"));
}

TEST(AreaResolution, UnusableDatabaseIsAnErrorThatNamesIt) {
    test::TempDir dir;
    test::WriteBytes(dir / "broken.db", "this is not a database, just text long enough to be read");
    test::WriteBytes(dir / "empty.db", "");
    for (const auto& path : {dir / "missing.db", dir / "broken.db", dir / "empty.db"}) {
        ReferenceDatabase database(path);
        AreaResolution area(database);
        Result<void> resolved = area.SplitAddress(Cp932Of("東京都千代田区千代田1-1"));
        if (resolved.has_value()) resolved = area.LookupAreaCode();
        ASSERT_FALSE(resolved.has_value()) << path;
        EXPECT_EQ(resolved.error().code, FailureCode::DatabaseFailed) << path;
        EXPECT_TRUE(resolved.error().detail.starts_with(path.string())) << resolved.error().detail;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.db"));  // never created
}

}  // namespace
}  // namespace velmora
