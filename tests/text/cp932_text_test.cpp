/*
 * Tests the code page 932 text helpers. They check that Cp932String and Cp932View never mix with
 * std::string types without a named conversion, and that search and replace match only whole
 * characters. They also check how long the character at a position is, which bytes trimming drops
 * and which letters case folding joins. Text is built from UTF-8 literals through Cp932Of, or
 * written as raw bytes where a broken character is the point.
 */
#include "text/cp932_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "support/test_files.h"

namespace velmora {
namespace {

using test::Cp932Of;

// Code page 932 text and UTF-8 text never pass for each other: every conversion is named.
static_assert(!std::is_convertible_v<std::string, Cp932String>);
static_assert(!std::is_convertible_v<Cp932String, std::string>);
static_assert(!std::is_convertible_v<std::string_view, Cp932View>);
static_assert(!std::is_convertible_v<Cp932View, std::string_view>);
static_assert(!std::is_convertible_v<const std::string&, Cp932View>);
static_assert(!std::is_convertible_v<const Cp932String&, std::string_view>);
static_assert(!std::is_assignable_v<Cp932String&, std::string>);
static_assert(!std::is_assignable_v<std::string&, Cp932String>);
// Not even explicit construction is allowed, so text can change kind only through a named
// function.
static_assert(!std::is_constructible_v<Cp932String, std::string>);
static_assert(!std::is_constructible_v<std::string, Cp932String>);

// ア is 83 41 and ソ is 83 5C: their second bytes read as "A" and "\" when taken alone.
TEST(FindCp932, MatchesOnlyOnCharacterBoundaries) {
    const Cp932String katakanaA = Cp932Of("ア");
    // The second byte of ア is 0x41, yet "A" is not found inside it; the real A appended after it
    // is found at byte 2.
    EXPECT_EQ(FindCp932(katakanaA, "A"), Cp932View::npos);
    EXPECT_EQ(FindCp932(katakanaA + "A", "A"), 2u);
    EXPECT_EQ(FindCp932(Cp932Of("ソ"), "\\"), Cp932View::npos);
    // 区 is the seventh double-byte character, so it starts at byte 6 × 2 = 12.
    EXPECT_EQ(FindCp932(Cp932Of("東京都千代田区"), Cp932Of("区")), 12u);
    // An empty pattern finds nothing rather than matching at 0.
    EXPECT_EQ(FindCp932("abc", ""), Cp932View::npos);
    EXPECT_EQ(FindCp932("ab", "abc"), Cp932View::npos);
}

struct CharLengthCase {
    const char* name;
    Cp932String text;
    std::size_t expected;
};

class CharLengthAtTest : public ::testing::TestWithParam<CharLengthCase> {};

TEST_P(CharLengthAtTest, MeasuresTheCharacterAtTheStart) {
    EXPECT_EQ(CharLengthAt(GetParam().text, 0), GetParam().expected);
}

// A lead byte takes the next byte only when that byte can close a character: a separator after a
// broken character stays a separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharLengthAtTest,
    ::testing::Values(CharLengthCase{"ascii", "a", 1}, CharLengthCase{"half_width_kana", "\xB1", 1},
                      CharLengthCase{"kanji", Cp932Of("漢"), 2},
                      CharLengthCase{"trail_like_ascii", Cp932Of("ア"), 2},
                      CharLengthCase{"lowest_trail", "\x81\x40", 2},
                      CharLengthCase{"trail_7e", "\x81\x7E", 2},
                      CharLengthCase{"trail_80", "\x81\x80", 2},
                      CharLengthCase{"highest_lead_and_trail", "\xFC\xFC", 2},
                      CharLengthCase{"lead_e0", "\xE0\x40", 2},
                      CharLengthCase{"a0_is_no_lead", "\xA0\x40", 1},
                      CharLengthCase{"lead_cut_off_at_end", "\x82", 1},
                      CharLengthCase{"lead_before_comma", "\x82,", 1},
                      CharLengthCase{"lead_before_quote", "\x82\"", 1},
                      CharLengthCase{"lead_before_cr", "\x82\r", 1},
                      CharLengthCase{"lead_before_lf", "\x82\n", 1},
                      CharLengthCase{"lead_before_space", "\x81 ", 1},
                      CharLengthCase{"lead_before_3f", "\x81?", 1},
                      CharLengthCase{"lead_before_7f", "\x81\x7F", 1},
                      CharLengthCase{"lead_before_fd", "\x81\xFD", 1},
                      CharLengthCase{"lead_before_nul", Cp932String("\x81\0", 2), 1}),
    [](const auto& info) { return info.param.name; });

TEST(FindCp932, SeesASeparatorAfterABrokenCharacter) {
    // 0x82 before a comma forms no character, so the comma at byte 2 is still found.
    EXPECT_EQ(FindCp932("a\x82,b", ","), 2u);
    EXPECT_EQ(FindCp932("\x82\"", "\""), 1u);
    // "?" cannot close a character after 0x82, so it is removed and the lone lead byte stays.
    EXPECT_EQ(ReplaceAllCp932("\x82?", "?", ""), "\x82");
}

TEST(FindCp932, StartsFromTheGivenBoundary) {
    // The search begins at the byte given, so the comma at 1 is skipped and the one at 3 is found.
    EXPECT_EQ(FindCp932("a,b,c", ",", 2), 3u);
    EXPECT_EQ(FindCp932("a,b", ",", 3), Cp932View::npos);
}

struct ReplaceCase {
    const char* name;
    Cp932String text;
    Cp932String from;
    Cp932String to;
    Cp932String expected;
};

class ReplaceAllCp932Test : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllCp932Test, Replaces) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(ReplaceAllCp932(c.text, c.from, c.to), c.expected);
}

// In replacement_not_searched_again the inserted text is not scanned again, so three a become six.
// In no_overlap the first aa is replaced and the last a stays. Case folding works within ASCII and
// within full-width Latin letters, but never maps one width onto the other.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllCp932Test,
    ::testing::Values(ReplaceCase{"every_occurrence", "a-b-c", "-", "+", "a+b+c"},
                      ReplaceCase{"replacement_not_searched_again", "aaa", "a", "aa", "aaaaaa"},
                      ReplaceCase{"no_overlap_left_to_right", "aaa", "aa", "b", "ba"},
                      ReplaceCase{"latin_case_ignored", "xAbCx", "abc", "-", "x-x"},
                      ReplaceCase{"full_width_latin_case_ignored", Cp932Of("ＡＢｃ"),
                                  Cp932Of("ａｂＣ"), "x", "x"},
                      ReplaceCase{"width_not_folded", Cp932Of("Ａ"), "A", "x", Cp932Of("Ａ")},
                      ReplaceCase{"trail_byte_not_matched", Cp932Of("アA"), "A", "x",
                                  Cp932Of("ア") + "x"},
                      ReplaceCase{"double_byte_pattern", Cp932Of("（株）テスト（株）"),
                                  Cp932Of("（株）"), "K", "K" + Cp932Of("テスト") + "K"},
                      ReplaceCase{"removal", "a b  c", " ", "", "abc"},
                      ReplaceCase{"cut_off_lead_byte_kept", "ab\x82", "b", "", "a\x82"},
                      ReplaceCase{"empty_pattern_changes_nothing", "abc", "", "x", "abc"}),
    [](const auto& info) { return info.param.name; });

TEST(TrimBlanks, DropsBytesUpToSpaceAtBothEndsOnly) {
    // All 11 bytes count, the trailing NUL included. Every byte up to 0x20 is dropped at either
    // end, while inner spaces stay.
    EXPECT_EQ(TrimBlanks(Cp932String(" \t\x01 a b \r\n\0", 11)), "a b");
    EXPECT_EQ(TrimBlanks(Cp932View("   ")), "");
    EXPECT_EQ(TrimBlanks(Cp932View("")), "");
    // The full-width space is a double-byte character, not a byte up to 0x20, so it is kept.
    const Cp932String ideographicSpace = Cp932Of("　");
    EXPECT_EQ(TrimBlanks(ideographicSpace + "a" + ideographicSpace),
              ideographicSpace + "a" + ideographicSpace);
}

TEST(EqualsIgnoringCase, FoldsTheLettersThatHaveCase) {
    EXPECT_TRUE(EqualsIgnoringCase("ABC Corp", "abc corp"));
    // Greek and Cyrillic capitals and small letters, at both ends of both Cyrillic runs.
    EXPECT_TRUE(EqualsIgnoringCase(Cp932Of("ΑΩ商事"), Cp932Of("αω商事")));
    EXPECT_TRUE(EqualsIgnoringCase(Cp932Of("АНОЯЁ"), Cp932Of("анояё")));
    // Two letters that look alike in different scripts stay unequal.
    EXPECT_FALSE(EqualsIgnoringCase(Cp932Of("Α"), Cp932Of("А")));  // Greek Alpha is no Cyrillic A
    EXPECT_FALSE(EqualsIgnoringCase(Cp932Of("Н"), Cp932Of("о")));
    EXPECT_TRUE(EqualsIgnoringCase(Cp932Of("ＡＢＣ株式会社"), Cp932Of("ａｂｃ株式会社")));
    EXPECT_FALSE(EqualsIgnoringCase(Cp932Of("ＡＢＣ"), "ABC"));
    // Katakana and hiragana are not folded into each other.
    EXPECT_FALSE(EqualsIgnoringCase(Cp932Of("カブ"), Cp932Of("かぶ")));
    // Spaces count as characters, so removing one makes the names differ.
    EXPECT_FALSE(EqualsIgnoringCase("AB C", "ABC"));
    // The two texts differ only in a trail byte that reads as "A" in one and "a" in the other when
    // taken alone. Folding touches whole letters only, so they stay unequal.
    EXPECT_FALSE(EqualsIgnoringCase(Cp932Of("ア"),
                                    "\x83"
                                    "a"));
}

}  // namespace
}  // namespace velmora
