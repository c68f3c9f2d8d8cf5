/*
 * Tests ExpandLegalForm, which writes bracketed full-width legal-form abbreviations out in full
 * where they stand and removes half- and full-width spaces.
 */
#include "matching/legal_form.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace velmora {
namespace {

using test::Cp932Of;
using test::Sjis;

// Only the bracketed forms are expanded. The enclosed single character and a bracketed word it
// does not know, such as （有限）, stay as written, and a name made only of spaces becomes empty.
TEST(ExpandLegalForm, WritesAbbreviationsOutWhereTheyStandAndDropsSpaces) {
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"（株）山田商事", "株式会社山田商事"},
        {"山田商事（株）", "山田商事株式会社"},
        {"山田 商事　（有）", "山田商事有限会社"},
        {"（同）テスト", "合同会社テスト"},
        {"（合）テスト", "合同会社テスト"},
        {"（医）健康会", "医療法人健康会"},
        {"（学）学園", "学校法人学園"},
        {"（独）機構", "独立行政法人機構"},
        {"（弁）事務所", "弁護士法人事務所"},
        {"（名）商店", "合名会社商店"},
        {"（一財）財団", "一般財団法人財団"},
        {"（一社）協会", "一般社団法人協会"},
        {"（特非）支援会", "特定非営利活動法人支援会"},
        {"株式会社 山田", "株式会社山田"},
        {"㈱山田", "㈱山田"},
        {"（有限）山田", "（有限）山田"},
        {"（株）（株）", "株式会社株式会社"},
        {" 　 ", ""},
        {"ABC Holdings", "ABCHoldings"},
    };
    for (const auto& c : cases) {
        // Both sides go through Cp932Of, so the comparison is made on code page 932 bytes, not
        // UTF-8.
        EXPECT_EQ(ExpandLegalForm(Cp932Of(c.input)), Cp932Of(c.expected)) << c.input;
    }
}

}  // namespace
}  // namespace velmora
