#include "site-sim/page_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "page_scanner.h"

namespace velmora::site_sim::test {
namespace {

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

std::string WithoutBrokenBytes(std::string text) {
    // The damage the bad-UTF-8 shape inserts; what is left must be the corpus text.
    for (std::size_t at; (at = text.find("\xE3\x81\xFF")) != std::string::npos;) text.erase(at, 3);
    return text;
}

struct ShapeCase {
    std::string label;
    PageShape shape;
};

void PrintTo(const ShapeCase& shapeCase, std::ostream* out) { *out << shapeCase.label; }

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
    return cases;
}

class PageShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PageShapeTest, TopPageGivesTheTokenOnItsOnlyMarkerLine) {
    const std::vector<std::string> lines =
        SplitLines(RenderTopPage("0123456789abcdef0123456789abcdef", GetParam().shape));
    EXPECT_EQ(ScanToken(lines), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(CountMarkerLines(lines), 1u);
}

TEST_P(PageShapeTest, ResultRowsSitAtTheirOffsetsInBothLayouts) {
    const std::vector<std::string> lines = SplitLines(
        RenderResultPage({"株式会社", "", ""}, {&kPlain, &kWithFurigana}, GetParam().shape));
    const std::vector<ScannedRow> rows = ScanResultRows(lines);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].form, "row-7");
    EXPECT_EQ(rows[0].number, kPlain.number);
    EXPECT_EQ(WithoutBrokenBytes(rows[0].name), kPlain.name);
    EXPECT_EQ(WithoutBrokenBytes(rows[0].address), "東京都千代田区千代田１－１");
    EXPECT_EQ(rows[1].form, "row-9");
    EXPECT_EQ(rows[1].number, kWithFurigana.number);
    EXPECT_EQ(WithoutBrokenBytes(rows[1].name), kWithFurigana.name);
    EXPECT_EQ(WithoutBrokenBytes(rows[1].address), "愛知県名古屋市中区栄３丁目１５－３３");
    EXPECT_EQ(CountMarkerLines(lines), 2u);
}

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
    EXPECT_EQ(WithoutBrokenBytes(rows[1].name), kPlain.name);
    EXPECT_EQ(WithoutBrokenBytes(rows[1].address), kPlain.Address());
    EXPECT_EQ(rows[3].form, "name-block");
    EXPECT_EQ(rows[3].number, kWithFurigana.number);
    EXPECT_EQ(WithoutBrokenBytes(rows[3].name), kWithFurigana.name);
    EXPECT_EQ(WithoutBrokenBytes(rows[3].address), kWithFurigana.Address());
}

TEST_P(PageShapeTest, DetailPageGivesNameAndAddressUnderTheirLabels) {
    const std::vector<std::string> lines =
        SplitLines(RenderDetailPage(kWithFurigana, GetParam().shape));
    const ScannedDetail detail = ScanDetail(lines);
    ASSERT_TRUE(detail.name.has_value());
    ASSERT_TRUE(detail.address.has_value());
    EXPECT_EQ(WithoutBrokenBytes(*detail.name), kWithFurigana.name);
    EXPECT_EQ(WithoutBrokenBytes(*detail.address), kWithFurigana.Address());
}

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
    const std::size_t lf = static_cast<std::size_t>(std::count(page.begin(), page.end(), '\n'));
    const std::size_t cr = static_cast<std::size_t>(std::count(page.begin(), page.end(), '\r'));
    EXPECT_EQ(cr, shape.lineEnding == LineEnding::crlf ? lf : 0u);
    EXPECT_EQ(page.size() >= kHugePageBytes, shape.huge);
    const std::vector<ScannedRow> rows = ScanResultRows(SplitLines(page));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name.find('\xFF') != std::string::npos, shape.badUtf8);
    EXPECT_EQ(rows[0].address.find('\xFF') != std::string::npos, shape.badUtf8);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PageShapeTest, ::testing::ValuesIn(ShapeCases()),
                         [](const auto& info) { return info.param.label; });

TEST(PageRendererTest, NoHitsMeansNoRowsAndNoMarkers) {
    const std::vector<std::string> lines =
        SplitLines(RenderResultPage({"存在しない", "13", "101"}, {}, {}));
    EXPECT_TRUE(ScanResultRows(lines).empty());
    EXPECT_EQ(CountMarkerLines(lines), 0u);
}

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
    EXPECT_EQ(detail.name, "A&amp;K&lt;テクノ&gt;株式会社");
}

TEST(PageRendererTest, FuriganaLabelIsNotTakenForTheName) {
    const std::vector<std::string> lines = SplitLines(RenderDetailPage(kWithFurigana, {}));
    const bool hasFuriganaLabel = std::any_of(lines.begin(), lines.end(), [](const auto& line) {
        return LineHead(line) == "<dt" && CellText(line) == "商号又は名称（フリガナ）";
    });
    EXPECT_TRUE(hasFuriganaLabel);
    EXPECT_EQ(ScanDetail(lines).name, kWithFurigana.name);
}

TEST(PageRendererTest, NotFoundAndMessagePagesHaveNoMarkers) {
    for (const std::string& page : {RenderNotFoundPage("<dt>1234", {}),
                                    RenderMessagePage("エラー", "<th scope=\"row\">", {})}) {
        EXPECT_EQ(CountMarkerLines(SplitLines(page)), 0u);
    }
}

}  // namespace
}  // namespace velmora::site_sim::test
