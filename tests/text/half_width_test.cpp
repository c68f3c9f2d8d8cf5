#include "text/half_width.h"

#include <gtest/gtest.h>

#include "support/test_files.h"
#include "text/cp932_text.h"

namespace velmora {
namespace {

using test::Cp932Of;

TEST(ToHalfWidth, ConvertsTheListedCharactersOnly) {
    const struct {
        Cp932String input;
        Cp932String expected;
    } cases[] = {
        {Cp932Of("１２３－４５"), "123-45"},
        {Cp932Of("（株）"), "(" + Cp932Of("株") + ")"},
        {"?", "-"},
        {Cp932Of("６７８９０"), "67890"},
        {Cp932Of("１‐２　３"), "1-2 3"},
        {Cp932Of("Ａｂ・ｶﾀｶﾅ漢字"), Cp932Of("Ａｂ・ｶﾀｶﾅ漢字")},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToHalfWidth(c.input), c.expected) << c.input;
    }
}

// The table as replacements one after the other, each over the result of the one before.
Cp932String HalfWidthStepByStep(Cp932View cp932) {
    const std::pair<Cp932View, Cp932View> table[] = {
        {"\x81\x40", " "}, {"\x81\x7C", "-"}, {"\x81\x5D", "-"}, {"?", "-"},
        {"\x81\x69", "("}, {"\x81\x6A", ")"}, {"\x82\x50", "1"}, {"\x82\x51", "2"},
        {"\x82\x52", "3"}, {"\x82\x53", "4"}, {"\x82\x54", "5"}, {"\x82\x55", "6"},
        {"\x82\x56", "7"}, {"\x82\x57", "8"}, {"\x82\x58", "9"}, {"\x82\x4F", "0"},
    };
    Cp932String text(cp932);
    for (const auto& [from, to] : table) text = ReplaceAllCp932(text, from, to);
    return text;
}

// ToHalfWidth is one pass over the characters; the chain could differ where a replacement moves a
// character boundary or makes a new match. Every string of up to four bytes from lead bytes, the
// table's second bytes and their neighbours, full-width lower case (folded by the matching) and
// "?" must agree.
TEST(ToHalfWidth, OnePassGivesWhatTheReplacementsOneAfterTheOtherGave) {
    const Cp932View bytes = "?a\x81\x82\x83\x40\x4F\x50\x58\x59\x5D\x69\x6A\x7C\x9A";
    std::vector<Cp932String> inputs{""};
    for (std::size_t from = 0; inputs[from].size() < 4; ++from) {
        for (const char b : bytes) inputs.push_back(inputs[from] + b);
    }
    for (const Cp932String& input : inputs) {
        ASSERT_EQ(ToHalfWidth(input), HalfWidthStepByStep(input)) << input;
    }
}

}  // namespace
}  // namespace velmora
