#include "text/encoding.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

TEST(Encoding, RoundTripsJapaneseText) {
    const std::string utf8 = "株式会社テスト　ｶﾀｶﾅ ①～ABC123";
    const std::string cp932 = Utf8ToCp932(utf8);
    EXPECT_EQ(cp932.substr(0, 4), "\x8A\x94\x8E\xAE");  // 株式
    EXPECT_EQ(Cp932ToUtf8(cp932), utf8);
}

TEST(Encoding, InvalidCp932BytesBecomeReplacementCharacters) {
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"a\x81\x20"
         "b",
         "a" + kReplacement + " b"},      // lead byte with a blank after it
        {"ab\x82", "ab" + kReplacement},  // lead byte cut off at the end
        {std::string("\xFD\xFE\xFF", 3), kReplacement + kReplacement + kReplacement},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Cp932ToUtf8(c.input), c.expected);
}

TEST(Encoding, InvalidOrUnmappableUtf8BecomesQuestionMark) {
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"a\xFF"
         "b",
         "a?b"},
        {"a\xE6\xA0", "a?"},           // sequence cut off at the end
        {"\xF0\x9F\x98\x80x", "?x"},   // emoji: no code page 932 form, skipped whole
        {"\xC3\xA9t\xC3\xA9", "?t?"},  // é
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToCp932(c.input), c.expected);
}

TEST(Encoding, LongTextsConvertWhole) {
    std::string utf8;
    for (int i = 0; i < 5000; ++i) utf8 += "漢字";
    EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932(utf8)), utf8);
}

}  // namespace
}  // namespace velmora
