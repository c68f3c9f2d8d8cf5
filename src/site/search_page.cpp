/*
 * Builds the search form request for the site and reads what comes back. ScanFormToken takes the
 * form token from a top page's lines. BuildSearchBody joins that token, the fixed options, the
 * FormEncode'd name and the area codes into one form body. VisitSearchResults walks the lines of
 * the result page that the post returns and hands each row to a caller's visitor. Every cell value
 * passes through CellText, so a visitor gets trimmed code page 932 text without tags.
 */
#include "site/search_page.h"

#include <string_view>

#include "site/page_lines.h"
#include "text/cp932_text.h"
#include "text/encoding.h"

namespace velmora::site {
namespace {

constexpr std::string_view kTokenField =
    "&jp.go.nta.houjin_bangou.framework.web.common.CNSFWTokenProcessor.request.token=";
constexpr std::string_view kSearchOptions =
    "&houzinNmShTypeRbtn=2&_kanaCkbx=on&_noconvCkbx=on&_enCkbx=on&houzinAddrShTypeRbtn=1"
    "&houzinNoShSonotaZyoukenSts=0&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on"
    "&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on"
    "&_historyCkbx=on&_hideCkbx=on&closeCkbx=1&_closeCkbx=on&_chgYmdShTargetCkbx=on"
    "&chgYmdEyFromLst=000&chgYmdMFromLst=00&chgYmdDFromLst=00&chgYmdEyToLst=000"
    "&chgYmdMToLst=00&chgYmdDToLst=00&orderRbtn=1&houzinKdRbtn=0&_historyCkbx=on"
    "&orderRbtnEn=1&searchFlg=1&preSyousaiScreenId=KJSCR0101010";
// Pins the length of the fixed options, so any edit to them stops compiling until this count is
// checked again.
static_assert(kSearchOptions.size() == 533);
constexpr std::string_view kNameField = "&houzinNmTxtf=";
constexpr std::string_view kAreaField = "&prefectureLst=";
constexpr std::string_view kCityField = "&cityLst=";
constexpr std::string_view kClosingField = "&houzinNoShTyoumeSts=0";
constexpr std::string_view kRowMarker = "=\"row\"";

bool Stopped(const std::stop_token& stop) { return stop.stop_requested(); }

}  // namespace

std::string FormEncode(Cp932View name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr std::string_view kKept = "!$'()*-.@_";
    std::string encoded;
    // Bytes are taken after conversion to UTF-8, so one code page 932 character can become several
    // escapes. A UTF-8 byte 0xE3 becomes "%E3": the high nibble E, then the low nibble 3.
    for (const char c : ToUtf8(name)) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || kKept.find(c) != std::string_view::npos) {
            encoded.push_back(c);
        } else if (c == ' ') {
            encoded.push_back('+');
        } else {
            // Example: "&" is byte 0x26 and becomes "%26". "~" is not in the kept set, so it
            // becomes "%7E".
            encoded += {'%', kHex[byte >> 4], kHex[byte & 0x0F]};
        }
    }
    return encoded;
}

std::string ScanFormToken(const std::vector<std::string>& lines, const std::stop_token& stop) {
    for (const std::string& line : lines) {
        // The marker test runs on the raw UTF-8 line. Only a line that passes it is converted, and
        // that line ends the scan either way.
        if (LineHead(line) == "<fo" && line.find("houjin_bangou") != std::string::npos) {
            Cp932String text = ToCp932(TrimBlanks(line));
            const std::size_t value = FindCp932(text, "value=");
            if (value == Cp932String::npos) return {};
            // For a tail such as value="abc" />, cutting at "/" leaves value="abc" plus a blank.
            // The replacements drop "value=" and the quotes, and the trim drops the blank.
            text.erase(0, value);
            const std::size_t slash = FindCp932(text, "/");
            if (slash == Cp932String::npos) return {};
            text.resize(slash);
            text = ReplaceAllCp932(ReplaceAllCp932(text, "value=", ""), "\"", "");
            // The form's token goes back in the bytes the page's text had in code page 932.
            std::string token;
            AppendCp932FileBytes(TrimBlanks(Cp932View(text)), token);
            return token;
        }
        // The stop is checked only after a line fails the test, so a matching line always
        // finishes.
        if (Stopped(stop)) return {};
    }
    return {};
}

std::string BuildSearchBody(const std::string& token, Cp932View searchName, Cp932View areaCode,
                            Cp932View cityCode) {
    std::string body;
    body.append(kTokenField).append(token).append(kSearchOptions);
    body.append(kNameField).append(FormEncode(searchName));
    // The codes go in as their bytes, without FormEncode. An empty code leaves its field out,
    // which is how a search over the whole prefecture drops the city.
    if (!areaCode.empty()) body.append(kAreaField).append(BytesOf(areaCode));
    if (!cityCode.empty()) body.append(kCityField).append(BytesOf(cityCode));
    body.append(kClosingField);
    return body;
}

void VisitSearchResults(const std::vector<std::string>& lines, const SearchResultVisit& visit,
                        const std::stop_token& stop) {
    // Kept across lines, so a later name block reuses the number of the last header. Before any
    // header it is empty.
    Cp932String currentNumber;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view head = LineHead(lines[i]);
        if (head == "<th") {
            // A row header: number on the next line, name 7 lines down (9 with a furigana line).
            if (lines[i].find(kRowMarker) != std::string::npos && i + 14 < lines.size()) {
                currentNumber = CellText(lines[i + 1]);
                const std::size_t nameOffset =
                    lines[i + 7].find("furigana") != std::string::npos ? 9 : 7;
                if (!visit(currentNumber, CellText(lines[i + nameOffset]),
                           CellText(lines[i + nameOffset + 5]))) {
                    return;
                }
            }
        } else if (head == "<di" && lines[i].find("furigana") != std::string::npos &&
                   i + 7 < lines.size()) {
            // A name block belongs to the row header seen last.
            if (!visit(currentNumber, CellText(lines[i + 2]), CellText(lines[i + 7]))) return;
        }
        // Checked once per line, after that line's rows have been visited.
        if (Stopped(stop)) return;
    }
}

}  // namespace velmora::site
