/*
 * Checks StripTags, which removes each span from "<" up to the next ">". A lone "<" or ">" stays
 * as it is, and a "<" inside a span is removed along with it, so "<<b>x" gives "x".
 */
#include "text/strip_tags.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace velmora {
namespace {

using test::Cp932Of;

TEST(StripTags, RemovesEachSpanFromOpeningToFirstClosingBracket) {
    const struct {
        Cp932String input;
        Cp932String expected;
    } cases[] = {
        {R"(<td class="x">ABC</td>)", "ABC"},
        {"<<b>x", "x"},
        {Cp932Of("<b>株式会社</b>テスト"), Cp932Of("株式会社テスト")},
        {"a<b", "a<b"},
        {"a>b", "a>b"},
        {"", ""},
        {"<a><b></c>", ""},
        {"x<y>z<", "xz<"},
        {Cp932Of("<dt class=\"表\">商号又は名称</dt>"), Cp932Of("商号又は名称")},
    };
    for (const auto& c : cases) EXPECT_EQ(StripTags(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace velmora
