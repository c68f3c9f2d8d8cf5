#include "matching/name_key.h"

#include <gtest/gtest.h>

#include <random>

#include "matching/tolerant_name.h"
#include "support/file_bytes.h"
#include "text/cp932_text.h"

namespace velmora {
namespace {

using test::Sjis;

TEST(ExactNameKey, FoldsTheLettersThatHaveCaseAndNothingElse) {
    const struct {
        std::string name;
        std::string key;
    } cases[] = {
        {"", ""},
        {"abc xyz AZ @[`{", "ABC XYZ AZ @[`{"},
        {Sjis("株式会社abc"), Sjis("株式会社ABC")},
        {Sjis("ａｂｃｚ　ＡＢＣ"), Sjis("ＡＢＣＺ　ＡＢＣ")},
        // Greek and Cyrillic small letters become capitals; kana and kanji stay.
        {Sjis("αβγ абв"), Sjis("ΑΒΓ АБВ")},
        {Sjis("ωояあア"), Sjis("ΩОЯあア")},
        // Trail bytes 61-7A belong to their character: ソ (83 5C), ア (83 41), 氏 (8E 81), ﾝ (DD).
        {Sjis("ソアa氏ﾝz"), Sjis("ソアA氏ﾝZ")},
        {"\x83\x61\x83\x7a", "\x83\x61\x83\x7a"},  // 83 61, 83 7A: two characters, not "a", "z"
        {"\x82\x81", "\x82\x60"},                  // ａ alone
        {"\x82", "\x82"},                          // a lead byte cut off at the end
        {"\x82"
         "a",
         "\x82"
         "a"},                 // 82 61 is one character
        {"\x82,a", "\x82,A"},  // a lead byte before a non-trail byte stands alone
        {"\x81\x81\x82\x81", "\x81\x81\x82\x60"},  // 81 81 then ａ, not 81 then 81 82
    };
    for (const auto& c : cases) EXPECT_EQ(ExactNameKey(AsCp932(c.name)), c.key) << c.name;
}

// The key serves the site's comparison as an index: equal keys exactly when the names compare
// equal. Random names from a small alphabet of the awkward bytes hit every case often.
// Registers hold the keys of names imported before characters beyond code page 932 were kept:
// such a character keys as "?" in both, so those registers still answer.
TEST(ExactNameKey, ACharacterBeyondCodePage932KeysAsAQuestionMark) {
    EXPECT_EQ(ExactNameKey(test::Cp932Of("𠮷野家食品")), ExactNameKey(AsCp932(Sjis("?野家食品"))));
    EXPECT_EQ(MakeTolerantName(test::Cp932Of("𠮷野家食品株式会社")).key,
              MakeTolerantName(AsCp932(Sjis("?野家食品株式会社"))).key);
}

TEST(ExactNameKey, KeysAreEqualExactlyWhenTheNamesCompareEqual) {
    const std::string alphabet[] = {"a",    "A",    "z",    "Z",    "\x82", "\x81", "\x60", "\x9a",
                                    "\x79", "\x83", "\x61", "\x40", "\x7f", "\xdd", ",",    "\xe0",
                                    "\xfc", "\x80", "\x84", "\x70", "\x40", "\x91", "\xbf", "\x9f"};
    std::mt19937 random(7);
    const auto randomName = [&] {
        std::string name;
        const int length = static_cast<int>(random() % 5);
        for (int i = 0; i < length; ++i) name += alphabet[random() % std::size(alphabet)];
        return name;
    };
    int equalPairs = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::string a = randomName();
        const std::string b = randomName();
        const bool equal = EqualsIgnoringCase(AsCp932(a), AsCp932(b));
        equalPairs += equal && a != b;
        ASSERT_EQ(ExactNameKey(AsCp932(a)) == ExactNameKey(AsCp932(b)), equal)
            << testing::PrintToString(a) << " " << testing::PrintToString(b);
    }
    EXPECT_GT(equalPairs, 50);  // the alphabet does make names that differ only in letter case
}

}  // namespace
}  // namespace velmora
