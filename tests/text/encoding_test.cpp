#include "text/encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

std::string Utf16(std::u16string_view text, UnicodeForm form) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += form == UnicodeForm::Utf16Be ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

std::string ConvertInParts(UnicodeForm form, const std::vector<std::string_view>& parts) {
    UnicodeToCp932Stream stream(form);
    std::string cp932;
    for (const std::string_view part : parts) stream.Convert(part, cp932);
    stream.Finish(cp932);
    return cp932;
}

struct StreamCase {
    const char* name;
    UnicodeForm form;
    std::string input;
    std::string expected;
};

class UnicodeToCp932StreamTest : public ::testing::TestWithParam<StreamCase> {};

// The same bytes give the same text however the blocks cut them: whole, in two parts at every
// position, one byte at a time.
TEST_P(UnicodeToCp932StreamTest, GivesTheSameTextWhereverBlocksAreCut) {
    const StreamCase& c = GetParam();
    const std::string_view input = c.input;
    EXPECT_EQ(ConvertInParts(c.form, {input}), c.expected);
    for (std::size_t cut = 0; cut <= input.size(); ++cut) {
        EXPECT_EQ(ConvertInParts(c.form, {input.substr(0, cut), input.substr(cut)}), c.expected)
            << "cut at " << cut;
    }
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < input.size(); ++i) bytes.push_back(input.substr(i, 1));
    EXPECT_EQ(ConvertInParts(c.form, bytes), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnicodeToCp932StreamTest,
    ::testing::Values(StreamCase{"utf8_japanese", UnicodeForm::Utf8, "株式会社ｶﾅ,A",
                                 Utf8ToCp932("株式会社ｶﾅ,A")},
                      StreamCase{"utf8_invalid_and_unmappable", UnicodeForm::Utf8,
                                 "a\xFF"
                                 "b\xF0\x9F\x98\x80\xC3\xA9",
                                 "a?b??"},
                      StreamCase{"utf8_cut_off_at_end", UnicodeForm::Utf8, "a\xE6\xA0", "a?"},
                      StreamCase{"utf8_nul_kept", UnicodeForm::Utf8, std::string("a\0b", 3),
                                 std::string("a\0b", 3)},
                      StreamCase{"utf16le_japanese", UnicodeForm::Utf16Le,
                                 Utf16(u"東京都,A", UnicodeForm::Utf16Le), Utf8ToCp932("東京都,A")},
                      StreamCase{"utf16be_japanese", UnicodeForm::Utf16Be,
                                 Utf16(u"東京都,A", UnicodeForm::Utf16Be), Utf8ToCp932("東京都,A")},
                      StreamCase{"utf16_surrogate_pair_is_one_character", UnicodeForm::Utf16Le,
                                 Utf16(u"a𠮷b😀", UnicodeForm::Utf16Le), "a?b?"},
                      StreamCase{"utf16_lone_surrogates", UnicodeForm::Utf16Be,
                                 Utf16(u"a", UnicodeForm::Utf16Be) + std::string("\xD8\x00", 2) +
                                     Utf16(u"b", UnicodeForm::Utf16Be) + std::string("\xDC\x00", 2),
                                 "a?b?"},
                      StreamCase{"utf16_odd_last_byte", UnicodeForm::Utf16Le,
                                 Utf16(u"ab", UnicodeForm::Utf16Le) + "c", "ab?"},
                      StreamCase{"utf16_high_surrogate_at_end", UnicodeForm::Utf16Le,
                                 Utf16(u"a", UnicodeForm::Utf16Le) + "\x3D\xD8", "a?"},
                      StreamCase{"utf16_nul_kept", UnicodeForm::Utf16Le,
                                 Utf16(std::u16string(u"a\0b", 3), UnicodeForm::Utf16Le),
                                 std::string("a\0b", 3)}),
    [](const auto& info) { return info.param.name; });

TEST(UnicodeToCp932Stream, StartsAfreshAfterFinish) {
    UnicodeToCp932Stream stream(UnicodeForm::Utf8);
    std::string cp932;
    stream.Convert("a\xE6", cp932);
    stream.Finish(cp932);
    stream.Convert(
        "\xA0"
        "b",
        cp932);  // no longer the rest of the cut character
    stream.Finish(cp932);
    EXPECT_EQ(cp932, "a??b");
}

TEST(CheckUtf8, TellsWellFormedTextFromCutAndBrokenText) {
    const struct {
        std::string text;
        Utf8Check::Status status;
        std::size_t validEnd;
    } cases[] = {
        {"", Utf8Check::Valid, 0},
        {"plain ascii, long enough for the word-wise skip", Utf8Check::Valid, 47},
        {"山田\xF0\x9F\x98\x80", Utf8Check::Valid, 10},
        {"山\xE7\x94", Utf8Check::Incomplete, 3},  // 田 cut after two of its bytes
        {"a\xF0\x9F", Utf8Check::Incomplete, 1},
        {"a\xC0\xAF", Utf8Check::Invalid, 1},          // overlong "/"
        {"a\xED\xA0\x80", Utf8Check::Invalid, 1},      // a surrogate
        {"a\xF4\x90\x80\x80", Utf8Check::Invalid, 1},  // past U+10FFFF
        {"a\xE7\x94"
         "b",
         Utf8Check::Invalid, 1},  // cut, then more text
        {"\xFF", Utf8Check::Invalid, 0},
    };
    for (const auto& c : cases) {
        const Utf8Check check = CheckUtf8(c.text);
        EXPECT_EQ(check.status, c.status) << testing::PrintToString(c.text);
        EXPECT_EQ(check.validEnd, c.validEnd) << testing::PrintToString(c.text);
    }
}

}  // namespace
}  // namespace velmora
