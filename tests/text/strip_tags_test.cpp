#include "text/strip_tags.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace velmora {
namespace {

using test::Sjis;

TEST(StripTags, RemovesEachSpanFromOpeningToFirstClosingBracket) {
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {R"(<td class="x">ABC</td>)", "ABC"},
        {"<<b>x", "x"},
        {Sjis("<b>株式会社</b>テスト"), Sjis("株式会社テスト")},
        {"a<b", "a<b"},
        {"a>b", "a>b"},
        {"", ""},
        {"<a><b></c>", ""},
        {"x<y>z<", "xz<"},
        {Sjis("<dt class=\"表\">商号又は名称</dt>"), Sjis("商号又は名称")},
    };
    for (const auto& c : cases) EXPECT_EQ(StripTags(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace velmora
