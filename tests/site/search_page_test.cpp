/*
 * Checks the helpers behind the site's name search: form encoding, the search post's body, the
 * form token taken from the top page, and the scan of result pages for a corporate number. Each
 * test is a table of named cases run in a loop, with the case name streamed into any failure.
 * ResultRow and Page build pages as vectors of lines in the site's result layout, so the scanners'
 * line offsets can be tried row by row. A default stop token is passed wherever stopping is not
 * what is being tested.
 */
#include "site/search_page.h"
#include "support/search_scan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/form_body.h"
#include "support/test_files.h"

namespace velmora::site {
namespace {

using test::Cp932Of;
using test::Sjis;
using Lines = std::vector<std::string>;

// The input is the text's code page 932 form, yet 株 comes out as three escaped bytes, so encoding
// works on UTF-8 bytes. Letters, digits and the listed marks pass through, a space becomes '+',
// and '~', '/', '+', '=' and '%' are escaped like any other byte.
TEST(FormEncode, KeepsTheSafeSetAndEncodesEveryOtherUtf8Byte) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"A&B", "A%26B"},         {"a b", "a+b"},
        {"x~y", "x%7Ey"},         {"!$'()*-.@_", "!$'()*-.@_"},
        {"株", "%E6%A0%AA"},      {"Az09", "Az09"},
        {"/+=%", "%2F%2B%3D%25"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormEncode(Cp932Of(c.name)), c.expected) << c.name;
}

// The body is the token field, the token, the fixed options, the encoded name, each code only when
// it is non-empty, and the closing field last. The two codes are dropped independently of each
// other.
TEST(SearchBody, HoldsItsSegmentsInOrderAndLeavesOutCodesNotFound) {
    const std::string head = test::kSearchTokenField;
    const struct {
        const char* name;
        std::string token;
        std::string searchName;
        std::string areaCode;
        std::string cityCode;
        std::string body;
    } cases[] = {
        {"both_codes", "TOKEN", Sjis("株式会社A"), "13", "101",
         head + "TOKEN" + test::kSearchOptions +
             "&houzinNmTxtf=%E6%A0%AA%E5%BC%8F%E4%BC%9A%E7%A4%BEA&prefectureLst=13&cityLst=101"
             "&houzinNoShTyoumeSts=0"},
        {"no_area_code", "T", "a", "", "101",
         head + "T" + test::kSearchOptions + "&houzinNmTxtf=a&cityLst=101&houzinNoShTyoumeSts=0"},
        {"no_city_code", "T", "a", "13", "",
         head + "T" + test::kSearchOptions +
             "&houzinNmTxtf=a&prefectureLst=13&houzinNoShTyoumeSts=0"},
        {"no_codes", "T", "A&B c", "", "",
         head + "T" + test::kSearchOptions + "&houzinNmTxtf=A%26B+c&houzinNoShTyoumeSts=0"},
        {"token_sent_as_read", "a+b=c%2", "a", "", "",
         head + "a+b=c%2" + test::kSearchOptions + "&houzinNmTxtf=a&houzinNoShTyoumeSts=0"},
    };
    for (const auto& c : cases) {
        // The token goes in as read (a+b=c%2 stays unescaped), while the name goes through form
        // encoding, so A&B c becomes A%26B+c.
        EXPECT_EQ(BuildSearchBody(c.token, AsCp932(c.searchName), AsCp932(c.areaCode),
                                  AsCp932(c.cityCode)),
                  c.body)
            << c.name;
    }
}

// Only a line holding <form and houjin_bangou qualifies, and the first such line decides even when
// it has no value. The token is the text after value= up to the next '/', cleaned of quotes and of
// a further VALUE=. For example, value="ab"c/de" gives abc and value=VALUE=tok/ gives tok. Without
// a slash the token is empty.
TEST(FormToken, FirstQualifyingFormLineDecides) {
    const struct {
        const char* name;
        Lines page;
        std::string token;
    } cases[] = {
        {"plain",
         {"<html>", R"(  <form id="f"><input name="houjin_bangou.token" value="abc123" /></form>)"},
         "abc123"},
        {"cut_at_first_slash_quotes_dropped",
         {R"(<form><input name="houjin_bangou.t" value="ab"c/de" /></form>)"},
         "abc"},
        {"no_value_on_first_qualifying_line",
         {R"(<form name="houjin_bangou"></form>)", R"(<form houjin_bangou value="later" />)"},
         ""},
        {"no_slash_after_value", {R"(<form houjin_bangou value="abc">)"}, ""},
        {"needs_form_head", {R"(<input houjin_bangou value="x" />)"}, ""},
        {"needs_the_word", {R"(<form value="x" />)"}, ""},
        {"value_upper_case_removed", {R"(<form houjin_bangou value=VALUE=tok/)"}, "tok"},
        {"empty_page", {}, ""},
    };
    // An empty page gives an empty token, not an error.
    for (const auto& c : cases) EXPECT_EQ(ScanFormToken(c.page, {}), c.token) << c.name;
}

// A result row in the site's layout: header, number, 5 lines, name (+2 with furigana), address.
Lines ResultRow(const std::string& number, const std::string& name, const std::string& address,
                bool furigana) {
    // Offsets from the header: the number is at +1 and the name at +7, or at +9 when the furigana
    // span and <br> come first. The address is at +12, or at +14 with furigana.
    Lines lines{
        R"(<th scope="row">)", "<td>" + number + "</td>", "<td>", "</td>", "<td>", "</td>", "<td>"};
    if (furigana) lines.insert(lines.end(), {R"(<span class="furigana">カブシキ</span>)", "<br>"});
    lines.insert(lines.end(), {"<span>" + name + "</span>", "</td>", "<td>", "</td>", "<td>",
                               "<span>" + address + "</span>", "</td>", "<td>", "</td>"});
    return lines;
}

// The header line lacks scope="row", so the scanners never take it for a result row. An empty tail
// lets the last row end the page.
Lines Page(std::initializer_list<Lines> rows, const Lines& tail = {"</table>", "</body>"}) {
    Lines page{"<html>", "<table>", "<th>number</th>"};
    for (const auto& row : rows) page.insert(page.end(), row.begin(), row.end());
    page.insert(page.end(), tail.begin(), tail.end());
    return page;
}

// A matching row whose header has only 13 lines after it: the page ends right after its address.
Lines ShortRowAtEnd() {
    // Cutting the row to 14 lines keeps the address at +12 and one line after it. The name and
    // address are present, yet the row still falls short of the lines the scanner needs.
    Lines row = ResultRow("4", "株式会社テスト", "東京都港区1", false);
    row.resize(14);
    return Page({row}, {});
}

// A row counts when its name equals the search name, with only Latin letter case ignored, and its
// address holds the area text; an empty area takes the first name match. A furigana div block has
// its name at +2 and its address at +7. It takes the number of the last row header before it, or
// an empty number when no header came first, which differs from nullopt (no match).
TEST(SearchResults, FirstRowWithTheNameAndPrefectureWins) {
    const std::string tokyo = Sjis("東京都");
    const struct {
        const char* name;
        Lines page;
        std::string searchName;
        std::string area;
        std::optional<std::string> number;
    } cases[] = {
        {"layout_one",
         Page({ResultRow("1111111111111", "株式会社テスト", "東京都千代田区1", false)}),
         Sjis("株式会社テスト"), tokyo, "1111111111111"},
        {"layout_two", Page({ResultRow("2222222222222", "株式会社テスト", "東京都港区1", true)}),
         Sjis("株式会社テスト"), tokyo, "2222222222222"},
        {"same_name_other_prefecture_first",
         Page({ResultRow("1", "株式会社テスト", "大阪府大阪市北区1", false),
               ResultRow("2", "株式会社テスト", "東京都港区1", true)}),
         Sjis("株式会社テスト"), tokyo, "2"},
        {"no_area_first_name_wins",
         Page({ResultRow("1", "株式会社テスト", "大阪府大阪市北区1", false),
               ResultRow("2", "株式会社テスト", "東京都港区1", false)}),
         Sjis("株式会社テスト"), "", "1"},
        {"latin_case_ignored", Page({ResultRow("3", "ABC株式会社", "東京都港区", false)}),
         Sjis("abc株式会社"), tokyo, "3"},
        {"width_not_ignored", Page({ResultRow("3", "ＡＢＣ株式会社", "東京都港区", false)}),
         Sjis("ABC株式会社"), tokyo, std::nullopt},
        {"kana_not_folded", Page({ResultRow("3", "かぶ株式会社", "東京都港区", false)}),
         Sjis("カブ株式会社"), tokyo, std::nullopt},
        {"too_few_lines_after_header", ShortRowAtEnd(), Sjis("株式会社テスト"), tokyo,
         std::nullopt},
        {"name_block_uses_last_row_number",
         Page({ResultRow("5", "他社", "東京都港区1", false),
               {R"(<div class="furigana">)", "<p>", "<span>株式会社テスト</span>", "</p>", "<p>",
                "</p>", "<p>", "<span>東京都品川区1</span>", "</div>"}}),
         Sjis("株式会社テスト"), tokyo, "5"},
        {"name_block_before_any_row",
         Page({{R"(<div class="furigana">)", "x", "<span>株式会社テスト</span>", "x", "x", "x", "x",
                "<span>東京都品川区1</span>"}}),
         Sjis("株式会社テスト"), tokyo, ""},
        {"header_without_row_marker_ignored",
         Page({{R"(<th class="col">)", "<td>9</td>", "", "", "", "", "", "株式会社テスト", "", "",
                "", "", "東京都", "", "", ""}}),
         Sjis("株式会社テスト"), tokyo, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScanSearchResults(c.page, c.searchName, c.area, {}), c.number) << c.name;
    }
}

// A stop requested up front yields no number even though a matching row follows the first line.
TEST(SearchResults, StopRequestEndsTheScanAfterTheFirstLine) {
    const Lines page = ResultRow("1", "株式会社テスト", "東京都港区1", false);
    Lines later{"<p>first</p>"};
    later.insert(later.end(), page.begin(), page.end());
    later.push_back("end");
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(ScanSearchResults(later, Sjis("株式会社テスト"), "", stop.get_token()), std::nullopt);
}

// Each row and each name block is visited with number, name and address in code page 932, with
// &amp; decoded. Visiting ends as soon as the visitor returns false.
TEST(SearchResults, VisitorSeesEveryRowInPageOrderUntilItReturnsFalse) {
    const Lines nameBlock{R"(<div class="furigana">)",
                          "<p>",
                          "<span>旧テスト株式会社</span>",
                          "</p>",
                          "<p>",
                          "</p>",
                          "<p>",
                          "<span>東京都港区3</span>",
                          "</div>"};
    const Lines page =
        Page({ResultRow("1111111111111", "株式会社テスト", "東京都千代田区1", false),
              ResultRow("2222222222222", "テスト合同会社", "大阪府大阪市北区2", true), nameBlock,
              ResultRow("3333333333333", "A&amp;B商会", "北海道札幌市中央区4", false)});
    // The name block belongs to the row before it; every text as the page shows it, code page 932.
    const std::vector<Lines> all{
        {"1111111111111", Sjis("株式会社テスト"), Sjis("東京都千代田区1")},
        {"2222222222222", Sjis("テスト合同会社"), Sjis("大阪府大阪市北区2")},
        {"2222222222222", Sjis("旧テスト株式会社"), Sjis("東京都港区3")},
        {"3333333333333", Sjis("A&B商会"), Sjis("北海道札幌市中央区4")},
    };
    // stopAfter runs up to all.size() + 1, so in the last round the visitor never returns false
    // and must see all four rows. With stopAfter 2, visit 1 returns true and visit 2 returns
    // false, so two rows are expected.
    for (std::size_t stopAfter = 1; stopAfter <= all.size() + 1; ++stopAfter) {
        std::vector<Lines> visited;
        VisitSearchResults(
            page,
            [&](const Cp932String& number, const Cp932String& name, const Cp932String& address) {
                visited.push_back({std::string(BytesOf(number)), std::string(BytesOf(name)),
                                   std::string(BytesOf(address))});
                return visited.size() < stopAfter;
            },
            {});
        const std::vector<Lines> expected(
            all.begin(),
            all.begin() + static_cast<std::ptrdiff_t>(std::min(stopAfter, all.size())));
        EXPECT_EQ(visited, expected) << "visitor returns false on visit " << stopAfter;
    }
}

}  // namespace
}  // namespace velmora::site
