/*
 * Renders top, result, detail, message and not-found pages and reads them back with the test
 * scanner. The token, result rows and labelled values must come out at the places the client looks
 * for them, and no other line may carry a marker. Each PageShape can add damage to the cells:
 * broken bytes, control characters, an ampersand flood after names, and padding or huge size. The
 * helpers strip these additions so that what remains must equal the corpus text. One parameterised
 * suite runs the shape-dependent checks over every ShapeCase. The plain tests pin exact markup,
 * escaping, the split point of control characters and padding sizes.
 */
#include "site-sim/page_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string_view>

#include "page_scanner.h"

namespace velmora::site_sim::test {
namespace {

// Fields follow the corpus column order. kPlain has no furigana, so its result row puts the name 7
// lines below the row header. kWithFurigana has furigana, so its name is 9 lines below.
const Corporation kPlain{"4010001087461", "山田商事株式会社", "",   "東京都",
                         "千代田区",      "千代田１－１",     "13", "101"};
const Corporation kWithFurigana{"2010001152218",
                                "株式会社SunRise企画",
                                "サンライズキカク",
                                "愛知県",
                                "名古屋市中区",
                                "栄３丁目１５－３３",
                                "23",
                                "106"};

// What the shapes put into name and address cells.
constexpr std::string_view kBrokenBytes = "\xE3\x81\xFF";
// Per the split test below, these controls are inserted at the middle of a value, and
// kControlAtEnd is appended after it.
constexpr std::string_view kControlsInside = "\t\x01&#13;&#10;";
constexpr std::string_view kControlAtEnd = "&#9;";

// Searches again from the start after each erase, so overlapping or re-formed pieces are removed
// too.
void EraseAll(std::string& text, std::string_view piece) {
    for (std::size_t at; (at = text.find(piece)) != std::string::npos;)
        text.erase(at, piece.size());
}

/** A cell without what the shapes insert; what is left must be the corpus text. */
std::string WithoutBrokenBytes(std::string text) {
    EraseAll(text, kBrokenBytes);
    EraseAll(text, kControlsInside);
    // Only a trailing kControlAtEnd is removed, so the same text earlier in a cell is left alone.
    if (text.ends_with(kControlAtEnd)) text.resize(text.size() - kControlAtEnd.size());
    return text;
}

/** A name cell without the ampersand flood that follows the name. */
std::string WithoutFlood(std::string text, const PageShape& shape) {
    // A shape without a flood leaves the cell untouched. A missing flood is reported, and the min
    // keeps a short cell from underflowing the size.
    if (shape.ampFlood == 0) return text;
    EXPECT_TRUE(text.ends_with(std::string(shape.ampFlood, '&'))) << "flood missing";
    text.resize(text.size() - std::min(text.size(), shape.ampFlood));
    return text;
}

// The flood is stripped first because WithoutBrokenBytes drops the trailing control only when it
// ends the text.
std::string NameOf(const std::string& cell, const PageShape& shape) {
    return WithoutBrokenBytes(WithoutFlood(cell, shape));
}

struct ShapeCase {
    std::string label;
    PageShape shape;
};

// Gives gtest the case label for parameter output.
void PrintTo(const ShapeCase& shapeCase, std::ostream* out) { *out << shapeCase.label; }

// Eight combinations of line ending, size and bad UTF-8, then four single-purpose shapes, for
// twelve cases. The labels double as test name suffixes.
std::vector<ShapeCase> ShapeCases() {
    std::vector<ShapeCase> cases;
    for (LineEnding eol : {LineEnding::crlf, LineEnding::lf}) {
        for (bool huge : {false, true}) {
            for (bool badUtf8 : {false, true}) {
                PageShape shape;
                shape.lineEnding = eol;
                shape.huge = huge;
                shape.badUtf8 = badUtf8;
                cases.push_back({std::string(eol == LineEnding::crlf ? "crlf" : "lf") +
                                     (huge ? "_huge" : "") + (badUtf8 ? "_bad_utf8" : ""),
                                 shape});
            }
        }
    }
    PageShape controls;
    controls.controlChars = true;
    cases.push_back({"crlf_control_chars", controls});
    PageShape flood;
    flood.lineEnding = LineEnding::lf;
    flood.ampFlood = 70'000;  // longer than a 64 KiB line buffer
    cases.push_back({"lf_amp_flood", flood});
    PageShape padded;
    padded.padBytes = 300'000;
    cases.push_back({"crlf_pad_bytes", padded});
    // Starts from the control-character shape and adds every other kind of damage to it.
    PageShape all = controls;
    all.badUtf8 = true;
    all.ampFlood = 1000;
    all.padBytes = 300'000;
    cases.push_back({"crlf_bad_utf8_control_chars_amp_flood_pad_bytes", all});
    return cases;
}

class PageShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PageShapeTest, TopPageGivesTheTokenOnItsOnlyMarkerLine) {
    // The page must yield the exact token, and its form line must be the page's only marker line.
    const std::vector<std::string> lines =
        SplitLines(RenderTopPage("0123456789abcdef0123456789abcdef", GetParam().shape));
    EXPECT_EQ(ScanToken(lines), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(CountMarkerLines(lines), 1u);
}

TEST_P(PageShapeTest, ResultRowsSitAtTheirOffsetsInBothLayouts) {
    // kPlain should scan as a row-7 row and kWithFurigana as a row-9 row. The address cell is
    // prefecture, city and street joined without spaces.
    const std::vector<std::string> lines = SplitLines(
        RenderResultPage({"株式会社", "", ""}, {&kPlain, &kWithFurigana}, GetParam().shape));
    const PageShape& shape = GetParam().shape;
    const std::vector<ScannedRow> rows = ScanResultRows(lines);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].form, "row-7");
    EXPECT_EQ(rows[0].number, kPlain.number);
    EXPECT_EQ(NameOf(rows[0].name, shape), kPlain.name);
    EXPECT_EQ(WithoutBrokenBytes(rows[0].address), "東京都千代田区千代田１－１");
    EXPECT_EQ(rows[1].form, "row-9");
    EXPECT_EQ(rows[1].number, kWithFurigana.number);
    EXPECT_EQ(NameOf(rows[1].name, shape), kWithFurigana.name);
    EXPECT_EQ(WithoutBrokenBytes(rows[1].address), "愛知県名古屋市中区栄３丁目１５－３３");
    // Two marker lines, one row header per hit, so nothing else on the page looks like a marker.
    EXPECT_EQ(CountMarkerLines(lines), 2u);
}

// In the name-block layout, each row header still scans as a row-7 candidate, but its name cell
// must be empty. The name-block row after it takes its number from that header.
TEST_P(PageShapeTest, NameBlocksCarryTheRowsAndTheRowHeadersMatchNothing) {
    PageShape shape = GetParam().shape;
    shape.layout = ResultLayout::nameBlock;
    const std::vector<std::string> lines =
        SplitLines(RenderResultPage({"株式会社", "", ""}, {&kPlain, &kWithFurigana}, shape));
    const std::vector<ScannedRow> rows = ScanResultRows(lines);
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i : {0u, 2u}) {
        EXPECT_EQ(rows[i].form, "row-7");
        EXPECT_EQ(rows[i].name, "") << "a row header must not offer a name of its own";
    }
    EXPECT_EQ(rows[1].form, "name-block");
    EXPECT_EQ(rows[1].number, kPlain.number);
    EXPECT_EQ(NameOf(rows[1].name, shape), kPlain.name);
    EXPECT_EQ(WithoutBrokenBytes(rows[1].address), kPlain.Address());
    EXPECT_EQ(rows[3].form, "name-block");
    EXPECT_EQ(rows[3].number, kWithFurigana.number);
    EXPECT_EQ(NameOf(rows[3].name, shape), kWithFurigana.name);
    EXPECT_EQ(WithoutBrokenBytes(rows[3].address), kWithFurigana.Address());
}

TEST_P(PageShapeTest, DetailPageGivesNameAndAddressUnderTheirLabels) {
    const std::vector<std::string> lines =
        SplitLines(RenderDetailPage(kWithFurigana, GetParam().shape));
    const ScannedDetail detail = ScanDetail(lines);
    ASSERT_TRUE(detail.name.has_value());
    ASSERT_TRUE(detail.address.has_value());
    EXPECT_EQ(NameOf(*detail.name, GetParam().shape), kWithFurigana.name);
    EXPECT_EQ(WithoutBrokenBytes(*detail.address), kWithFurigana.Address());
}

// With noMarkers set, every page in both layouts must give every scan nothing.
TEST_P(PageShapeTest, PagesWithoutMarkersOfferNothingToTheScans) {
    PageShape shape = GetParam().shape;
    shape.noMarkers = true;
    for (ResultLayout layout : {ResultLayout::rows, ResultLayout::nameBlock}) {
        shape.layout = layout;
        for (const std::string& page :
             {RenderTopPage("0123456789abcdef", shape),
              RenderResultPage({"株式会社", "", ""}, {&kPlain, &kWithFurigana}, shape),
              RenderDetailPage(kWithFurigana, shape)}) {
            const std::vector<std::string> lines = SplitLines(page);
            EXPECT_EQ(CountMarkerLines(lines), 0u);
            EXPECT_FALSE(ScanToken(lines).has_value());
            EXPECT_TRUE(ScanResultRows(lines).empty());
            const ScannedDetail detail = ScanDetail(lines);
            EXPECT_FALSE(detail.name.has_value() || detail.address.has_value());
        }
    }
}

TEST_P(PageShapeTest, LineEndingSizeAndDamageFollowTheShape) {
    const PageShape& shape = GetParam().shape;
    const std::string page = RenderResultPage({"株式会社", "", ""}, {&kPlain}, shape);
    // With CRLF, every LF is paired with a CR. With LF, there are no CRs at all.
    const std::size_t lf = static_cast<std::size_t>(std::count(page.begin(), page.end(), '\n'));
    const std::size_t cr = static_cast<std::size_t>(std::count(page.begin(), page.end(), '\r'));
    EXPECT_EQ(cr, shape.lineEnding == LineEnding::crlf ? lf : 0u);
    // Only a huge shape reaches kHugePageBytes, and padding never leaves a page shorter than
    // padBytes.
    EXPECT_EQ(page.size() >= kHugePageBytes, shape.huge);
    EXPECT_GE(page.size(), shape.padBytes);
    const std::vector<ScannedRow> rows = ScanResultRows(SplitLines(page));
    ASSERT_EQ(rows.size(), 1u);
    for (const std::string& cell : {rows[0].name, rows[0].address}) {
        EXPECT_EQ(cell.find('\xFF') != std::string::npos, shape.badUtf8);
        EXPECT_EQ(cell.find(kControlsInside) != std::string::npos, shape.controlChars);
    }
    // The flood is expected only at the end of the name cell, never in the address.
    EXPECT_EQ(rows[0].name.ends_with("&&"), shape.ampFlood > 0);
    EXPECT_EQ(rows[0].address.find("&&"), std::string::npos) << "the flood is for names only";
}

INSTANTIATE_TEST_SUITE_P(Shapes, PageShapeTest, ::testing::ValuesIn(ShapeCases()),
                         [](const auto& info) { return info.param.label; });

TEST(PageRendererTest, NoHitsMeansNoRowsAndNoMarkers) {
    const std::vector<std::string> lines =
        SplitLines(RenderResultPage({"存在しない", "13", "101"}, {}, {}));
    EXPECT_TRUE(ScanResultRows(lines).empty());
    EXPECT_EQ(CountMarkerLines(lines), 0u);
}

// The echoed search text carries line breaks and marker-like markup. The page must still contain
// exactly the one real row header as a marker line and one row.
TEST(PageRendererTest, EchoedSearchTextCannotForgeAMarkerLine) {
    const std::string forged =
        "x\r\n<th scope=\"row\">\n<div class=\"furigana\">\n<dt>商号又は名称";
    const std::vector<std::string> lines =
        SplitLines(RenderResultPage({forged, "13\n<dt>", "101"}, {&kPlain}, {}));
    EXPECT_EQ(CountMarkerLines(lines), 1u);
    EXPECT_EQ(ScanResultRows(lines).size(), 1u);
}

TEST(PageRendererTest, CorpusTextIsEscapedAsTheSiteWouldShowIt) {
    Corporation ampersand = kPlain;
    ampersand.name = "A&K<テクノ>株式会社";
    const ScannedDetail detail = ScanDetail(SplitLines(RenderDetailPage(ampersand, {})));
    // The scanner keeps references raw, so the escaped text appears as it would on the site.
    EXPECT_EQ(detail.name, "A&amp;K&lt;テクノ&gt;株式会社");
}

TEST(PageRendererTest, FuriganaLabelIsNotTakenForTheName) {
    const std::vector<std::string> lines = SplitLines(RenderDetailPage(kWithFurigana, {}));
    const bool hasFuriganaLabel = std::any_of(lines.begin(), lines.end(), [](const auto& line) {
        // The furigana label is a <dt> line of its own. ScanDetail compares labels exactly, so
        // this label must not yield the name.
        return LineHead(line) == "<dt" && CellText(line) == "商号又は名称（フリガナ）";
    });
    EXPECT_TRUE(hasFuriganaLabel);
    EXPECT_EQ(ScanDetail(lines).name, kWithFurigana.name);
}

TEST(PageRendererTest, ControlCharactersSplitValuesAtTheirMiddleCharacter) {
    PageShape shape;
    shape.controlChars = true;
    Corporation ampersand = kPlain;
    ampersand.name = "A&K<テクノ>株式会社";
    struct Case {
        Corporation corporation;
        std::string name;
        std::string address;
    };
    // Split in the raw text, so a reference such as "&amp;" stays whole.
    const std::vector<Case> cases = {
        {kPlain, "山田商事\t\x01&#13;&#10;株式会社&#9;",
         "東京都千代田\t\x01&#13;&#10;区千代田１－１&#9;"},
        {ampersand, "A&amp;K&lt;テクノ\t\x01&#13;&#10;&gt;株式会社&#9;",
         "東京都千代田\t\x01&#13;&#10;区千代田１－１&#9;"},
    };
    for (const Case& c : cases) {
        const ScannedDetail detail = ScanDetail(SplitLines(RenderDetailPage(c.corporation, shape)));
        EXPECT_EQ(detail.name, c.name);
        EXPECT_EQ(detail.address, c.address);
        const std::vector<ScannedRow> rows = ScanResultRows(
            SplitLines(RenderResultPage({"株式会社", "", ""}, {&c.corporation}, shape)));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].name, c.name);
        EXPECT_EQ(rows[0].address, c.address);
    }
}

TEST(PageRendererTest, AmpersandFloodFollowsTheNameOnItsOwnLine) {
    PageShape shape;
    shape.ampFlood = 100'000;
    const std::string flood(shape.ampFlood, '&');
    const std::vector<std::string> rows =
        SplitLines(RenderResultPage({"株式会社", "", ""}, {&kPlain}, shape));
    const auto header = std::find_if(rows.begin(), rows.end(),
                                     [](const auto& line) { return Contains(line, "=\"row\""); });
    ASSERT_GT(std::distance(header, rows.end()), std::ptrdiff_t{7});
    EXPECT_EQ(*(header + 7), "\t\t\t\t<li class=\"name\">" + kPlain.name + flood + "</li>");

    const std::vector<std::string> detail = SplitLines(RenderDetailPage(kPlain, shape));
    // The detail page must have the flooded name on exactly one line, indented by two tabs.
    EXPECT_EQ(std::count(detail.begin(), detail.end(), "\t\t" + kPlain.name + flood), 1);
}

// Without a token, the form line is still rendered and named but carries no value. It starts with
// "<fo" only when markers are on, and ScanToken gives nothing in both cases.
TEST(PageRendererTest, NoTokenKeepsTheFormLineWithoutAValue) {
    for (bool noMarkers : {false, true}) {
        PageShape shape;
        shape.noToken = true;
        shape.noMarkers = noMarkers;
        const std::vector<std::string> lines = SplitLines(RenderTopPage("", shape));
        const auto named = std::find_if(lines.begin(), lines.end(), [](const auto& line) {
            return Contains(line, kTokenField);
        });
        ASSERT_NE(named, lines.end());
        EXPECT_FALSE(Contains(*named, "value=")) << *named;
        EXPECT_EQ(LineHead(*named) == "<fo", !noMarkers);
        EXPECT_EQ(CountMarkerLines(lines), noMarkers ? 0u : 1u);
        EXPECT_FALSE(ScanToken(lines).has_value());
    }
}

// The least size is the larger of kHugePageBytes, when huge, and padBytes. Each page must land
// within 64 KiB above it while its token, row and name still scan.
TEST(PageRendererTest, PaddingReachesTheLargerOfHugeAndTheAskedSize) {
    constexpr std::size_t kMiB = 1024 * 1024;
    struct Case {
        bool huge;
        std::size_t padBytes;
        std::size_t least;
    };
    const Case cases[] = {
        {false, 3 * kMiB, 3 * kMiB}, {true, kMiB, kHugePageBytes}, {true, 6 * kMiB, 6 * kMiB}};
    for (const Case& c : cases) {
        PageShape shape;
        shape.huge = c.huge;
        shape.padBytes = c.padBytes;
        const std::string top = RenderTopPage("0123456789abcdef", shape);
        const std::string results = RenderResultPage({"株式会社", "", ""}, {&kPlain}, shape);
        const std::string detail = RenderDetailPage(kPlain, shape);
        const std::string message = RenderMessagePage("エラー", "メッセージ", shape);
        for (const std::string* page : {&top, &results, &detail, &message}) {
            EXPECT_GE(page->size(), c.least) << c.padBytes;
            EXPECT_LT(page->size(), c.least + 64 * 1024) << "padding goes far past the size";
        }
        EXPECT_EQ(ScanToken(SplitLines(top)), "0123456789abcdef");
        EXPECT_EQ(ScanResultRows(SplitLines(results)).size(), 1u);
        EXPECT_EQ(ScanDetail(SplitLines(detail)).name, kPlain.name);
    }
}

TEST(PageRendererTest, NotFoundAndMessagePagesHaveNoMarkers) {
    // Both pages echo marker-like text, yet must have no marker lines.
    for (const std::string& page : {RenderNotFoundPage("<dt>1234", {}),
                                    RenderMessagePage("エラー", "<th scope=\"row\">", {})}) {
        EXPECT_EQ(CountMarkerLines(SplitLines(page)), 0u);
    }
}

}  // namespace
}  // namespace velmora::site_sim::test
