// Real addresses: the Japan Post towns of tests/data/towns with the reference data's
// municipalities, written in full, without the district (郡), without the prefecture, and without
// either. Each resolves to its prefecture's and municipality's codes, unless it names a
// municipality in a way that several share; then no code is guessed.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "area/area_resolution.h"
#include "support/generated_addresses.h"
#include "text/encoding.h"

namespace velmora {
namespace {

using test::AddressForm;

struct Resolved {
    std::string areaCode;
    std::string cityCode;
};

Resolved Resolve(AreaResolution& resolution, const std::string& utf8Address) {
    const std::string address = Utf8ToCp932(utf8Address);
    Resolved resolved;
    EXPECT_TRUE(resolution.SplitAddress(AsCp932(address)).has_value());
    if (!resolution.RowArea().empty()) {
        EXPECT_TRUE(resolution.LookupAreaCode().has_value());
        resolved.areaCode = BytesOf(resolution.LookupCode());
    }
    if (!resolution.RowCity().empty()) {
        EXPECT_TRUE(resolution.LookupCityCode().has_value());
        resolved.cityCode = BytesOf(resolution.LookupCode());
    }
    return resolved;
}

TEST(TownAddresses, EveryFormResolvesOrIsLeftUnresolvedWhenItCannotBeTold) {
    const test::TownReference reference = test::ReadTownReference(VELMORA_REFERENCE_DATA_DIR);
    const auto towns = test::ReadTowns(VELMORA_TOWNS_FILE);
    ASSERT_GT(towns.size(), 10000u);
    const std::vector<test::TownAddress> addresses =
        test::MakeTownAddresses(reference, towns, 20240601);

    ReferenceDatabase database(VELMORA_REFERENCE_DB);
    AreaResolution resolution(database);
    std::map<AddressForm, std::size_t> count;
    std::map<AddressForm, std::size_t> unresolved;
    std::vector<std::string> wrong;
    for (const test::TownAddress& address : addresses) {
        const Resolved resolved = Resolve(resolution, address.address);
        ++count[address.form];
        if (address.cityCode.empty()) ++unresolved[address.form];
        if (resolved.areaCode != address.areaCode || resolved.cityCode != address.cityCode) {
            wrong.push_back(address.address + ": " + resolved.areaCode + "/" + resolved.cityCode +
                            ", not " + address.areaCode + "/" + address.cityCode);
        }
    }
    for (std::size_t i = 0; i < wrong.size() && i < 20; ++i) ADD_FAILURE() << wrong[i];
    EXPECT_EQ(wrong.size(), 0u);

    // Every municipality in full and without its prefecture, the towns and villages of a district
    // without it too.
    EXPECT_EQ(count[AddressForm::Full], towns.size());
    EXPECT_EQ(count[AddressForm::WithoutPrefecture], towns.size());
    EXPECT_GT(count[AddressForm::WithoutDistrict], 3000u);
    EXPECT_EQ(count[AddressForm::WithoutEither], count[AddressForm::WithoutDistrict]);
    // What cannot be told: 府中市 and 伊達市 without their prefecture, and 23 names of towns and
    // villages in several prefectures once their districts are gone (森町, 池田町, …); no name
    // is in two districts of one prefecture.
    EXPECT_EQ(unresolved[AddressForm::Full], 0u);
    EXPECT_EQ(unresolved[AddressForm::WithoutDistrict], 0u);
    EXPECT_GT(unresolved[AddressForm::WithoutPrefecture], 0u);
    EXPECT_GT(unresolved[AddressForm::WithoutEither], unresolved[AddressForm::WithoutPrefecture]);
}

// The names whose district or island an address leaves out, and the names without prefecture
// that more than one prefecture holds, counted from the reference data.
TEST(TownAddresses, NamesThatCannotBeToldApartAreFew) {
    const test::TownReference reference = test::ReadTownReference(VELMORA_REFERENCE_DATA_DIR);
    std::size_t inSeveralAreas = 0;
    std::size_t inSeveralDistricts = 0;
    for (const auto& [name, areas] : reference.areasOfName) inSeveralAreas += areas.size() > 1;
    for (const auto& [key, cities] : reference.citiesOfNameInArea) inSeveralDistricts += cities > 1;
    EXPECT_EQ(inSeveralAreas, 25u);  // 府中市, 伊達市 and 23 towns and villages without district
    EXPECT_EQ(inSeveralDistricts, 0u);
}

}  // namespace
}  // namespace velmora
