#include "text/half_width.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace velmora {
namespace {

using test::Sjis;

TEST(ToHalfWidth, ConvertsTheListedCharactersOnly) {
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {Sjis("１２３－４５"), "123-45"},
        {Sjis("（株）"), "(" + Sjis("株") + ")"},
        {"?", "-"},
        {Sjis("６７８９０"), "67890"},
        {Sjis("１‐２　３"), "1-2 3"},
        {Sjis("Ａｂ・ｶﾀｶﾅ漢字"), Sjis("Ａｂ・ｶﾀｶﾅ漢字")},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToHalfWidth(c.input), c.expected) << c.input;
    }
}

}  // namespace
}  // namespace velmora
