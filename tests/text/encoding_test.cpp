#include "text/encoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/code_page_converter.h"
#include "platform/cp932_differences.h"
#include "support/file_bytes.h"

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

std::string Utf16(std::u16string_view text, UnicodeForm form) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += form == UnicodeForm::Utf16Be ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST(Encoding, BrokenUtf8IsReadAsGlibcReadsIt) {
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"\xC0\x80x", "??x"},         // overlong NUL
        {"\xE0\x80\x80x", "?x"},      // overlong, three bytes skipped as one character
        {"\xED\xA0\x80x", "?x"},      // a surrogate written as UTF-8
        {"\xF4\x90\x80\x80x", "?x"},  // past U+10FFFF
        {"\xE6\x41", "?A"},           // lead byte, then no continuation
        {"\x80\xBFx", "??x"},         // continuation bytes alone
        {"a\xF0\x9F\x98", "a?"},      // four-byte character cut off
        {std::string("\xE6\xA0\x00", 3),
         std::string("??\0", 3)},  // the cut lead and its one follower
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToCp932(c.input), c.expected) << c.input;
}

std::string Utf8Of(char32_t codePoint) {
    std::string utf8;
    if (codePoint < 0x80) {
        utf8 += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        utf8 += static_cast<char>(0xC0 | codePoint >> 6);
        utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        utf8 += static_cast<char>(0xE0 | codePoint >> 12);
        utf8 += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | codePoint >> 18);
        utf8 += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
        utf8 += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return utf8;
}

// Where Linux's and Windows' tables disagree, both convert alike, in both directions and from
// every Unicode form.
TEST(Encoding, ConvertsAlikeWhereSystemTablesDiffer) {
    for (const Cp932Difference& difference : kCp932Differences) {
        const std::string expected =
            "a" + (difference.cp932.empty() ? std::string("?") : std::string(difference.cp932)) +
            "b";
        const std::string utf8 = "a" + Utf8Of(difference.codePoint) + "b";
        EXPECT_EQ(Utf8ToCp932(utf8), expected)
            << std::hex << static_cast<std::uint32_t>(difference.codePoint);
        std::u16string utf16 = u"a";
        utf16 += static_cast<char16_t>(difference.codePoint);
        utf16 += u"b";
        // A run keeps a character without a byte, and writes "?" for it to a code page 932 file.
        const std::string kept = difference.cp932.empty()
                                     ? "a" + test::CarriedBytes(Utf8Of(difference.codePoint)) + "b"
                                     : expected;
        EXPECT_EQ(BytesOf(ToCp932(utf8)), kept);
        for (const UnicodeForm form : {UnicodeForm::Utf16Le, UnicodeForm::Utf16Be}) {
            UnicodeToCp932Stream stream(form);
            std::string cp932;
            stream.Convert(Utf16(utf16, form), cp932);
            stream.Finish(cp932);
            EXPECT_EQ(cp932, kept) << std::hex << static_cast<std::uint32_t>(difference.codePoint);
            std::string fileBytes;
            AppendCp932FileBytes(AsCp932(cp932), fileBytes);
            EXPECT_EQ(fileBytes, expected);
        }
        // What the table writes reads back as the character glibc gives for those bytes.
        if (!difference.cp932.empty()) {
            EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(difference.cp932)), difference.cp932);
        }
    }
    for (const unsigned char byte : kCp932BytesOfNoCharacter) {
        const std::string cp932 = std::string("a") + static_cast<char>(byte) + "b";
        EXPECT_EQ(Cp932ToUtf8(cp932), "a" + kReplacement + "b") << std::hex << int{byte};
    }
}

std::uint64_t Fnv1a(std::uint64_t hash, std::string_view bytes) {
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// The whole table in one figure: every byte and byte pair read, every character of the Basic
// Multilingual Plane written. Linux and Windows must give the same figure; it was taken on Linux.
TEST(Encoding, WholeTableIsTheSameOnEverySystem) {
    std::uint64_t read = 0xCBF29CE484222325ull;
    for (int first = 0; first < 0x100; ++first) {
        read = Fnv1a(read, Cp932ToUtf8(std::string(1, static_cast<char>(first))));
        for (int second = 0x40; second < 0x100 && first >= 0x80; ++second) {
            const char pair[] = {static_cast<char>(first), static_cast<char>(second)};
            read = Fnv1a(read, Cp932ToUtf8(std::string_view(pair, 2)));
        }
    }
    std::uint64_t written = 0xCBF29CE484222325ull;
    for (char32_t codePoint = 0; codePoint < 0x10000; ++codePoint) {
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;
        written = Fnv1a(written, Utf8ToCp932(Utf8Of(codePoint)) + "|");
    }
    EXPECT_EQ(read, 0x83dcb07588facc4ull);
    EXPECT_EQ(written, 0x8f43ed11b629da41ull);
}

TEST(Encoding, LongTextsConvertWhole) {
    std::string utf8;
    for (int i = 0; i < 5000; ++i) utf8 += "漢字";
    EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932(utf8)), utf8);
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
                                 "a?b" + test::CarriedBytes("😀") + test::CarriedBytes("é")},
                      StreamCase{"utf8_cut_off_at_end", UnicodeForm::Utf8, "a\xE6\xA0", "a?"},
                      StreamCase{"utf8_nul_kept", UnicodeForm::Utf8, std::string("a\0b", 3),
                                 std::string("a\0b", 3)},
                      StreamCase{"utf16le_japanese", UnicodeForm::Utf16Le,
                                 Utf16(u"東京都,A", UnicodeForm::Utf16Le), Utf8ToCp932("東京都,A")},
                      StreamCase{"utf16be_japanese", UnicodeForm::Utf16Be,
                                 Utf16(u"東京都,A", UnicodeForm::Utf16Be), Utf8ToCp932("東京都,A")},
                      StreamCase{"utf16_surrogate_pair_is_one_character", UnicodeForm::Utf16Le,
                                 Utf16(u"a𠮷b😀", UnicodeForm::Utf16Le),
                                 "a" + test::CarriedBytes("𠮷") + "b" + test::CarriedBytes("😀")},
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

// Without the system's converter, text still comes out: a replacement for each character, read
// with the same character lengths as a failed conversion.
TEST(Encoding, ConverterThatCannotOpenReplacesEveryCharacter) {
    struct Case {
        TextForm from;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {TextForm::Utf8, "a\xE3\x81\x82\xF0\x9F\x98\x80", "???"},
        {TextForm::Utf8, "\xE3\x81", "??"},  // a cut-off character is broken byte by byte
        {TextForm::Cp932, "a\x82\xA0\xB1", "????"},
        {TextForm::Utf16Le, std::string("a\0\x3D\xD8\x00\xDE", 6), "??"},
        {TextForm::Utf16Be, std::string("\0a\0", 3), "??"},
        {TextForm::Utf8, "", ""},
    };
    for (const Case& c : cases) {
        std::string output = "x";
        EXPECT_EQ(AppendUnconverted(c.from, c.input, output, "?"), 0u);
        EXPECT_EQ(output, "x" + c.expected) << c.input;
    }
    EXPECT_TRUE(CheckTextConversions().has_value());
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

// What a run keeps of each character: the character itself when it reaches UTF-8 again, the
// bytes a code page 932 file always had for it ("?" where it has none).
TEST(CarriedText, KeepsWhatCodePage932LacksAndWritesItAsBefore) {
    const struct {
        const char* name;
        std::string utf8;
        bool escaped;
    } cases[] = {
        {"beyond_the_bmp", "𠮷", true},
        {"bmp_without_a_byte", "é", true},
        {"no_byte_on_either_system", "\xEF\xA3\xB0", true},  // U+F8F0
        {"user_defined_first", "\xEE\x80\x80", false},       // U+E000, F0 40
        {"user_defined_last", "\xEE\x9D\x97", false},        // U+E757, F9 FC
        {"kanji", "髙", false},
        {"ascii", "a", false},
    };
    for (const auto& c : cases) {
        const std::string utf8 = "x" + c.utf8 + ",y";
        const Cp932String carried = ToCp932(utf8);
        EXPECT_EQ(ToUtf8(carried), utf8) << c.name;
        EXPECT_EQ(HoldsEscape(carried), c.escaped) << c.name;
        std::string fileBytes;
        AppendCp932FileBytes(carried, fileBytes);
        EXPECT_EQ(fileBytes, Utf8ToCp932(utf8)) << c.name;
        EXPECT_EQ(BytesOf(WithEscapesAsQuestionMarks(carried)), Utf8ToCp932(utf8)) << c.name;
        // Character by character, the rules see whole double-byte characters and the comma.
        std::size_t characters = 0;
        for (std::size_t pos = 0; pos < carried.size(); pos += CharLengthAt(carried, pos)) {
            ++characters;
        }
        EXPECT_EQ(FindCp932(carried, ","), carried.size() - 2) << c.name;
        if (c.escaped) {
            EXPECT_EQ(characters, 6u) << c.name;  // x, the escape's three, comma, y
        }
    }
}

// Bytes that only look like an escape across character boundaries are no escape: 85 is the
// second byte of ヅ (83 85) here.
TEST(CarriedText, AnEscapeStartsOnlyOnACharacterBoundary) {
    const std::string bytes = "\x83\x85@\xF0\x40\xF0\x40";
    EXPECT_FALSE(HoldsEscape(AsCp932(bytes)));
    EXPECT_EQ(ToUtf8(AsCp932(bytes)), Cp932ToUtf8(bytes));
    std::string fileBytes;
    AppendCp932FileBytes(AsCp932(bytes), fileBytes);
    EXPECT_EQ(fileBytes, bytes);
}

}  // namespace
}  // namespace velmora
