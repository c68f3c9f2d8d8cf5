/*
 * Checks the three row cleaners against tables of raw field and cleaned result. The fields are
 * Shift-JIS bytes built with Sjis.
 */
#include "text/row_cleaning.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace velmora {
namespace {

using test::Sjis;

struct CleaningCase {
    std::string input;
    std::string expected;
};

// Half-width brackets turn full-width, "?", "*" and "+" go, quotes and outer half-width blanks go,
// full-width blanks stay. Each CR or LF becomes a space, or is trimmed at the ends, so LF then CR
// gives two spaces.
TEST(RowCleaning, CompanyName) {
    const CleaningCase cases[] = {
        {"ABC(" + Sjis("株") + ")", Sjis("ABC（株）")},
        {"A+B*C?", "ABC"},
        {"  \"Quoted\" Name\t", "Quoted Name"},
        {Sjis("　山田商事　"), Sjis("　山田商事　")},
        {"", ""},
        {"ABC\r\nDEF", "ABC DEF"},  // a line break inside a quoted field (Alt+Enter)
        {"A\rB\nC\n\rD", "A B C  D"},
        {"\r\nName\r\n", "Name"},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanCompanyName(c.input), c.expected) << c.input;
}

// Half-width brackets become dashes, so "1-2(3)" gives "1-2-3-", while full-width brackets stay.
TEST(RowCleaning, Address) {
    const CleaningCase cases[] = {
        {"1-2(3)", "1-2-3-"},
        {Sjis("東京都千代田区（1）"), Sjis("東京都千代田区（1）")},
        {" \"a?b*c+d\" ", "abcd"},
        {Sjis("東京都\r\n千代田区\r") + "1", Sjis("東京都 千代田区 1")},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanAddress(c.input), c.expected) << c.input;
}

// A full-width blank is first made half-width, then trimmed like any outer blank.
TEST(RowCleaning, CorporateNumber) {
    const CleaningCase cases[] = {
        {Sjis("１２３４５６７８９０１２３"), "1234567890123"},
        {" 1234567890123 ", "1234567890123"},
        {Sjis("（１）"), Sjis("（1）")},  // made half-width, then full-width again as in a name
        {"12?3", "12-3"},                 // "?" turns into "-" before the cleaning would drop it
        {Sjis("　１"), "1"},
        {"123\r\n456", "123 456"},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanCorporateNumber(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace velmora
