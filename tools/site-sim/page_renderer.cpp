/*
 * Builds the HTML of the simulated site's pages: the search form, the result list, the corporation
 * detail, and the not-found and message pages. Each Render function creates a Page, adds the
 * shared head through AddHead, adds its own lines, and ends with FinishWithFooter, which joins the
 * lines using the shape's line ending. A page is kept as one entry per line because the client
 * reads result rows by line offsets. The PageShape picks damage and variants (broken UTF-8,
 * control characters, runs of '&', missing markers or token, another row layout) and a minimum
 * size, reached with padding at the points AddHead and FinishWithFooter mark.
 */
#include "site-sim/page_renderer.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velmora::site_sim {

namespace {

// A three-byte sequence cut short, then a byte that never occurs in UTF-8.
constexpr std::string_view kBrokenBytes = "\xE3\x81\xFF";

// Raw TAB and 0x01 inside a value, then CR LF as references: raw, they would split the line.
constexpr std::string_view kControlsInside = "\t\x01&#13;&#10;";
// Ends a damaged value with a tab written as a character reference, after kControlsInside has put
// raw controls in its middle.
constexpr std::string_view kControlAtEnd = "&#9;";

// Index i holds the prefecture whose code is i + 1, so the top page's options run from 01 to 47 in
// this order.
constexpr std::array<std::string_view, 47> kPrefectureNames = {
    "北海道", "青森県", "岩手県", "宮城県", "秋田県", "山形県",   "福島県", "茨城県",
    "栃木県", "群馬県", "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県",
    "石川県", "福井県", "山梨県", "長野県", "岐阜県", "静岡県",   "愛知県", "三重県",
    "滋賀県", "京都府", "大阪府", "兵庫県", "奈良県", "和歌山県", "鳥取県", "島根県",
    "岡山県", "広島県", "山口県", "徳島県", "香川県", "愛媛県",   "高知県", "福岡県",
    "佐賀県", "長崎県", "熊本県", "大分県", "宮崎県", "鹿児島県", "沖縄県"};

/** A character boundary near the middle, so that what is put there sits inside the text. */
std::size_t MiddleBoundary(std::string_view text) {
    std::size_t middle = text.size() / 2;
    while (middle > 0 && (static_cast<unsigned char>(text[middle]) & 0xC0) == 0x80) --middle;
    return middle;
}

// Meant for 0 to 99 only: 7 gives "07" and 47 gives "47".
std::string TwoDigits(std::size_t number) {
    return std::string(1, static_cast<char>('0' + number / 10)) +
           static_cast<char>('0' + number % 10);
}

/** Lines of one page, joined at the end with the shape's line ending and padding. */
class Page {
  public:
    explicit Page(const PageShape& shape) : shape_(shape) {}

    void Add(std::string line) { lines_.push_back(std::move(line)); }
    // Records the index of the next line to be added. Finish writes this point's share of padding
    // before that line, or at the very end when no line follows.
    void AddPaddingPoint() { paddingPoints_.push_back(lines_.size()); }

    /** Corpus or request text as it appears inside a cell, damaged when the shape asks for it. */
    std::string Cell(std::string_view text) const {
        // The broken bytes go into the escaped text, so with badUtf8 every cell carries them once,
        // whatever its length, and an empty text becomes just those bytes.
        std::string escaped = EscapeHtml(text);
        if (shape_.badUtf8) escaped.insert(MiddleBoundary(escaped), kBrokenBytes);
        return escaped;
    }

    /** A name or address value: a cell with the control characters the shape asks for. */
    std::string ValueCell(std::string_view text) const {
        // Without controlChars this is a plain cell. With both controlChars and badUtf8, each half
        // is its own cell and gets its own broken bytes.
        if (!shape_.controlChars) return Cell(text);
        // Split before escaping, so the controls never land inside a reference such as "&amp;".
        const std::size_t middle = MiddleBoundary(text);
        return Cell(text.substr(0, middle)) + std::string(kControlsInside) +
               Cell(text.substr(middle)) + std::string(kControlAtEnd);
    }

    /** A name value: a value cell followed, on the same line, by the flood the shape asks for. */
    std::string NameCell(std::string_view text) const {
        std::string cell = ValueCell(text);
        // Appends ampFlood raw '&' bytes, unescaped, after the cell; a count of zero adds none.
        cell.append(shape_.ampFlood, '&');
        return cell;
    }

    const PageShape& Shape() const { return shape_; }

    std::string Finish() const {
        const std::string_view eol = shape_.lineEnding == LineEnding::crlf ? "\r\n" : "\n";
        std::size_t size = 0;
        for (const std::string& line : lines_) size += line.size() + eol.size();
        // Padding only brings the page up to the larger of the huge size (when huge is set) and
        // padBytes; a page already that big gets none.
        const std::size_t least = std::max(shape_.huge ? kHugePageBytes : 0, shape_.padBytes);
        const std::size_t padding = size < least ? least - size : 0;
        // A count of 1 with no points keeps the division defined; with no points, the loop below
        // writes no padding at all.
        const std::size_t pointCount = paddingPoints_.empty() ? 1 : paddingPoints_.size();

        std::string page;
        page.reserve(size + padding + 256);
        std::size_t point = 0;
        std::size_t padLine = 0;
        // Runs to lines_.size() inclusive, so a point recorded after the last line is still
        // served.
        for (std::size_t i = 0; i <= lines_.size(); ++i) {
            while (point < paddingPoints_.size() && paddingPoints_[point] == i) {
                // Each point gets an equal share and the first also gets the remainder: 1001 bytes
                // over 2 points gives 501, then 500.
                const std::size_t share =
                    padding / pointCount + (point == 0 ? padding % pointCount : 0);
                const std::size_t target = page.size() + share;
                // Whole notice lines are added until the share is reached, so each share can
                // overshoot by less than one notice line and the page ends a little above `least`.
                while (page.size() < target) {
                    page +=
                        "<p "
                        "class=\"notice\">法人番号の指定を受けた者の基本3情報を公表しています。（";
                    // The running number keeps the padding lines distinct from each other.
                    page += std::to_string(++padLine);
                    page += "）</p>";
                    page += eol;
                }
                ++point;
            }
            if (i < lines_.size()) {
                page += lines_[i];
                page += eol;
            }
        }
        return page;
    }

  private:
    PageShape shape_;
    std::vector<std::string> lines_;
    std::vector<std::size_t> paddingPoints_;
};

// The title is inserted as given, so callers pass fixed text or text already escaped, as
// RenderMessagePage does.
void AddHead(Page& page, std::string_view title) {
    page.Add("<!DOCTYPE html>");
    page.Add("<html lang=\"ja\">");
    page.Add("<head>");
    page.Add("<meta charset=\"UTF-8\">");
    page.Add("<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">");
    page.Add("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">");
    page.Add(
        "<meta name=\"description\" "
        "content=\"法人番号の指定を受けた者の商号又は名称、本店又は主たる"
        "事務所の所在地及び法人番号を公表しています。\">");
    page.Add("<title>" + std::string(title) + "｜法人番号公表サイト</title>");
    page.Add("<link rel=\"stylesheet\" href=\"/css/common.css\">");
    page.Add("<link rel=\"stylesheet\" href=\"/css/print.css\" media=\"print\">");
    page.Add("<script src=\"/js/jquery-3.6.0.min.js\"></script>");
    page.Add("<script>");
    page.Add("  var contextPath = \"\";");
    page.Add(
        "  function fnSubmit(formId) { document.getElementById(formId).submit(); return false; }");
    page.Add("</script>");
    page.Add("<style>");
    page.Add(
        "  .visuallyHidden { position: absolute; width: 1px; height: 1px; overflow: hidden; }");
    page.Add("  th.number { width: 9em; }");
    page.Add("</style>");
    page.Add("</head>");
    page.Add("<body>");
    page.Add("<!-- local stand-in for the corporate number site, for tests and offline demos -->");
    // With badUtf8, even the head carries invalid bytes, outside any cell.
    if (page.Shape().badUtf8) {
        page.Add("<!-- build " + std::string(kBrokenBytes) + "\x80 -->");
    }
    page.Add("<div id=\"wrapper\">");
    page.Add("<a class=\"skipLink\" href=\"#contents\">本文へ移動</a>");
    page.Add("<div id=\"header\">");
    page.Add(
        "<p class=\"siteLogo\"><a href=\"/\"><img src=\"/img/logo.png\" "
        "alt=\"国税庁法人番号公表サイト\" width=\"320\" height=\"48\"></a></p>");
    page.Add("<ul class=\"langNav\">");
    page.Add("<li><a href=\"/\">日本語</a></li>");
    page.Add("<li><a href=\"/en/\">English</a></li>");
    page.Add("</ul>");
    // A second form whose line starts like the search form's, as on the real pages.
    page.Add(
        "<form class=\"siteSearch\" action=\"/sitesearch/\" method=\"get\"><input type=\"text\" "
        "name=\"q\" value=\"\" title=\"サイト内検索\"><input type=\"submit\" "
        "value=\"検索\"></form>");
    page.Add("</div>");
    page.Add("<ul id=\"globalNav\">");
    page.Add("\t<li><a href=\"/\">ホーム</a></li>");
    page.Add("\t<li><a href=\"/setsumei/\">法人番号とは</a></li>");
    page.Add("\t<li><a href=\"/download/\">基本3情報ダウンロード</a></li>");
    page.Add("\t<li><a href=\"/webapi/\">Web-API</a></li>");
    page.Add("\t<li><a href=\"/faq/\">よくある質問</a></li>");
    page.Add("</ul>");
    page.Add("<ol class=\"breadcrumb\">");
    page.Add("<li><a href=\"/\">ホーム</a></li>");
    page.Add("<li>" + std::string(title) + "</li>");
    page.Add("</ol>");
    // The first padding point sits between the breadcrumb and the contents.
    page.AddPaddingPoint();
    page.Add("<div id=\"contents\">");
}

std::string FinishWithFooter(Page& page) {
    // Closes the contents div that AddHead opened; the second padding point then lies between the
    // contents and the footer.
    page.Add("</div>");
    page.AddPaddingPoint();
    page.Add("<p class=\"pageTop\"><a href=\"#wrapper\">ページの先頭へ</a></p>");
    page.Add("<div id=\"footer\">");
    page.Add("<ul class=\"footerNav\">");
    page.Add("<li><a href=\"/riyokiyaku/\">利用規約</a></li>");
    page.Add("<li><a href=\"/privacy/\">個人情報保護方針</a></li>");
    page.Add("<li><a href=\"/accessibility/\">ウェブアクセシビリティ</a></li>");
    page.Add("<li><a href=\"/sitemap/\">サイトマップ</a></li>");
    page.Add("</ul>");
    page.Add("<p class=\"copyright\">法人番号公表サイト（ローカル模擬環境）</p>");
    page.Add("</div>");
    page.Add("</div>");
    page.Add("<script src=\"/js/common.js\"></script>");
    page.Add("<script>");
    page.Add("  $(function () { $(\".skipLink\").attr(\"tabindex\", \"0\"); });");
    page.Add("</script>");
    page.Add("</body>");
    page.Add("</html>");
    return page.Finish();
}

std::string HistoryLink(const Corporation& corporation) {
    // The last cell of every table row layout, linking to the history page by the corporation's
    // number.
    return "\t\t<td class=\"history\"><a href=\"/henkorireki-johoto.html?selHouzinNo=" +
           corporation.number + "\">履歴等</a></td>";
}

// Line offsets below are relative to the row header; the client reads them by count.
void AddRowWithoutFurigana(Page& page, const Corporation& corporation) {
    // In this layout the name shares line +7 with its li tag and the address shares +12 with its p
    // tag; the number is on +1 in every layout.
    const std::string name = page.NameCell(corporation.name);
    const std::string address = page.ValueCell(corporation.Address());
    page.Add("\t\t<th scope=\"row\">");                                    // +0
    page.Add("\t\t\t<p class=\"number\">" + corporation.number + "</p>");  // +1
    page.Add("\t\t</th>");                                                 // +2
    page.Add("\t\t<td>");                                                  // +3
    page.Add("\t\t\t<div class=\"corpName\">");                            // +4
    page.Add("\t\t\t<ul>");                                                // +5
    page.Add("\t\t\t\t<li class=\"label\">商号又は名称</li>");             // +6
    page.Add("\t\t\t\t<li class=\"name\">" + name + "</li>");              // +7
    page.Add("\t\t\t</ul>");                                               // +8
    page.Add("\t\t\t</div>");                                              // +9
    page.Add("\t\t\t<div class=\"corpAddress\">");                         // +10
    page.Add("\t\t\t\t<p class=\"label\">所在地</p>");                     // +11
    page.Add("\t\t\t\t<p class=\"address\">" + address + "</p>");          // +12
    page.Add("\t\t\t</div>");                                              // +13
    page.Add("\t\t</td>");                                                 // +14
    page.Add(HistoryLink(corporation));                                    // +15
}

void AddRowWithFurigana(Page& page, const Corporation& corporation) {
    // Unlike the row without furigana, the name stands alone on +9 and the address block has no
    // label line, so the address lands on +14. Furigana is escaped but never damaged.
    const std::string name = page.NameCell(corporation.name);
    const std::string address = page.ValueCell(corporation.Address());
    page.Add("\t\t<th scope=\"row\">");                                                        // +0
    page.Add("\t\t\t<p class=\"number\">" + corporation.number + "</p>");                      // +1
    page.Add("\t\t</th>");                                                                     // +2
    page.Add("\t\t<td>");                                                                      // +3
    page.Add("\t\t\t<div class=\"corpName\">");                                                // +4
    page.Add("\t\t\t<ul>");                                                                    // +5
    page.Add("\t\t\t\t<li class=\"label\">商号又は名称</li>");                                 // +6
    page.Add("\t\t\t\t<li class=\"furigana\">" + EscapeHtml(corporation.furigana) + "</li>");  // +7
    page.Add("\t\t\t\t<li class=\"name\">");                                                   // +8
    page.Add("\t\t\t\t\t" + name);                                                             // +9
    page.Add("\t\t\t\t</li>");                                     // +10
    page.Add("\t\t\t</ul>");                                       // +11
    page.Add("\t\t\t</div>");                                      // +12
    page.Add("\t\t\t<div class=\"corpAddress\">");                 // +13
    page.Add("\t\t\t\t<p class=\"address\">" + address + "</p>");  // +14
    page.Add("\t\t\t</div>");                                      // +15
    page.Add("\t\t</td>");                                         // +16
    page.Add(HistoryLink(corporation));                            // +17
}

// The name block opens 4 lines below the row header; its offsets are relative to its own line.
// Line +7 of the row header stays without "furigana" and without text, so the row itself never
// matches and the client has to read the block.
void AddRowWithNameBlock(Page& page, const Corporation& corporation) {
    const std::string name = page.NameCell(corporation.name);
    const std::string address = page.ValueCell(corporation.Address());
    page.Add("\t\t<th scope=\"row\">");                                    // row +0
    page.Add("\t\t\t<p class=\"number\">" + corporation.number + "</p>");  // row +1
    page.Add("\t\t</th>");                                                 // row +2
    page.Add("\t\t<td>");                                                  // row +3
    // Block offsets start here, at row +4: the name text is alone on block +2 and the address text
    // alone on block +7.
    page.Add("\t\t\t<div class=\"furigana\">" + EscapeHtml(corporation.furigana) + "</div>");  // +0
    page.Add("\t\t\t<div class=\"name\">");                                                    // +1
    page.Add("\t\t\t\t" + name);                                                               // +2
    page.Add("\t\t\t</div>");                                                                  // +3
    page.Add("\t\t\t<div class=\"address\">");                                                 // +4
    page.Add("\t\t\t\t<span class=\"label\">所在地</span>");                                   // +5
    page.Add("\t\t\t\t<p>");                                                                   // +6
    page.Add("\t\t\t\t\t" + address);                                                          // +7
    page.Add("\t\t\t\t</p>");                                                                  // +8
    page.Add("\t\t\t</div>");                                                                  // +9
    page.Add("\t\t</td>");               // +10
    page.Add(HistoryLink(corporation));  // +11
}

void AddResultTable(Page& page, const std::vector<const Corporation*>& hits) {
    page.Add("<table class=\"normal fixed resultTable\">");
    page.Add("<caption class=\"visuallyHidden\">検索結果一覧</caption>");
    page.Add("<colgroup>");
    page.Add("<col class=\"number\">");
    page.Add("<col>");
    page.Add("<col class=\"history\">");
    page.Add("</colgroup>");
    page.Add("<thead>");
    page.Add("\t<tr>");
    page.Add("\t\t<th scope=\"col\" class=\"number\">法人番号</th>");
    page.Add("\t\t<th scope=\"col\">商号又は名称／本店又は主たる事務所の所在地</th>");
    page.Add("\t\t<th scope=\"col\" class=\"history\">変更履歴</th>");
    page.Add("\t</tr>");
    page.Add("</thead>");
    page.Add("<tbody>");
    for (const Corporation* corporation : hits) {
        page.Add("\t<tr>");
        // nameBlock applies to every row; otherwise each row picks its layout by whether it has
        // furigana, so one table can mix two row layouts.
        if (page.Shape().layout == ResultLayout::nameBlock) {
            AddRowWithNameBlock(page, *corporation);
        } else if (corporation->furigana.empty()) {
            AddRowWithoutFurigana(page, *corporation);
        } else {
            AddRowWithFurigana(page, *corporation);
        }
        page.Add("\t</tr>");
        // Every row, whatever its layout, ends with these same two lines.
        page.Add("\t<!-- /result row -->");
    }
    page.Add("</tbody>");
    page.Add("</table>");
}

// Used with noMarkers: there is no table, no row header and no comment line per row. Each field
// sits on its own span line, and the kana span is present even when it is empty.
void AddResultListWithoutMarkers(Page& page, const std::vector<const Corporation*>& hits) {
    page.Add("<ul class=\"resultList\">");
    for (const Corporation* corporation : hits) {
        page.Add("\t<li class=\"result\">");
        page.Add("\t\t<span class=\"number\">" + corporation->number + "</span>");
        page.Add("\t\t<span class=\"kana\">" + EscapeHtml(corporation->furigana) + "</span>");
        page.Add("\t\t<span class=\"name\">" + page.NameCell(corporation->name) + "</span>");
        page.Add("\t\t<span class=\"address\">" + page.ValueCell(corporation->Address()) +
                 "</span>");
        page.Add("\t</li>");
    }
    page.Add("</ul>");
}

// valueLine goes in as given, so callers escape it or build it with the cell helpers; it sits
// alone on the third of the four lines.
void AddDefinition(Page& page, std::string_view label, const std::string& valueLine) {
    page.Add("\t<dt>" + std::string(label) + "</dt>");
    page.Add("\t<dd>");
    page.Add("\t\t" + valueLine);
    page.Add("\t</dd>");
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    // Every other byte, control characters and UTF-8 sequences included, is copied unchanged:
    // "A&B\nC" becomes "A&amp;B C".
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            // A line break would shift every line offset after it.
            case '\r':
            case '\n':
                escaped += ' ';
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string RenderTopPage(std::string_view token, const PageShape& shape) {
    Page page(shape);
    AddHead(page, "法人番号の検索");
    page.Add("<h1>法人番号の検索</h1>");
    page.Add("<p class=\"lead\">商号又は名称、所在地から法人番号を検索することができます。</p>");
    page.Add("<div class=\"searchArea\">");
    page.Add("<h2>商号又は名称・所在地で検索</h2>");
    // Without a token the field is still named, so only the value is missing.
    const std::string value = shape.noToken ? "" : " value=\"" + std::string(token) + "\"";
    const std::string tokenInput =
        "<input type=\"hidden\" name=\"" + std::string(kTokenField) + "\"" + value + " />";
    // noMarkers spreads the form over three lines with the token input on its own line; otherwise
    // form and token share one line.
    if (shape.noMarkers) {
        page.Add("<form id=\"appForm\" action=\"/kensaku-kekka.html\" method=\"post\">");
        page.Add("\t" + tokenInput);
        page.Add("</form>");
    } else {
        page.Add("\t<form id=\"appForm\" action=\"/kensaku-kekka.html\" method=\"post\">" +
                 tokenInput + "</form>");
    }
    page.Add("<div class=\"formItem\">");
    page.Add("\t<label for=\"houzinNmTxtf\">商号又は名称</label>");
    page.Add(
        "\t<input type=\"text\" id=\"houzinNmTxtf\" name=\"houzinNmTxtf\" form=\"appForm\" "
        "maxlength=\"150\" value=\"\">");
    page.Add("\t<p class=\"note\">法人種別（株式会社等）を含めて入力してください。</p>");
    page.Add("</div>");
    page.Add("<div class=\"formItem\">");
    page.Add("\t<span class=\"label\">検索方法</span>");
    page.Add(
        "\t<label><input type=\"radio\" name=\"houzinNmShTypeRbtn\" form=\"appForm\" "
        "value=\"1\">前方一致</label>");
    page.Add(
        "\t<label><input type=\"radio\" name=\"houzinNmShTypeRbtn\" form=\"appForm\" value=\"2\" "
        "checked>部分一致</label>");
    page.Add("</div>");
    page.Add("<div class=\"formItem\">");
    page.Add("\t<label for=\"prefectureLst\">所在地</label>");
    page.Add("\t<select id=\"prefectureLst\" name=\"prefectureLst\" form=\"appForm\">");
    page.Add("\t\t<option value=\"\">都道府県を選択してください</option>");
    // Option values come from TwoDigits(i + 1), so the first entry is 01; the value 99 for abroad
    // follows the list.
    for (std::size_t i = 0; i < kPrefectureNames.size(); ++i) {
        page.Add("\t\t<option value=\"" + TwoDigits(i + 1) + "\">" +
                 std::string(kPrefectureNames[i]) + "</option>");
    }
    page.Add("\t\t<option value=\"99\">国外</option>");
    page.Add("\t</select>");
    page.Add("\t<select id=\"cityLst\" name=\"cityLst\" form=\"appForm\" disabled>");
    page.Add("\t\t<option value=\"\">市区町村を選択してください</option>");
    page.Add("\t</select>");
    page.Add("</div>");
    page.Add(
        "<p class=\"btnArea\"><button type=\"submit\" form=\"appForm\" "
        "class=\"btnSearch\">検索</button></p>");
    page.Add("</div>");
    page.Add("<div class=\"newsArea\">");
    page.Add("<h2>新着情報</h2>");
    page.Add("<ul class=\"newsList\">");
    // Only this news title goes through Cell, so it is the one news item that badUtf8 damages.
    page.Add("\t<li><span class=\"date\">2024年12月2日</span><a href=\"/news/20241202.html\">" +
             page.Cell("システムメンテナンスに伴うサービスの一時停止について") + "</a></li>");
    page.Add(
        "\t<li><span class=\"date\">2024年10月1日</span><a href=\"/news/20241001.html\">"
        "基本3情報ダウンロードのデータを更新しました</a></li>");
    page.Add(
        "\t<li><span class=\"date\">2024年4月1日</span><a href=\"/news/20240401.html\">"
        "よくある質問を更新しました</a></li>");
    page.Add("</ul>");
    page.Add("</div>");
    return FinishWithFooter(page);
}

std::string RenderResultPage(const SearchQuery& query, const std::vector<const Corporation*>& hits,
                             const PageShape& shape) {
    Page page(shape);
    AddHead(page, "検索結果一覧");
    page.Add("<h1>検索結果一覧</h1>");
    page.Add("<div class=\"searchCondition\">");
    page.Add("<h2>検索条件</h2>");
    page.Add("<ul>");
    page.Add("\t<li>商号又は名称：" + EscapeHtml(query.name) + "（部分一致）</li>");
    // The municipality code is shown only when a prefecture code is given, though Search filters
    // on each given code on its own.
    std::string area = "指定なし";
    if (!query.prefectureCode.empty()) {
        area = "都道府県コード " + EscapeHtml(query.prefectureCode);
        if (!query.municipalityCode.empty()) {
            area += "、市区町村コード " + EscapeHtml(query.municipalityCode);
        }
    }
    page.Add("\t<li>所在地：" + area + "</li>");
    page.Add("</ul>");
    page.Add("<p><a href=\"/\">条件を変更して再検索</a></p>");
    page.Add("</div>");
    // The count line and then either the table or, with noMarkers, the marker-free list appear
    // only when there are hits.
    if (hits.empty()) {
        page.Add("<p class=\"noResult\">検索条件に該当する法人はありませんでした。</p>");
    } else {
        page.Add("<p class=\"srhResult\"><strong>" + std::to_string(hits.size()) +
                 "</strong>件見つかりました。</p>");
        if (shape.noMarkers) {
            AddResultListWithoutMarkers(page, hits);
        } else {
            AddResultTable(page, hits);
        }
        page.Add("<p class=\"resultNote\">最新の情報を表示しています。</p>");
    }
    return FinishWithFooter(page);
}

std::string RenderDetailPage(const Corporation& corporation, const PageShape& shape) {
    Page page(shape);
    AddHead(page, "法人情報");
    page.Add("<h1>法人情報</h1>");
    page.Add("<p class=\"lead\">法人番号" + corporation.number +
             "の法人の基本3情報と変更履歴です。</p>");
    page.Add("<div class=\"corpInfo\">");
    page.Add("<h2>最新の情報</h2>");
    // noMarkers gives a three-row table that leaves out the furigana; otherwise a definition list
    // puts each value on its own line.
    if (shape.noMarkers) {
        page.Add("<table class=\"corpDetail\">");
        page.Add("\t<tr><th>法人番号</th><td>" + corporation.number + "</td></tr>");
        page.Add("\t<tr><th>商号又は名称</th><td>" + page.NameCell(corporation.name) +
                 "</td></tr>");
        page.Add("\t<tr><th>本店又は主たる事務所の所在地</th><td>" +
                 page.ValueCell(corporation.Address()) + "</td></tr>");
        page.Add("</table>");
    } else {
        page.Add("<dl class=\"corpDetail\">");
        AddDefinition(page, "法人番号", corporation.number);
        AddDefinition(page, "商号又は名称", page.NameCell(corporation.name));
        if (!corporation.furigana.empty()) {
            // A label the client must not take for the name.
            AddDefinition(page, "商号又は名称（フリガナ）", EscapeHtml(corporation.furigana));
        }
        AddDefinition(page, "本店又は主たる事務所の所在地", page.ValueCell(corporation.Address()));
        // The update date and change reason are fixed texts, the same for every corporation.
        AddDefinition(page, "更新年月日", "令和6年4月1日");
        AddDefinition(page, "変更事由の詳細", "新規");
        page.Add("</dl>");
    }
    page.Add("</div>");
    page.Add("<div class=\"historyInfo\">");
    page.Add("<h2>変更履歴情報</h2>");
    page.Add("<table class=\"normal\">");
    page.Add("<thead>");
    page.Add("\t<tr>");
    page.Add("\t\t<th scope=\"col\">変更年月日</th>");
    page.Add("\t\t<th scope=\"col\">事由</th>");
    page.Add("\t\t<th scope=\"col\">変更内容</th>");
    page.Add("\t</tr>");
    page.Add("</thead>");
    page.Add("<tbody>");
    page.Add("\t<tr>");
    page.Add("\t\t<td>令和6年4月1日</td>");
    page.Add("\t\t<td>新規</td>");
    // The history row escapes name and address but never damages them, whatever the shape.
    page.Add("\t\t<td>" + EscapeHtml(corporation.name) + "／" + EscapeHtml(corporation.Address()) +
             "</td>");
    page.Add("\t</tr>");
    page.Add("</tbody>");
    page.Add("</table>");
    page.Add("</div>");
    return FinishWithFooter(page);
}

std::string RenderNotFoundPage(std::string_view requestedNumber, const PageShape& shape) {
    Page page(shape);
    AddHead(page, "法人情報");
    page.Add("<h1>法人情報</h1>");
    // The requested number is request text, so it is escaped before going into the message.
    page.Add("<p class=\"errorMessage\">指定された法人番号（" + EscapeHtml(requestedNumber) +
             "）に該当する法人は見つかりませんでした。</p>");
    page.Add("<p><a href=\"/\">トップページへ戻る</a></p>");
    return FinishWithFooter(page);
}

std::string RenderMessagePage(std::string_view title, std::string_view message,
                              const PageShape& shape) {
    Page page(shape);
    // The title is escaped before AddHead, which inserts it unchanged into the title element and
    // the breadcrumb.
    AddHead(page, EscapeHtml(title));
    page.Add("<h1>" + EscapeHtml(title) + "</h1>");
    page.Add("<p class=\"errorMessage\">" + EscapeHtml(message) + "</p>");
    page.Add("<p><a href=\"/\">トップページへ戻る</a></p>");
    return FinishWithFooter(page);
}

}  // namespace velmora::site_sim
