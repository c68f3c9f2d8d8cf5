/*
 * Checks the fixed register-detail texts: the names looked up by kind and close-cause codes, and
 * the notes built for the report.
 */
#include "texts/register_details_texts.h"

#include <gtest/gtest.h>

namespace velmora::messages {
namespace {

// Lookup is by exact code. An empty code, a neighbouring code such as 300, an extra digit or a
// missing digit each give an empty name rather than a near match.
TEST(RegisterDetailsTexts, KindsAndCloseCausesAreNamedByTheirCodes) {
    const struct {
        std::string_view code;
        std::string_view name;
    } kinds[] = {
        {"101", "国の機関"},
        {"201", "地方公共団体"},
        {"301", "株式会社"},
        {"302", "有限会社"},
        {"303", "合名会社"},
        {"304", "合資会社"},
        {"305", "合同会社"},
        {"399", "その他の設立登記法人"},
        {"401", "外国会社等"},
        {"499", "その他"},
        {"", ""},
        {"300", ""},
        {"3011", ""},
        {"30", ""},
    };
    for (const auto& k : kinds) EXPECT_EQ(CorporationKindName(k.code), k.name) << k.code;

    const struct {
        std::string_view code;
        std::string_view name;
    } causes[] = {
        {"01", "清算の結了等"},
        {"11", "合併による解散等"},
        {"21", "登記官による閉鎖"},
        {"31", "その他の清算の結了等"},
        {"", ""},
        {"1", ""},
        {"99", ""},
    };
    for (const auto& c : causes) EXPECT_EQ(CloseCauseName(c.code), c.name) << c.code;
}

// Each note leaves out its trailing separator and second part when that part is empty. The invoice
// note names individuals, corporations or both, joined by a middle dot, following its two flags in
// that order.
TEST(RegisterDetailsTexts, ReportNotesLeaveOutWhatTheRegisterDoesNotHold) {
    EXPECT_EQ(ClosedNote("2024-03-31", "合併による解散等"), "閉鎖: 2024-03-31 合併による解散等");
    EXPECT_EQ(ClosedNote("2024-03-31", ""), "閉鎖: 2024-03-31");
    EXPECT_EQ(SuccessorNote("1234567890123", "株式会社〇〇"), "承継先: 1234567890123 株式会社〇〇");
    EXPECT_EQ(SuccessorNote("1234567890123", ""), "承継先: 1234567890123");
    EXPECT_EQ(NameDifferenceNote("株式会社〇〇"), "名称相違: 登録名称 株式会社〇〇");
    EXPECT_EQ(UnconfirmedInvoiceNote(true, false), "インボイス未確認: 個人の全件データ未取込");
    EXPECT_EQ(UnconfirmedInvoiceNote(false, true), "インボイス未確認: 法人の全件データ未取込");
    EXPECT_EQ(UnconfirmedInvoiceNote(true, true), "インボイス未確認: 個人・法人の全件データ未取込");
}

}  // namespace
}  // namespace velmora::messages
