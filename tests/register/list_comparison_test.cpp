/*
 * Tests ListComparison, which compares a list row's name and address cells, given in code page
 * 932, with a register entry and reports whether the name, the address, both or neither differ,
 * resolving places through the reference database. The helpers build one entry with prefecture
 * code 13 and city code 101 and variants of it: one in a ward of a city, one located abroad, and
 * one whose name and street are empty.
 */
#include "register/list_comparison.h"

#include <gtest/gtest.h>

#include "area/reference_database.h"
#include "text/encoding.h"

namespace velmora::reg {
namespace {

// Name and street can be replaced; the number, prefecture and city stay as set here.
RegisterEntry Entry(std::string name = "株式会社ベルモラ商事",
                    std::string street = "丸の内１丁目１－１") {
    RegisterEntry entry;
    entry.number = "4010001087461";
    entry.name = std::move(name);
    entry.prefectureName = "東京都";
    entry.cityName = "千代田区";
    entry.streetNumber = std::move(street);
    entry.prefectureCode = "13";
    entry.cityCode = "101";
    return entry;
}

RegisterEntry InYokohama() {
    RegisterEntry entry = Entry("合同会社閉店堂", "本町１丁目");
    entry.prefectureName = "神奈川県";
    entry.cityName = "横浜市中区";
    entry.prefectureCode = "14";
    entry.cityCode = "104";
    return entry;
}

RegisterEntry Abroad() {
    RegisterEntry entry = Entry("Velmora Overseas Ltd.", "");
    // Every domestic place field is cleared, so only the text held for abroad is there to compare.
    entry.prefectureName = entry.cityName = entry.prefectureCode = entry.cityCode = "";
    entry.addressOutside = "1 Main Street, New York, USA";
    return entry;
}

// With no name held, a different list name is no difference.
RegisterEntry Hidden() { return Entry("", ""); }

TEST(ListComparison, ComparesAsTheLookupsMatch) {
    using enum ListDifference;
    // Written with half-width digits and hyphens, unlike the entry's street.
    const std::string here = "東京都千代田区丸の内1-1-1";
    // Names match across width, letter case, old kanji forms either way and an abbreviated legal
    // form at either end, but not without the legal form or with another one; an address given
    // only in part matches when the parts it has agree, and a city named without its ward matches
    // that ward.
    const struct {
        const char* what;
        std::string listName;
        std::string listAddress;
        RegisterEntry entry;
        ListDifference expected;
    } cases[] = {
        {"the same", "株式会社ベルモラ商事", "東京都千代田区丸の内１丁目１－１", Entry(), None},
        {"width", "株式会社ﾍﾞﾙﾓﾗ商事", here, Entry(), None},
        {"letter case and width", "株式会社ＶＥＬＭＯＲＡ", here, Entry("株式会社Velmora"), None},
        {"old kanji", "株式会社髙橋商店", here, Entry("株式会社高橋商店"), None},
        {"old kanji in the register", "株式会社高橋商店", here, Entry("株式会社髙橋商店"), None},
        {"legal form abbreviated", "（株）ベルモラ商事", here, Entry(), None},
        {"legal form abbreviated at the other end", "ベルモラ商事㈱", here, Entry(), None},
        {"legal form without its name", "ベルモラ商事", here, Entry(), Name},
        {"another legal form", "有限会社ベルモラ商事", here, Entry(), Name},
        {"another name", "株式会社ベルモラ商店", here, Entry(), Name},
        {"street in kanji numerals", "", "東京都千代田区丸の内一丁目一番一号", Entry(), None},
        {"street in full width", "", "東京都千代田区丸の内１－１－１", Entry(), None},
        {"street with spaces", "", "東京都 千代田区 丸の内1-1-1", Entry(), None},
        {"without the prefecture", "", "千代田区丸の内1-1-1", Entry(), None},
        {"with the postal code", "", "〒100-0005 東京都千代田区丸の内1-1-1", Entry(), None},
        {"another street", "", "東京都千代田区丸の内2-1-1", Entry(), Address},
        {"another number", "", "東京都千代田区丸の内1-1-2", Entry(), Address},
        {"another municipality", "", "東京都中央区丸の内1-1-1", Entry(), Address},
        {"another prefecture", "", "大阪府大阪市北区丸の内1-1-1", Entry(), Address},
        {"municipality only", "", "東京都千代田区", Entry(), None},
        {"municipality only, without the prefecture", "", "千代田区", Entry(), None},
        {"prefecture only", "", "東京都", Entry(), None},
        {"another municipality only", "", "東京都中央区", Entry(), Address},
        {"another prefecture only", "", "大阪府", Entry(), Address},
        {"a ward of a city", "", "神奈川県横浜市中区本町1丁目", InYokohama(), None},
        {"another ward of the city", "", "神奈川県横浜市西区本町1丁目", InYokohama(), Address},
        {"the city without its ward", "", "神奈川県横浜市本町1丁目", InYokohama(), None},
        {"another city", "", "神奈川県川崎市本町1丁目", InYokohama(), Address},
        {"both differ", "株式会社ベルモラ商店", "東京都中央区", Entry(), NameAndAddress},
        {"empty cells", "", "", Entry(), None},
        {"blank cells", " ", "　", Entry(), None},
        {"hidden: nothing held to compare", "株式会社ひかえめ", "東京都千代田区丸の内1-1-1",
         Hidden(), None},
        {"abroad, written alike", "Velmora Overseas Ltd.", "1 MAIN STREET, NEW YORK, USA", Abroad(),
         None},
        {"abroad, at home in the list", "Velmora Overseas Ltd.", here, Abroad(), Address},
    };
    ReferenceDatabase database(VELMORA_REFERENCE_DB);
    ListComparison comparison(database);
    for (const auto& c : cases) {
        // Both cells go in as code page 932, as list rows hold them.
        const Result<ListDifference> difference =
            comparison.Compare(ToCp932(c.listName), ToCp932(c.listAddress), c.entry);
        // An ASSERT in the test body ends the whole test at the first comparison that fails.
        ASSERT_TRUE(difference.has_value()) << c.what;
        EXPECT_EQ(*difference, c.expected) << c.what;
    }
}

TEST(ListComparison, AFailingReferenceDatabaseFailsTheComparison) {
    // No database at this path, so any lookup in it fails.
    ReferenceDatabase database("/nonexistent/vlm_data.db");
    ListComparison comparison(database);
    // An address has to be resolved through the database, so the comparison fails with it.
    EXPECT_FALSE(comparison.Compare({}, ToCp932("東京都千代田区丸の内1-1-1"), Entry()).has_value());
    // Nothing to resolve, nothing to fail.
    EXPECT_TRUE(comparison.Compare(ToCp932("株式会社ベルモラ商事"), {}, Entry()).has_value());
}

TEST(ListComparison, DifferenceWords) {
    EXPECT_EQ(DifferenceWords(ListDifference::None), "");
    EXPECT_EQ(DifferenceWords(ListDifference::Name), "名称");
    EXPECT_EQ(DifferenceWords(ListDifference::Address), "所在地");
    // Both words, joined by a middle dot, when both differ.
    EXPECT_EQ(DifferenceWords(ListDifference::NameAndAddress), "名称・所在地");
}

}  // namespace
}  // namespace velmora::reg
