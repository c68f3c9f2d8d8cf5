/*
 * Runs ScanDetailPage over table-driven page lines and checks what it writes into a RowRecord
 * whose name and address start as fixed list values. The cases cover how a labelled value is
 * gathered from the lines after its label, joined, converted to Cp932 and stored. They also cover
 * when the scan stops, and what is left untouched. A separate test covers an already-requested
 * stop.
 */
#include "site/detail_page.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace velmora::site {
namespace {

using test::Cp932Of;
using Lines = std::vector<std::string>;

// The two label lines the scan matches, written exactly as the page has them. The last table case
// shows that an extra trailing character, or a shorter wording, is not matched.
const char* kName = "<dt>商号又は名称</dt>";
const char* kAddress = "<dt class=\"label\">本店又は主たる事務所の所在地</dt>";

// One scan input. Only companyName and address of expected are compared, and name becomes the test
// suffix through the lambda at the end of the instantiation.
struct DetailCase {
    const char* name;
    Lines page;
    RowRecord expected;  // starting from {"1", "list name", "list address", ""}
};

class ScanDetailPageTest : public ::testing::TestWithParam<DetailCase> {};

TEST_P(ScanDetailPageTest, Scans) {
    // Every case starts from the same list values, so a field still equal to them shows the scan
    // never wrote it. sourceUrl must stay empty in all cases.
    RowRecord row{"1", "list name", "list address", ""};
    // The empty braces give a stop token with no stop source, so these scans are never stopped.
    ScanDetailPage(GetParam().page, row, {});
    EXPECT_EQ(row.companyName, GetParam().expected.companyName);
    EXPECT_EQ(row.address, GetParam().expected.address);
    EXPECT_EQ(row.sourceUrl, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanDetailPageTest,
    ::testing::Values(
        DetailCase{"opening_line_skipped_closing_line_ends",
                   {"<dl>", kName, "<dd>", "株式会社テスト", "</dd>", kAddress, "<dd>",
                    "東京都千代田区", "</dd>", "</dl>"},
                   {"1", Cp932Of("株式会社テスト"), Cp932Of("東京都千代田区"), ""}},
        DetailCase{
            "pieces_joined_with_one_space",
            {kAddress, "<dd>", "  東京都 ", "<span>千代田区</span>", "霞が関3-1-1", "</dd>", "end"},
            {"1", "list name", Cp932Of("東京都 千代田区 霞が関3-1-1"), ""}},
        DetailCase{"address_label_ends_the_scan",
                   {kAddress, "<dd>大阪府大阪市北区</dd>", "</dl>", kName, "<dd>後の名前</dd>",
                    "</dl>", "end"},
                   {"1", "list name", Cp932Of("大阪府大阪市北区"), ""}},
        DetailCase{"empty_name_value_empties_the_name",
                   {kName, "<dd>", "</dd>", "end"},
                   {"1", "", "list address", ""}},
        DetailCase{"next_label_ends_a_value",
                   {kName, "<dd>名前</dd>", kAddress, "<dd>住所</dd>", "</dl>", "end"},
                   {"1", Cp932Of("名前"), Cp932Of("住所"), ""}},
        DetailCase{"label_written_otherwise_is_not_recognised",
                   {"<dt>商号又は名称　</dt>", "<dd>x</dd>", "</dl>", "<dt>所在地</dt>",
                    "<dd>y</dd>", "</dl>", "end"},
                   {"1", "list name", "list address", ""}},
        DetailCase{"last_line_never_read", {kName, "<dd>", "名前"}, {"1", "", "list address", ""}},
        DetailCase{"at_most_nine_lines",
                   {kName, "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "</dd>", "end"},
                   {"1", "1 2 3 4 5 6 7 8 9", "list address", ""}},
        DetailCase{"no_labels_keeps_list_values",
                   {"<html>", "<body>見つかりません</body>", "</html>"},
                   {"1", "list name", "list address", ""}},
        DetailCase{"indented_and_crlf_free_lines",
                   {"    <dt>商号又は名称</dt>", "    <dd>ＡＢＣ株式会社</dd>", "    </dl>", "x"},
                   {"1", Cp932Of("ＡＢＣ株式会社"), "list address", ""}}),
    [](const auto& info) { return info.param.name; });

// With a stop already requested, the first line is still examined. An intro line first leaves the
// name alone, while the name label first starts a value that collects nothing and so empties the
// name.
TEST(ScanDetailPage, StopRequestEndsTheScanAfterTheFirstLine) {
    const Lines page{"<p>intro</p>", kName, "<dd>名前</dd>", "</dd>", "end"};
    RowRecord row{"1", "list name", "", ""};
    std::stop_source stop;
    stop.request_stop();
    ScanDetailPage(page, row, stop.get_token());
    EXPECT_EQ(row.companyName, "list name");

    const Lines labelFirst{kName, "<dd>名前</dd>", "</dd>", "end"};
    ScanDetailPage(labelFirst, row, stop.get_token());
    EXPECT_EQ(row.companyName, "");  // a stopped value collects nothing
}

}  // namespace
}  // namespace velmora::site
