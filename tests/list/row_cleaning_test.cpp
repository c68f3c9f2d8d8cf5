#include "list/row_cleaning.h"

#include <gtest/gtest.h>

#include "support/test_files.h"
#include "text/cp932_text.h"
#include "text/half_width.h"

namespace velmora {
namespace {

using test::Cp932Of;

struct CleaningCase {
    Cp932String input;
    Cp932String expected;
};

TEST(RowCleaning, CompanyName) {
    const CleaningCase cases[] = {
        {"ABC(" + Cp932Of("株") + ")", Cp932Of("ABC（株）")},
        {"A+B*C?", "ABC"},
        {"  \"Quoted\" Name\t", "Quoted Name"},
        {Cp932Of("　山田商事　"), Cp932Of("　山田商事　")},
        {"", ""},
        {"ABC\r\nDEF", "ABC DEF"},  // a line break inside a quoted field (Alt+Enter)
        {"A\rB\nC\n\rD", "A B C  D"},
        {"\r\nName\r\n", "Name"},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanCompanyName(c.input), c.expected) << c.input;
}

TEST(RowCleaning, Address) {
    const CleaningCase cases[] = {
        {"1-2(3)", "1-2-3-"},
        {Cp932Of("東京都千代田区（1）"), Cp932Of("東京都千代田区（1）")},
        {" \"a?b*c+d\" ", "abcd"},
        {Cp932Of("東京都\r\n千代田区\r") + "1", Cp932Of("東京都 千代田区 1")},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanAddress(c.input), c.expected) << c.input;
}

TEST(RowCleaning, CorporateNumber) {
    const CleaningCase cases[] = {
        {Cp932Of("１２３４５６７８９０１２３"), "1234567890123"},
        {" 1234567890123 ", "1234567890123"},
        {Cp932Of("（１）"),
         Cp932Of("（1）")},  // made half-width, then full-width again as in a name
        {"12?3", "12-3"},    // "?" turns into "-" before the cleaning would drop it
        {Cp932Of("　１"), "1"},
        {"123\r\n456", "123 456"},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanCorporateNumber(c.input), c.expected) << c.input;
}

TEST(RowCleaning, AppendingFormsReplaceWhatTheBufferHeld) {
    Cp932String cleaned = "a value left over from the row before, long enough for the heap";
    CleanCompanyName("\"A(1)\"", cleaned);
    EXPECT_EQ(cleaned, Cp932Of("A（1）"));
    CleanAddress(" x ", cleaned);
    EXPECT_EQ(cleaned, "x");
    CleanCorporateNumber("", cleaned);
    EXPECT_EQ(cleaned, "");
}

// The cleaning as a chain of replacements, each over the result of the one before.
Cp932String CleanedStepByStep(Cp932View field, Cp932View open, Cp932View close) {
    Cp932String text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const bool crLf = field[i] == '\r' && i + 1 < field.size() && field[i + 1] == '\n';
        text.push_back(field[i] == '\r' || field[i] == '\n' ? ' ' : field[i]);
        if (crLf) ++i;
    }
    for (const Cp932View mark : {"\"", "?", "*", "+"}) text = ReplaceAllCp932(text, mark, "");
    text = ReplaceAllCp932(text, "(", open);
    text = ReplaceAllCp932(text, ")", close);
    return Cp932String(TrimBlanks(text));
}

// The cleaning is one pass; the chain could differ where a replacement moves a character boundary
// or makes a new match. Every string of up to four bytes from the bytes that play a part (lead and
// trail bytes, the bytes the rules change, blanks, full-width brackets and digits) must agree.
TEST(RowCleaning, OnePassGivesWhatTheReplacementsOneAfterTheOtherGave) {
    const Cp932View bytes("\r\n\"?*+() a\x81\x82\x40\x69\x6A\x50\x4F\x9A\x00", 20);
    std::vector<Cp932String> inputs{""};
    for (std::size_t from = 0; inputs[from].size() < 4; ++from) {
        for (const char b : bytes) inputs.push_back(inputs[from] + b);
    }
    const Cp932String open = Cp932Of("（");
    const Cp932String close = Cp932Of("）");
    for (const Cp932String& input : inputs) {
        ASSERT_EQ(CleanCompanyName(input), CleanedStepByStep(input, open, close)) << input;
        ASSERT_EQ(CleanAddress(input), CleanedStepByStep(input, "-", "-")) << input;
        ASSERT_EQ(CleanCorporateNumber(input), CleanedStepByStep(ToHalfWidth(input), open, close))
            << input;
    }
}

}  // namespace
}  // namespace velmora
