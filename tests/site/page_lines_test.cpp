/*
 * Checks the page-line helpers: LoadPageLines splits a saved page into lines, LineHead gives a
 * trimmed line's first bytes, and CellText turns a markup line into trimmed Cp932 text with
 * character references decoded and control characters replaced.
 */
#include "site/page_lines.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace velmora::site {
namespace {

using test::Cp932Of;
using test::Sjis;

// CRLF, a lone CR and a lone LF each end one line. A final break adds no empty last line, NUL
// bytes stay inside a line, and an empty or missing file gives no lines.
TEST(PageLines, SplitsAtEveryLineBreakAndKeepsEveryByte) {
    test::TempDir dir;
    const struct {
        std::string bytes;
        std::vector<std::string> expected;
    } cases[] = {
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {std::string("x\0y\r\nz", 6), {std::string("x\0y", 3), "z"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        test::WriteBytes(dir / "tmp.dat", c.bytes);
        EXPECT_EQ(LoadPageLines(dir / "tmp.dat"), c.expected);
    }
    EXPECT_TRUE(LoadPageLines(dir / "missing.dat").empty());
}

// Leading whitespace is skipped before taking up to three bytes. A shorter line is returned whole.
TEST(PageLines, HeadIsTheTrimmedLinesFirstThreeBytes) {
    EXPECT_EQ(LineHead("   <dt class=\"x\">"), "<dt");
    EXPECT_EQ(LineHead("\t</dd>"), "</d");
    EXPECT_EQ(LineHead("<a"), "<a");
    EXPECT_EQ(LineHead(""), "");
}

TEST(PageLines, CellTextIsConvertedStrippedAndTrimmed) {
    EXPECT_EQ(CellText("  <dd> <span>株式会社テスト</span> </dd>\t"), Cp932Of("株式会社テスト"));
    EXPECT_EQ(CellText("<td>東京都千代田区</td>"), Cp932Of("東京都千代田区"));
    // An undecodable byte becomes "?" instead of failing the conversion.
    EXPECT_EQ(CellText("<dd>\xFF</dd>"), "?");  // broken UTF-8 never stops the scan
    EXPECT_EQ(CellText("<dd></dd>"), "");
}

// Named references (amp, lt, gt, quot, apos, nbsp) and decimal or hex references (either case of
// x) are decoded exactly once. Unknown names, a zero code and bad hex are kept as written. In
// "&amp&amp;" the first "&" stays literal because another "&" comes before any ";".
TEST(PageLines, CellTextReadsCharacterReferences) {
    const struct {
        const char* line;
        std::string expected;
    } cases[] = {
        {"<dd>A&amp;Kテクノ株式会社</dd>", Sjis("A&Kテクノ株式会社")},
        {"<dd>&lt;b&gt;x&lt;/b&gt;</dd>", "<b>x</b>"},  // escaped tags stay text
        {"<dd>&#12354;&#x3044;&#X41;</dd>", Sjis("あいA")},
        {"&quot;q&quot; &apos;a&apos;", "\"q\" 'a'"},
        {"&amp;amp;", "&amp;"},  // decoded once
        {"R&D &unknown; &#0; &#xZZ; &", "R&D &unknown; &#0; &#xZZ; &"},
        {"&nbsp;x&nbsp;", "x"},
        {"a&b;c&&#65;", "a&b;c&A"},
        {"&amp&amp;", "&amp&"},  // a reference needs its ";" within reach
    };
    for (const auto& c : cases) EXPECT_EQ(BytesOf(CellText(c.line)), c.expected) << c.line;
}

TEST(PageLines, CellTextOfAnAmpersandFloodKeepsEveryAmpersand) {
    // Two megabytes of "&" with no ";": each one is looked at once, not searched to the end.
    const std::string flood(2 << 20, '&');
    const Cp932String text = CellText("<dd>株式会社テスト" + flood + "&amp;</dd>");
    EXPECT_EQ(BytesOf(text), Sjis("株式会社テスト") + flood + "&");
}

// Each control character, whether raw or from a reference, becomes one space without collapsing:
// CR plus LF gives two spaces. Spaces at the ends are then trimmed away.
TEST(PageLines, ControlCharactersInAValueBecomeSpaces) {
    const struct {
        const char* line;
        std::string expected;
    } cases[] = {
        {"<dd>山田商事&#13;&#10;株式会社</dd>", Sjis("山田商事  株式会社")},
        {"<dd>山田\t\x01商事&#9;</dd>", Sjis("山田  商事")},
        {"<dd>a&#x7F;b&#1;c</dd>", "a b c"},
        {"<dd>&#13;東京都&#10;</dd>", Sjis("東京都")},
    };
    for (const auto& c : cases) EXPECT_EQ(BytesOf(CellText(c.line)), c.expected) << c.line;
}

}  // namespace
}  // namespace velmora::site
