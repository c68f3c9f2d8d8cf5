/*
 * Builds a repeatable corpus of register corporations and list rows that resemble them, and
 * records for each row what the tolerant key and the site's exact comparison should report.
 * LookalikeBuilder keeps shared counters: the corporate serial, the round, the case, the name
 * index and the street index. Each Add method calls Corporation to register entries and then Row
 * to record the list line with its two ExpectedMatch values, and each call moves one of those
 * counters on. MakeLookalikeSet runs the builder round by round and Take hands back the finished
 * LookalikeSet. HalfWidthKatakana and FullWidthLatin make the spelling variants the cases need.
 * LookalikeListCsv writes the rows as a user's input file, and ReadQuotedCsv turns a code page 932
 * file the CLI wrote back into UTF-8 values so they can be compared with the expectations.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/download_data.h"
#include "support/generated_addresses.h"
#include "text/encoding.h"

// Register rows with look-alikes put there on purpose, and list rows written as people write them,
// each with the corporation a careful reader would fill in and what each match mode should make of
// it. Deterministic: the same rounds give the same bytes. No test framework here: the match
// evaluation benchmark uses it too. Every text is UTF-8.
namespace velmora::test {

// These are the texts a report's 照合結果 column holds for each outcome; ExpectedMatch::result takes
// one of these five.
inline constexpr const char* kResultMatch = "一致";
inline constexpr const char* kResultTolerantMatch = "表記ゆれ一致";
inline constexpr const char* kResultAmbiguous = "候補複数";
inline constexpr const char* kResultNotFound = "該当なし";
inline constexpr const char* kResultBadNumber = "番号不正";

/** What one mode should make of a row: the report's 照合結果, 候補数 and 法人番号. */
struct ExpectedMatch {
    // One of the kResult texts, copied from the const char* given to Filled or Empty.
    std::string result;
    // The count of corporations the mode should see as candidates. It is 0 when nothing is found
    // or the number is rejected, and 2 for namesake cases even when the street settles on one.
    std::size_t candidates = 0;
    /** The number filled in; empty when none. */
    std::string number;
    /** Words the report's 詳細 holds in a register run; empty when the note does not matter. */
    std::string detailHas;
    /** Why this mode leaves the answer out or fills another number on purpose; empty when it
     * fills the answer or rightly nothing. */
    std::string deliberate;
};

/** One list row as people write it, and what should become of it. */
struct LookalikeRow {
    // A case group label such as "width" or "namesake-street", shared by every row that one Add
    // method makes for that variant.
    std::string family;
    // A plain description of the case, which tells rows of the same family apart.
    std::string what;
    // The list's name column; it stays empty for rows made by NumberRow, which carry only a
    // number.
    std::string name;
    std::string address;
    // The list's number column as written; only NumberRow sets it, so name rows leave it empty.
    std::string number;
    /** The corporation a careful reader with the register at hand fills in; empty for none. */
    std::string answer;
    // The expectation for the tolerant key; `exact` below is the one for the site's comparison.
    // Row clears the `deliberate` of either one whose number equals `answer`.
    ExpectedMatch tolerant;
    ExpectedMatch exact;
    /** The output's number column when nothing is filled: the list's number as a run cleans it. */
    std::string keptNumber;
    /**
     * The site's search (the name as a substring, bytes compared) lists every corporation that
     * fits the row under the tolerant key, so a site run sees what a register run sees.
     */
    bool siteSeesAll = true;

    /** The output's number column after a run that ended in `expected`. */
    std::string OutputNumber(const ExpectedMatch& expected) const {
        // When a mode fills nothing, the output keeps the list's cleaned number. For example, the
        // exact mode's 番号不正 on "T" plus digits outputs keptNumber, which is that same "T" plus
        // digits.
        return expected.number.empty() ? keptNumber : expected.number;
    }
};

// The register and the list are built together: every expected number refers to an entry in
// `corporations`, so the two vectors only make sense as one set.
struct LookalikeSet {
    /** The register's corporations in listing order. */
    std::vector<DownloadRow> corporations;
    /** The list's rows in list order: row i is on line i + 2, below the title line. */
    std::vector<LookalikeRow> rows;
};

/** A prefecture and two of its municipalities, all known to the reference database. */
struct LookalikeArea {
    // Names and codes are text, written as the register writes them, with leading zeros such as
    // "01".
    const char* prefecture;
    const char* prefectureCode;
    const char* city;
    const char* cityCode;
    // A second municipality in the same prefecture, where Sibling() places namesakes.
    const char* sibling;
    const char* siblingCode;
};

// There are twenty-three areas, and only the two 東京都 entries share a prefecture; they sit side by
// side. That is why OtherPrefecture can step three entries ahead and never land in the same
// prefecture, also across the wrap from 沖縄県 to 北海道.
inline constexpr LookalikeArea kLookalikeAreas[] = {
    {"北海道", "01", "札幌市中央区", "101", "札幌市北区", "102"},
    {"青森県", "02", "青森市", "201", "弘前市", "202"},
    {"宮城県", "04", "仙台市青葉区", "101", "仙台市宮城野区", "102"},
    {"茨城県", "08", "土浦市", "203", "水戸市", "201"},
    {"埼玉県", "11", "さいたま市浦和区", "107", "川越市", "201"},
    {"千葉県", "12", "千葉市中央区", "101", "船橋市", "204"},
    {"東京都", "13", "千代田区", "101", "港区", "103"},
    {"東京都", "13", "新宿区", "104", "町田市", "209"},
    {"神奈川県", "14", "横浜市中区", "104", "川崎市川崎区", "131"},
    {"新潟県", "15", "新潟市中央区", "103", "長岡市", "202"},
    {"石川県", "17", "金沢市", "201", "小松市", "203"},
    {"静岡県", "22", "静岡市葵区", "101", "静岡市駿河区", "102"},
    {"愛知県", "23", "名古屋市中区", "106", "名古屋市中村区", "105"},
    {"京都府", "26", "京都市中京区", "104", "京都市下京区", "106"},
    {"大阪府", "27", "大阪市北区", "127", "大阪市中央区", "128"},
    {"兵庫県", "28", "神戸市中央区", "110", "神戸市兵庫区", "105"},
    {"広島県", "34", "広島市中区", "101", "広島市南区", "103"},
    {"香川県", "37", "高松市", "201", "丸亀市", "202"},
    {"愛媛県", "38", "松山市", "201", "今治市", "202"},
    {"福岡県", "40", "福岡市博多区", "132", "福岡市中央区", "133"},
    {"熊本県", "43", "熊本市中央区", "101", "熊本市東区", "102"},
    {"鹿児島県", "46", "鹿児島市", "201", "霧島市", "218"},
    {"沖縄県", "47", "那覇市", "201", "浦添市", "208"},
};

/** Katakana in the half-width forms of bank transfer files; `bankStyle` also writes small kana
 * large (ｼﾖｳｼﾞ), as the bank format does. Anything else is kept. */
inline std::string HalfWidthKatakana(std::string_view utf8, bool bankStyle = false) {
    // Built once, on first use. It maps each full-width katakana letter to its half-width form;
    // voiced and semi-voiced letters become two half-width characters, e.g. ガ to ｶﾞ. std::less<>
    // lets find take the string_view piece without building a string.
    static const std::map<std::string, std::string, std::less<>> kHalf = [] {
        // Every letter here is three UTF-8 bytes long, so letter i starts at byte i * 3, and the
        // order must match kHalfForms entry for entry.
        constexpr std::string_view kFull =
            "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロ"
            "ワヲンァィゥェォャュョッー・ガギグゲゴザジズゼゾダヂヅデドバビブベボヴパピプペポ";
        // The loop below runs over this array, so the table holds exactly one entry per half-width
        // form listed here.
        static const char* const kHalfForms[] = {
            "ｱ",  "ｲ",  "ｳ",  "ｴ",  "ｵ",  "ｶ",  "ｷ",  "ｸ",  "ｹ",  "ｺ",  "ｻ",  "ｼ",  "ｽ",  "ｾ",
            "ｿ",  "ﾀ",  "ﾁ",  "ﾂ",  "ﾃ",  "ﾄ",  "ﾅ",  "ﾆ",  "ﾇ",  "ﾈ",  "ﾉ",  "ﾊ",  "ﾋ",  "ﾌ",
            "ﾍ",  "ﾎ",  "ﾏ",  "ﾐ",  "ﾑ",  "ﾒ",  "ﾓ",  "ﾔ",  "ﾕ",  "ﾖ",  "ﾗ",  "ﾘ",  "ﾙ",  "ﾚ",
            "ﾛ",  "ﾜ",  "ｦ",  "ﾝ",  "ｧ",  "ｨ",  "ｩ",  "ｪ",  "ｫ",  "ｬ",  "ｭ",  "ｮ",  "ｯ",  "ｰ",
            "･",  "ｶﾞ", "ｷﾞ", "ｸﾞ", "ｹﾞ", "ｺﾞ", "ｻﾞ", "ｼﾞ", "ｽﾞ", "ｾﾞ", "ｿﾞ", "ﾀﾞ", "ﾁﾞ", "ﾂﾞ",
            "ﾃﾞ", "ﾄﾞ", "ﾊﾞ", "ﾋﾞ", "ﾌﾞ", "ﾍﾞ", "ﾎﾞ", "ｳﾞ", "ﾊﾟ", "ﾋﾟ", "ﾌﾟ", "ﾍﾟ", "ﾎﾟ"};
        std::map<std::string, std::string, std::less<>> table;
        for (std::size_t i = 0; i < std::size(kHalfForms); ++i) {
            // For i = 1 this takes bytes 3 to 5, イ, and pairs it with ｲ.
            table.emplace(std::string(kFull.substr(i * 3, 3)), kHalfForms[i]);
        }
        return table;
    }();
    // Bank formats have no small kana. This lookup runs on the half-width result, so its keys are
    // half-width small forms, e.g. ｮ becomes ﾖ.
    static const std::map<std::string, std::string, std::less<>> kLarge = {
        {"ｧ", "ｱ"}, {"ｨ", "ｲ"}, {"ｩ", "ｳ"}, {"ｪ", "ｴ"}, {"ｫ", "ｵ"},
        {"ｬ", "ﾔ"}, {"ｭ", "ﾕ"}, {"ｮ", "ﾖ"}, {"ｯ", "ﾂ"}};
    std::string text;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[pos]);
        // The byte length comes from the UTF-8 lead byte: 1 for ASCII, 2 below 0xE0, 3 below 0xF0
        // and 4 otherwise. Every step moves forward by at least one byte.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // substr clamps at the end of the input, so a cut-off last sequence gives a shorter piece,
        // which is copied unchanged.
        const std::string_view character = utf8.substr(pos, length);
        pos += length;
        const auto half = kHalf.find(character);
        // Latin letters, kanji, text that is already half-width and any katakana without an entry
        // pass through unchanged.
        if (half == kHalf.end()) {
            text += character;
            continue;
        }
        // For example, ショウジ gives ｼ, ｮ, ｳ and ｼﾞ. With bankStyle, ｮ is found in kLarge and becomes
        // ﾖ, giving ｼﾖｳｼﾞ; ｼﾞ has no kLarge entry and stays as it is.
        const auto large = bankStyle ? kLarge.find(half->second) : kLarge.end();
        text += large != kLarge.end() ? large->second : half->second;
    }
    return text;
}

/** Latin letters and digits of `ascii` in their full-width forms, as the agency writes them. */
inline std::string FullWidthLatin(std::string_view ascii) {
    std::string text;
    for (const char c : ascii) {
        // Only ASCII digits and letters are widened; spaces, hyphens and other punctuation are
        // copied as they are.
        const bool wide =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!wide) {
            text += c;
            continue;
        }
        // U+FF10-FF5A: three bytes EF BC/BD xx.
        const unsigned code = 0xFF00u + static_cast<unsigned char>(c) - 0x20u;
        // This is the three-byte UTF-8 encoding of that code, taking 4, 6 and 6 bits: 0xFF21
        // becomes EF BC A1.
        text += static_cast<char>(0xE0 | code >> 12);
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

/**
 * Builds a LookalikeSet a round at a time. Each round writes every case once, in municipalities and
 * with names of its own: a name part (東洋青葉商事, トウヨウアオバショウジ) no other case and no
 * other round shares, so cases never meet unless one is made to meet another.
 */
class LookalikeBuilder {
  public:
    /** Corporations are numbered from `firstSerial` on (CorporateNumberFrom). */
    explicit LookalikeBuilder(std::uint64_t firstSerial) : serial_(firstSerial) {}

    // round_ sets the area offset and which in-turn pairs this round uses. The Add calls share the
    // name, street, case and serial counters, so their order fixes every name, street and number.
    // Reordering the calls or adding one shifts every later case and changes the output bytes.
    void AddRound(std::size_t round) {
        round_ = round;
        // Numbers first: a run looks for one in the number column of the list's first lines.
        AddNumbers();
        AddWidthAndCase();
        AddHalfWidthKana();
        AddVariantKanji();
        AddSmallKe();
        AddSpacesAndDots();
        AddDashes();
        AddLegalFormAbbreviations();
        AddKanaLegalForms();
        AddLegalFormPosition();
        AddWithoutLegalForm();
        AddNamesakes();
        AddNameAgainstStreet();
        AddElsewhere();
        AddNamesakesElsewhere();
        AddNeverFilled();
        AddClosed();
    }

    // Hands over the accumulated set by move; call it once, after the last AddRound.
    LookalikeSet Take() { return std::move(set_); }

  private:
    // The prefecture and municipality of one case, copied out of a LookalikeArea so that Address
    // and Corporation can be given either the case's city or its sibling.
    struct Place {
        std::string prefecture;
        std::string prefectureCode;
        std::string city;
        std::string cityCode;
    };
    struct Street {
        std::string registered;  // as the agency writes it: １丁目２－３
        std::string written;     // as a list writes it: 1丁目2番3号, 1-2-3, 1丁目2番地3
    };

    // Word builds each name from one entry of each table. The kanji arrays and their reading
    // arrays must stay aligned index for index, and kFirstWords and kTradeWords must hold kWords
    // entries each.
    static constexpr const char* kFirstWords[] = {
        "青葉", "若松", "朝日", "北斗", "白鳥", "大和", "明星", "千歳", "光陽",
        "清流", "双葉", "平安", "瑞穂", "常盤", "松風", "紅葉", "飛鳥", "昭和",
        "富岳", "銀河", "晴海", "桂林", "錦城", "鳳凰", "翠嶺"};
    static constexpr const char* kFirstReadings[] = {
        "アオバ",   "ワカマツ",   "アサヒ",     "ホクト",   "ハクチョウ", "ヤマト", "ミョウジョウ",
        "チトセ",   "コウヨウ",   "セイリュウ", "フタバ",   "ヘイアン",   "ミズホ", "トキワ",
        "マツカゼ", "モミジ",     "アスカ",     "ショウワ", "フガク",     "ギンガ", "ハルミ",
        "ケイリン", "キンジョウ", "ホウオウ",   "スイレイ"};
    static constexpr const char* kTradeWords[] = {
        "商事", "物産",   "工業", "建設",   "興産", "電機", "精工", "運輸", "食品",
        "産業", "開発",   "技研", "製作所", "通商", "設備", "印刷", "化成", "企画",
        "総業", "不動産", "鋼材", "繊維",   "木材", "硝子", "製菓"};
    static constexpr const char* kTradeReadings[] = {
        "ショウジ", "ブッサン", "コウギョウ",   "ケンセツ",   "コウサン",
        "デンキ",   "セイコウ", "ウンユ",       "ショクヒン", "サンギョウ",
        "カイハツ", "ギケン",   "セイサクショ", "ツウショウ", "セツビ",
        "インサツ", "カセイ",   "キカク",       "ソウギョウ", "フドウサン",
        "コウザイ", "センイ",   "モクザイ",     "ガラス",     "セイカ"};
    // Sixteen prefixes, the first one empty, so the first 625 names carry no prefix at all.
    static constexpr const char* kLeadWords[] = {"",     "東洋", "西部", "南海", "北陸", "中部",
                                                 "日本", "三和", "大東", "信越", "関東", "九州",
                                                 "東海", "山陽", "北辰", "四国"};
    static constexpr const char* kLeadReadings[] = {
        "",         "トウヨウ", "セイブ",   "ナンカイ", "ホクリク", "チュウブ",
        "ニホン",   "サンワ",   "ダイトウ", "シンエツ", "カントウ", "キュウシュウ",
        "トウカイ", "サンヨウ", "ホクシン", "シコク"};
    // The length of kFirstWords and kTradeWords. Word derives its indices from it, so changing the
    // length of either table means changing this to match.
    static constexpr std::size_t kWords = 25;

    // A name part of kanji no other case has; `reading` gets its katakana.
    std::string Word(std::string* reading = nullptr) {
        // words_ counts every name handed out, kanji or kana, across all rounds.
        const std::size_t s = words_++;
        // 25 × 25 × 16 gives 10,000 distinct names; past that count a name would come back.
        if (s >= kWords * kWords * std::size(kLeadWords)) {
            // Two cases sharing a name would change each other's answers.
            throw std::length_error("too many rounds for distinct look-alike names");
        }
        // A mixed-radix split of s: the first word changes fastest, then the trade word, then the
        // prefix. For example, s = 26 gives 若松物産, and s = 625 gives first 0, trade 0, lead 1, so
        // 東洋青葉商事 with トウヨウアオバショウジ.
        const std::size_t first = s % kWords;
        const std::size_t trade = (s / kWords) % kWords;
        const std::size_t lead = (s / (kWords * kWords)) % std::size(kLeadWords);
        if (reading != nullptr) {
            *reading =
                std::string(kLeadReadings[lead]) + kFirstReadings[first] + kTradeReadings[trade];
        }
        return std::string(kLeadWords[lead]) + kFirstWords[first] + kTradeWords[trade];
    }

    // Uses up a name index just as Word does, so a kana name never shares its parts with another
    // case's kanji name.
    std::string KanaWord() {
        std::string reading;
        Word(&reading);
        return reading;
    }

    // The case's own municipality; its sibling in the same prefecture; one in another prefecture.
    const LookalikeArea& AreaOf(std::size_t offset) const {
        // The area moves on with every case (cases_) and by seven per round. For example, round 1,
        // case 5, offset 0 gives (7 + 5) % 23 = 12, 愛知県 名古屋市中区; offset 3 gives 15, 兵庫県. Row
        // increments cases_, so Here, Sibling and OtherPrefecture must be read before a case's Row
        // call.
        return kLookalikeAreas[(round_ * 7 + cases_ + offset) % std::size(kLookalikeAreas)];
    }
    Place Here() const {
        const LookalikeArea& a = AreaOf(0);
        return {a.prefecture, a.prefectureCode, a.city, a.cityCode};
    }
    Place Sibling() const {
        // The same entry as Here with its second municipality: the prefecture stays and only the
        // city and its code change.
        const LookalikeArea& a = AreaOf(0);
        return {a.prefecture, a.prefectureCode, a.sibling, a.siblingCode};
    }
    Place OtherPrefecture() const {
        // Three entries on never shares a prefecture (only two neighbours do).
        const LookalikeArea& a = AreaOf(3);
        return {a.prefecture, a.prefectureCode, a.city, a.cityCode};
    }

    // Each call takes a fresh street index, so within a builder no two streets that come from here
    // are alike until the index runs past the 7 × 20 × 30 chome, block and lot combinations.
    Street NextStreet() {
        const std::size_t k = streets_++;
        // StreetPlaces() supplies the town part, and the counter cycles through it.
        const std::string& place = StreetPlaces()[k % StreetPlaces().size()];
        // The chome cycles from 1 to 7, the block from 1 to 20 every 7 streets, and the lot from 1
        // to 30 every 140 streets. For example, k = 10 gives chome 4, block 2, lot 1; since 10 % 3
        // is 1, the list writes place + "4-2-1".
        const std::string chome = std::to_string(1 + k % 7);
        const std::string block = std::to_string(1 + (k / 7) % 20);
        const std::string lot = std::to_string(1 + (k / 140) % 30);
        Street street;
        // The registered form goes through FullWidth while the written forms stay half-width. A
        // case that picks by street therefore expects the match to treat these spellings as the
        // same street.
        street.registered = place + FullWidth(chome) + "丁目" + FullWidth(block + "-" + lot);
        // The list uses three spellings in turn, chosen by k % 3, and all of them name the same
        // chome, block and lot.
        switch (k % 3) {
            case 0:
                street.written = place + chome + "丁目" + block + "番" + lot + "号";
                break;
            case 1:
                street.written = place + chome + "-" + block + "-" + lot;
                break;
            default:
                street.written = place + chome + "丁目" + block + "番地" + lot;
                break;
        }
        return street;
    }

    // A plain concatenation with no separator. Without a street the address stops at the
    // municipality, and the rows that name only the municipality rely on this.
    static std::string Address(const Place& place, const std::string& street = {}) {
        return place.prefecture + place.city + street;
    }

    // A corporation of the register; its number.
    std::string Corporation(const std::string& name, const Place& place,
                            const std::string& street) {
        // Appends one register entry and returns its corporate number, which is the number the
        // expectations refer to.
        DownloadRow row;
        // The 1-based position in the register. It is taken before the push, so it equals the
        // listing order.
        row.sequenceNumber = std::to_string(set_.corporations.size() + 1);
        // Each call uses up one serial, so every corporation the builder makes has its own number.
        row.corporateNumber = CorporateNumberFrom(serial_++);
        row.name = name;
        row.prefectureName = place.prefecture;
        row.prefectureCode = place.prefectureCode;
        row.cityName = place.city;
        row.cityCode = place.cityCode;
        row.streetNumber = street;
        // Postcode and furigana are left empty, so a match cannot lean on them.
        row.postCode.clear();
        row.updateDate = "2026-11-30";
        row.furigana.clear();
        set_.corporations.push_back(row);
        return row.corporateNumber;
    }

    void Close(const std::string& closeDate, const std::string& successor = {}) {
        // Acts on the last register entry, so it must directly follow the Corporation call for the
        // entry it closes, with nothing added in between. AddClosed makes the successor first for
        // this reason.
        DownloadRow& row = set_.corporations.back();
        row.process = "71";
        row.closeDate = closeDate;
        row.closeCause = "01";
        // Stays empty when the closed corporation has no successor.
        row.successorCorporateNumber = successor;
    }

    // An expectation that fills `number`; its `deliberate` starts empty.
    static ExpectedMatch Filled(const char* result, std::size_t candidates,
                                const std::string& number, std::string detailHas = {}) {
        return {result, candidates, number, std::move(detailHas), {}};
    }
    // An expectation that fills nothing: both number and deliberate are empty.
    static ExpectedMatch Empty(const char* result, std::size_t candidates,
                               std::string detailHas = {}) {
        return {result, candidates, {}, std::move(detailHas), {}};
    }
    // Attaches the reason this mode misses the answer on purpose. Row drops the reason again if
    // the number turns out to equal the answer.
    static ExpectedMatch Deliberately(ExpectedMatch expected, std::string why) {
        expected.deliberate = std::move(why);
        return expected;
    }

    // Records one list row and ends the case. cases_ goes up, which moves AreaOf on to the next
    // area. The returned reference points into set_.rows and holds only until the next Row call
    // pushes again, which is why NumberRow uses it at once.
    LookalikeRow& Row(const char* family, std::string what, std::string name, std::string address,
                      std::string answer, ExpectedMatch tolerant, ExpectedMatch exact,
                      bool siteSeesAll = true) {
        // What a mode does on purpose only needs saying where it misses the answer.
        if (tolerant.number == answer) tolerant.deliberate.clear();
        if (exact.number == answer) exact.deliberate.clear();
        LookalikeRow row;
        row.family = family;
        row.what = std::move(what);
        row.name = std::move(name);
        row.address = std::move(address);
        row.answer = std::move(answer);
        row.tolerant = std::move(tolerant);
        row.exact = std::move(exact);
        row.siteSeesAll = siteSeesAll;
        set_.rows.push_back(std::move(row));
        // Incrementing only here, after the case's corporations exist, keeps Here() the same for
        // every register entry of a case and for its row.
        ++cases_;
        return set_.rows.back();
    }

    // The site's comparison folds nothing but letter case: a row it cannot find.
    static ExpectedMatch ExactMisses() {
        // Not found, with no candidates, plus the reason text that every case found only by the
        // tolerant key shares.
        return Deliberately(Empty(kResultNotFound, 0),
                            "the site's comparison folds letter case only");
    }

    // One corporation in the row's municipality, written one way in the register and another in
    // the list: the tolerant key alone finds it.
    void OnlyTolerant(const char* family, const std::string& what, const std::string& registered,
                      const std::string& written, const char* note, bool siteSeesAll = false) {
        // The area and street are read before Corporation and Row are called; reading Here after
        // Row would give the next case's area.
        const Place here = Here();
        const Street street = NextStreet();
        // The register holds `registered` at the full-width street, and the list holds `written`
        // at a half-width spelling of the same street.
        const std::string number = Corporation(registered, here, street.registered);
        // The tolerant mode fills the one corporation and puts `note` in 詳細, while the exact mode
        // finds nothing. siteSeesAll defaults to false here, since a byte-compared substring
        // search cannot meet a variant spelling.
        Row(family, what, written, Address(here, street.written), number,
            Filled(kResultTolerantMatch, 1, number, note), ExactMisses(), siteSeesAll);
    }

    // One corporation that both comparisons find: the list differs only where the site's own
    // comparison looks past it.
    void BothFind(const char* family, const std::string& what, const std::string& registered,
                  const std::string& written, bool siteSeesAll = true) {
        const Place here = Here();
        const Street street = NextStreet();
        const std::string number = Corporation(registered, here, street.registered);
        // Both modes report 一致 with one candidate; siteSeesAll defaults to true.
        Row(family, what, written, Address(here, street.written), number,
            Filled(kResultMatch, 1, number), Filled(kResultMatch, 1, number), siteSeesAll);
    }

    // Full-width Latin is made by FullWidthLatin rather than typed, so "ABC" becomes ＡＢＣ from
    // plain ASCII source text.
    void AddWidthAndCase() {
        std::string w = Word();
        OnlyTolerant("width", "full-width Latin in the register, half-width in the list",
                     "株式会社" + FullWidthLatin("ABC") + w, "株式会社ABC" + w, "全角半角");
        w = Word();
        OnlyTolerant("width", "half-width Latin in the register, full-width in the list",
                     "KDS" + w + "株式会社", FullWidthLatin("KDS") + w + "株式会社", "全角半角");
        w = Word();
        OnlyTolerant("width", "full-width digits in the register, half-width in the list",
                     "株式会社" + w + FullWidthLatin("21"), "株式会社" + w + "21", "全角半角");
        w = Word();
        // The simulator's search compares bytes: only the register meets these.
        BothFind("letter-case", "full-width letters in another case",
                 "株式会社" + FullWidthLatin("NEXT") + w, "株式会社" + FullWidthLatin("Next") + w,
                 false);
        w = Word();
        BothFind("letter-case", "half-width letters in another case", "Bright" + w + "合同会社",
                 "BRIGHT" + w + "合同会社", false);
        w = Word();
        // The register has full-width ＡＢＣ and the list half-width abc, so both width and case
        // differ; the expected note is 大文字小文字.
        OnlyTolerant("letter-case", "another case and another width",
                     "株式会社" + FullWidthLatin("ABC") + w, "株式会社abc" + w, "大文字小文字");
    }

    void AddHalfWidthKana() {
        // Each kana case takes its own reading from KanaWord, so the half-width form comes from a
        // name no other case uses.
        std::string kana = KanaWord();
        OnlyTolerant("half-width-kana", "bank style, legal form behind: ...(ｶ", kana + "株式会社",
                     HalfWidthKatakana(kana) + "(ｶ", "法人格の略記");
        kana = KanaWord();
        OnlyTolerant("half-width-kana", "bank style, legal form in front: ｶ)...", "株式会社" + kana,
                     "ｶ)" + HalfWidthKatakana(kana), "全角半角");
        kana = KanaWord();
        OnlyTolerant("half-width-kana", "bank style 有限会社: ﾕ)...", "有限会社" + kana,
                     "ﾕ)" + HalfWidthKatakana(kana), "法人格の略記");
        kana = KanaWord();
        OnlyTolerant("half-width-kana", "half-width kana with the legal form written out",
                     kana + "株式会社", HalfWidthKatakana(kana) + "株式会社", "全角半角");
        // Bank files have no small kana: ｼﾖｳｼﾞ for ショウジ. A careful reader sees the name; the
        // tables do not fold small kana into large ones.
        const Place here = Here();
        const Street street = NextStreet();
        // The キャピタル prefix puts a small ャ into the name, which gives bankStyle a small kana to
        // write large: ｷﾔﾋﾟﾀﾙ.
        kana = "キャピタル" + KanaWord();
        const std::string number = Corporation(kana + "株式会社", here, street.registered);
        // Both modes find nothing. The tolerant side records the miss as deliberate, and
        // siteSeesAll is false because the site cannot see the row either.
        Row("half-width-kana", "bank style with small kana written large (ｼﾖｳｼﾞ)",
            HalfWidthKatakana(kana, true) + "(ｶ", Address(here, street.written), number,
            Deliberately(Empty(kResultNotFound, 0), "small kana are not folded into large ones"),
            ExactMisses(), false);
    }

    void AddVariantKanji() {
        // The pairs every register meets, then more of the table in turn.
        static constexpr std::pair<const char*, const char*> kAlways[] = {{"髙橋", "高橋"},
                                                                          {"山﨑", "山崎"},
                                                                          {"渡邊", "渡辺"},
                                                                          {"澤田", "沢田"},
                                                                          {"齋藤", "斎藤"}};
        static constexpr std::pair<const char*, const char*> kInTurn[] = {
            {"渡邉", "渡辺"}, {"濵田", "浜田"}, {"嶋田", "島田"}, {"冨田", "富田"},
            {"國光", "国光"}, {"櫻井", "桜井"}, {"廣瀬", "広瀬"}, {"槇野", "槙野"}};
        // The five constant pairs appear in every round; the line below adds a sixth.
        std::vector<std::pair<const char*, const char*>> pairs(std::begin(kAlways),
                                                               std::end(kAlways));
        // One pair from kInTurn per round, on an eight-round cycle: round 9 uses 濵田 and 浜田.
        pairs.push_back(kInTurn[round_ % std::size(kInTurn)]);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const auto [old, common] = pairs[i];
            const std::string w = Word();
            // Either way round: a list typed with the common form, or copied from an old one.
            const bool registerOld = (round_ + i) % 2 == 0;
            const std::string registered =
                std::string("株式会社") + (registerOld ? old : common) + w;
            const std::string written = std::string("株式会社") + (registerOld ? common : old) + w;
            OnlyTolerant("variant-kanji",
                         std::string(registerOld ? old : common) + " in the register, " +
                             (registerOld ? common : old) + " in the list",
                         registered, written, "旧字体・異体字");
        }
        const std::string w = Word();
        OnlyTolerant("variant-kanji", "old form inside the legal form: 株式會社", w + "株式会社",
                     w + "株式會社", "旧字体・異体字");
    }

    void AddSmallKe() {
        static constexpr std::pair<const char*, const char*> kPlaces[] = {{"霞ヶ浦", "霞ケ浦"},
                                                                          {"関ヶ原", "関ケ原"},
                                                                          {"市ヶ谷", "市ケ谷"},
                                                                          {"八ヶ岳", "八ケ岳"},
                                                                          {"自由ヶ丘", "自由ケ丘"}};
        // One place per round, on a five-round cycle. The first case puts ヶ in the register and
        // the second puts it in the list, with the legal form at opposite ends.
        const auto [small, large] = kPlaces[round_ % std::size(kPlaces)];
        std::string w = Word();
        OnlyTolerant("small-ke", std::string(small) + " in the register, " + large + " in the list",
                     std::string("株式会社") + small + w, std::string("株式会社") + large + w,
                     "ヶ・ケ");
        w = Word();
        OnlyTolerant("small-ke", std::string(large) + " in the register, " + small + " in the list",
                     std::string(large) + w + "株式会社", std::string(small) + w + "株式会社",
                     "ヶ・ケ");
    }

    void AddSpacesAndDots() {
        std::string w = Word();
        // The site's search drops spaces, so both modes find these.
        BothFind("space-dot", "half-width space after the legal form", "株式会社" + w,
                 "株式会社 " + w);
        w = Word();
        BothFind("space-dot", "full-width space inside the name", "株式会社ライフ" + w,
                 "株式会社ライフ　" + w);
        w = Word();
        // Only a middle dot separates register and list here, and the exact expectation looks past
        // no middle dot, so only the tolerant key meets this row.
        OnlyTolerant("space-dot", "middle dot in the register only", "株式会社ライフ・" + w,
                     "株式会社ライフ" + w, "空白・中黒");
        w = Word();
        OnlyTolerant("space-dot", "middle dot in the list only", "グリーン" + w + "株式会社",
                     "グリーン・" + w + "株式会社", "空白・中黒");
        w = Word();
        // Two things differ at once here: the list's ﾗｲﾌ and ･ are half-width, and the register
        // has the full-width dot.
        OnlyTolerant("space-dot", "half-width middle dot in the list", "株式会社ライフ・" + w,
                     "株式会社ﾗｲﾌ･" + w, "空白・中黒");
        w = Word();
        OnlyTolerant("space-dot", "full-width space in the register only", "株式会社ブルー　" + w,
                     "株式会社ブルー" + w, "空白・中黒");
    }

    void AddDashes() {
        std::string w = Word();
        // The register has the long vowel mark ー, and the list types a full-width hyphen in its
        // place.
        OnlyTolerant("dash", "long vowels typed as full-width hyphens",
                     "株式会社スーパーマート" + w, "株式会社ス－パ－マ－ト" + w, "長音・ダッシュ");
        w = Word();
        OnlyTolerant("dash", "long vowels typed as half-width hyphens",
                     "スーパーマート" + w + "株式会社", "ス-パ-マ-ト" + w + "株式会社",
                     "長音・ダッシュ");
        w = Word();
        OnlyTolerant("dash", "long vowel typed as a horizontal bar", "株式会社ルーム" + w,
                     "株式会社ル―ム" + w, "長音・ダッシュ");
        w = Word();
        // The register writes the digits through FullWidth, and the list uses the long vowel mark
        // ー where the register has a hyphen.
        OnlyTolerant("dash", "a long vowel mark between digits", "株式会社" + w + FullWidth("24-7"),
                     "株式会社" + w + "24ー7", "長音・ダッシュ");
        // A long vowel that ends a word before the legal form, typed as a hyphen.
        w = Word();
        OnlyTolerant("dash", "long vowel before the legal form typed as a hyphen",
                     w + "センター株式会社", w + "センタ－株式会社", "長音・ダッシュ");
    }

    void AddLegalFormAbbreviations() {
        std::string w = Word();
        // The bracketed abbreviations are BothFind cases: the exact expectation reads （株）, (株),
        // （有） and （同） as the legal form as well.
        BothFind("legal-abbreviation", "（株） in front", "株式会社" + w, "（株）" + w);
        w = Word();
        BothFind("legal-abbreviation", "(株) in half-width brackets", "株式会社" + w, "(株)" + w);
        w = Word();
        BothFind("legal-abbreviation", "（有） behind", w + "有限会社", w + "（有）");
        w = Word();
        BothFind("legal-abbreviation", "（同） for 合同会社", "合同会社" + w, "（同）" + w);
        w = Word();
        // The single-character forms ㈱ and ㈲ are not read that way, so these rows are
        // OnlyTolerant.
        OnlyTolerant("legal-abbreviation", "㈱ in front", "株式会社" + w, "㈱" + w, "法人格の略記");
        w = Word();
        OnlyTolerant("legal-abbreviation", "㈱ behind", w + "株式会社", w + "㈱", "法人格の略記");
        w = Word();
        OnlyTolerant("legal-abbreviation", "㈲ in front", "有限会社" + w, "㈲" + w, "法人格の略記");
    }

    void AddLegalFormPosition() {
        std::string w = Word();
        OnlyTolerant("legal-position", "前株 in the list, 後株 in the register", w + "株式会社",
                     "株式会社" + w, "法人格の位置");
        w = Word();
        OnlyTolerant("legal-position", "後株 in the list, 前株 in the register", "株式会社" + w,
                     w + "株式会社", "法人格の位置");
        {
            // The name as the list writes it wins over one with the legal form at the other end.
            const Place here = Here();
            // Two streets are taken, and the row writes none of them, so only the name can decide.
            const Street first = NextStreet();
            const Street second = NextStreet();
            w = Word();
            // The 後株 entry is registered first; the row still expects the 前株 entry, with a single
            // candidate in both modes.
            Corporation(w + "株式会社", here, first.registered);
            const std::string exact = Corporation("株式会社" + w, here, second.registered);
            Row("legal-position", "the exact name beside a 後株 namesake, no street in the list",
                "株式会社" + w, Address(here), exact, Filled(kResultMatch, 1, exact),
                Filled(kResultMatch, 1, exact), false);
        }
        {
            // Weak fits of one legal form are namesakes: the street tells them apart.
            const Place here = Here();
            const Street first = NextStreet();
            const Street second = NextStreet();
            w = Word();
            // Two identical 後株 entries. The list writes 前株 and the first entry's street, so the
            // tolerant mode sees two candidates and picks by street.
            const std::string wanted = Corporation(w + "株式会社", here, first.registered);
            Corporation(w + "株式会社", here, second.registered);
            Row("legal-position", "two 後株 namesakes, the list's street names one", "株式会社" + w,
                Address(here, first.written), wanted,
                Filled(kResultTolerantMatch, 2, wanted, "法人格の位置、住所で特定"), ExactMisses(),
                false);
        }
        {
            const Place here = Here();
            w = Word();
            // NextStreet is called inline here, and the row's street is a third fresh one that
            // matches neither corporation.
            Corporation(w + "株式会社", here, NextStreet().registered);
            Corporation(w + "株式会社", here, NextStreet().registered);
            Row("legal-position", "two 後株 namesakes, the list's street names neither",
                "株式会社" + w, Address(here, NextStreet().written), {},
                Empty(kResultAmbiguous, 2, "特定できず"), ExactMisses(), false);
        }
    }

    void AddWithoutLegalForm() {
        std::string w = Word();
        // siteSeesAll is true because the bare name is a substring of 株式会社 plus the name, so the
        // site's substring search lists it.
        OnlyTolerant("no-legal-form", "the list leaves the legal form out", "株式会社" + w, w,
                     "法人格なし", true);
        {
            const Place here = Here();
            const Street first = NextStreet();
            const Street second = NextStreet();
            w = Word();
            const std::string wanted = Corporation("株式会社" + w, here, first.registered);
            Corporation(w + "有限会社", here, second.registered);
            Row("no-legal-form", "two legal forms of the name, the list's street names one", w,
                Address(here, first.written), wanted,
                Filled(kResultTolerantMatch, 2, wanted, "法人格なし、住所で特定"), ExactMisses());
        }
        {
            const Place here = Here();
            w = Word();
            Corporation("株式会社" + w, here, NextStreet().registered);
            Corporation(w + "有限会社", here, NextStreet().registered);
            Row("no-legal-form", "two legal forms of the name, the list's street names neither", w,
                Address(here, NextStreet().written), {}, Empty(kResultAmbiguous, 2, "特定できず"),
                ExactMisses());
        }
        {
            const Place here = Here();
            const Street first = NextStreet();
            const Street second = NextStreet();
            w = Word();
            const std::string number = Corporation("株式会社" + w, here, first.registered);
            // The other legal form sits in the sibling municipality, outside the row's own, so the
            // tolerant candidate count stays at 1.
            Corporation("有限会社" + w, Sibling(), second.registered);
            Row("no-legal-form", "another legal form only in another municipality", w,
                Address(here, first.written), number,
                Filled(kResultTolerantMatch, 1, number, "法人格なし"), ExactMisses());
        }
        {
            const Place here = Here();
            const Street first = NextStreet();
            const Street second = NextStreet();
            w = Word();
            // Two 株式会社 namesakes; the list names the second one's street.
            Corporation("株式会社" + w, here, first.registered);
            const std::string wanted = Corporation("株式会社" + w, here, second.registered);
            Row("no-legal-form", "two namesakes, the list's street names one", w,
                Address(here, second.written), wanted,
                Filled(kResultTolerantMatch, 2, wanted, "法人格なし、住所で特定"), ExactMisses());
        }
        {
            // The site's search finds only the name written as the list writes it: a site run
            // sees one candidate where there are two.
            const Place here = Here();
            w = Word();
            // 髙橋 under 株式会社 and 高橋 under 有限会社. The tolerant key folds both to the list's bare 高橋
            // name, which gives two candidates.
            Corporation("株式会社髙橋" + w, here, NextStreet().registered);
            Corporation("有限会社高橋" + w, here, NextStreet().registered);
            Row("no-legal-form", "two legal forms, one under an old kanji form", "高橋" + w,
                Address(here, NextStreet().written), {}, Empty(kResultAmbiguous, 2, "特定できず"),
                ExactMisses(), false);
        }
    }

    void AddNamesakes() {
        // Two corporations of one name in one municipality; the register lists the first first.
        const auto pair = [this](const std::string& name, std::string& firstNumber,
                                 std::string& secondNumber, Street& first, Street& second) {
            const Place here = Here();
            first = NextStreet();
            second = NextStreet();
            firstNumber = Corporation(name, here, first.registered);
            secondNumber = Corporation(name, here, second.registered);
            return here;
        };
        std::string a, b;
        Street first, second;
        std::string w = Word();
        Place here = pair("株式会社" + w, a, b, first, second);
        // Register and list hold identical bytes, so both modes count two candidates and pick by
        // street.
        Row("namesake-street", "the list's street names the first", "株式会社" + w,
            Address(here, first.written), a, Filled(kResultMatch, 2, a, "住所で特定"),
            Filled(kResultMatch, 2, a, "住所で特定"));
        w = Word();
        here = pair(w + "株式会社", a, b, first, second);
        Row("namesake-street", "the list's street names the second", w + "株式会社",
            Address(here, second.written), b, Filled(kResultMatch, 2, b, "住所で特定"),
            Filled(kResultMatch, 2, b, "住所で特定"));
        w = Word();
        // The register holds 髙橋 twice and the list writes 高橋, so only the tolerant key meets them.
        here = pair("株式会社髙橋" + w, a, b, first, second);
        Row("namesake-street", "tolerant namesakes, the list's street names the second",
            "株式会社高橋" + w, Address(here, second.written), b,
            Filled(kResultTolerantMatch, 2, b, "住所で特定"), ExactMisses(), false);
        {
            // 松ケ丘 in the register, 松ヶ丘 in the list: the street key folds it too.
            here = Here();
            w = Word();
            // The streets are given directly instead of through NextStreet, so the street counter
            // does not move. The register writes ケ, and the list writes ヶ with 番 and 号.
            a = Corporation("株式会社" + w, here, "松ケ丘１丁目４－２");
            b = Corporation("株式会社" + w, here, "松ケ丘２丁目５－８");
            Row("namesake-street", "the street written with ヶ", "株式会社" + w,
                Address(here, "松ヶ丘2丁目5番8号"), b, Filled(kResultMatch, 2, b, "住所で特定"),
                Filled(kResultMatch, 2, b, "住所で特定"));
        }
        w = Word();
        here = pair("株式会社" + w, a, b, first, second);
        // The address has no street, so both modes see two candidates and cannot choose.
        Row("namesake-untold", "the list names only the municipality", "株式会社" + w,
            Address(here), {}, Empty(kResultAmbiguous, 2, "特定できず"),
            Empty(kResultAmbiguous, 2, "特定できず"));
        w = Word();
        here = pair(w + "株式会社", a, b, first, second);
        // A third street that belongs to neither namesake.
        const Street elsewhere = NextStreet();
        Row("namesake-untold", "the list's street names neither", w + "株式会社",
            Address(here, elsewhere.written), {}, Empty(kResultAmbiguous, 2, "特定できず"),
            Empty(kResultAmbiguous, 2, "特定できず"));
        {
            // Two names a reader takes for one, the list's (高) in the register too: the exact
            // comparison alone would fill the one it sees, though two fit.
            here = Here();
            first = NextStreet();
            second = NextStreet();
            w = Word();
            // 髙橋 is registered first and plain 高橋 second, matching the list's spelling.
            Corporation("株式会社髙橋" + w, here, first.registered);
            const std::string plain = Corporation("株式会社高橋" + w, here, second.registered);
            Row("namesake-untold", "高橋 and 髙橋 namesakes, the list names only the municipality",
                "株式会社高橋" + w, Address(here), {}, Empty(kResultAmbiguous, 2, "特定できず"),
                Deliberately(Filled(kResultMatch, 1, plain),
                             "the site's comparison sees only the name as written"),
                false);
        }
    }

    // 高橋 and 髙橋 namesakes in one municipality, the list writing one of them: its exact name
    // and its street may name the same corporation or two.
    void AddNameAgainstStreet() {
        constexpr const char* kAsWritten = "the site's comparison sees only the name as written";
        // Runs once with 高橋 written in the list and once with 髙橋. Each time, the list's street
        // belongs to the corporation with the other spelling.
        for (const bool listOld : {false, true}) {
            const Place here = Here();
            const Street exactStreet = NextStreet();
            const Street otherStreet = NextStreet();
            const std::string w = Word();
            const std::string written = std::string("株式会社") + (listOld ? "髙橋" : "高橋") + w;
            const std::string other = std::string("株式会社") + (listOld ? "高橋" : "髙橋") + w;
            // The corporation whose name matches the list exactly. Its number appears in the
            // tolerant 詳細, and it is the one the exact mode fills.
            const std::string exact = Corporation(written, here, exactStreet.registered);
            Corporation(other, here, otherStreet.registered);
            Row("name-vs-street",
                std::string(listOld ? "髙橋" : "高橋") + " in the list, its street names the " +
                    (listOld ? "高橋" : "髙橋") + " namesake",
                written, Address(here, otherStreet.written), {},
                Empty(kResultAmbiguous, 2, "名称と住所が別の法人を指す、名称一致 " + exact),
                Deliberately(Filled(kResultMatch, 1, exact), kAsWritten), false);
        }
        {
            const Place here = Here();
            const Street exactStreet = NextStreet();
            const std::string w = Word();
            // Here name and street point at the same corporation, so the tolerant mode fills it
            // with two candidates and the exact mode with one.
            const std::string exact = Corporation("株式会社高橋" + w, here, exactStreet.registered);
            Corporation("株式会社髙橋" + w, here, NextStreet().registered);
            Row("name-vs-street", "高橋 in the list, its street names the same", "株式会社高橋" + w,
                Address(here, exactStreet.written), exact,
                Filled(kResultMatch, 2, exact, "住所で特定"), Filled(kResultMatch, 1, exact),
                false);
        }
        {
            // The list's street holds the 後株 namesake of the name it writes.
            const Place here = Here();
            const Street street = NextStreet();
            const std::string w = Word();
            // The street taken first goes to the 後株 entry, and the 前株 entry gets the next one, so
            // the list's street points away from its exact name.
            const std::string exact = Corporation("株式会社" + w, here, NextStreet().registered);
            Corporation(w + "株式会社", here, street.registered);
            Row("name-vs-street", "the list's name elsewhere, its street names the 後株 namesake",
                "株式会社" + w, Address(here, street.written), {},
                Empty(kResultAmbiguous, 2, "名称と住所が別の法人を指す、名称一致 " + exact),
                Deliberately(Filled(kResultMatch, 1, exact), kAsWritten), false);
        }
    }

    // A weak fit in the row's municipality, and the list's name in full in another one of the
    // prefecture: the fill says so.
    void AddNamesakesElsewhere() {
        {
            const Place here = Here();
            const Street street = NextStreet();
            const std::string w = Word();
            // A weak fit (legal form at the other end) in the row's municipality, while the exact
            // name sits in the sibling municipality.
            const std::string number = Corporation(w + "株式会社", here, street.registered);
            const std::string namesake =
                Corporation("株式会社" + w, Sibling(), NextStreet().registered);
            Row("namesake-elsewhere", "legal form at the other end, the list's name elsewhere",
                "株式会社" + w, Address(here, street.written), number,
                Filled(kResultTolerantMatch, 1, number,
                       "法人格の位置、同名の法人が他の市区町村にあり: " + namesake),
                ExactMisses(), false);
        }
        {
            const Place here = Here();
            const Street street = NextStreet();
            // Appending 会 makes a name that stands without a legal form: it is registered under
            // 一般社団法人 here and bare in the sibling municipality.
            const std::string w = Word() + "会";
            const std::string number = Corporation("一般社団法人" + w, here, street.registered);
            const std::string namesake = Corporation(w, Sibling(), NextStreet().registered);
            Row("namesake-elsewhere", "no legal form in the list, the list's name elsewhere", w,
                Address(here, street.written), number,
                Filled(kResultTolerantMatch, 1, number,
                       "法人格なし、同名の法人が他の市区町村にあり: " + namesake),
                ExactMisses());
        }
        {
            // Elsewhere only with a legal form the list leaves out, or in another prefecture.
            const Place here = Here();
            const Street street = NextStreet();
            const std::string w = Word();
            const std::string number = Corporation("株式会社" + w, here, street.registered);
            // A namesake in another municipality but with another legal form, and a bare one in
            // another prefecture. Neither counts, so the expected note has no 同名 part.
            Corporation(w + "有限会社", Sibling(), NextStreet().registered);
            Corporation(w, OtherPrefecture(), NextStreet().registered);
            Row("namesake-elsewhere", "no legal form in the list, no namesake in the prefecture", w,
                Address(here, street.written), number,
                Filled(kResultTolerantMatch, 1, number, "法人格なし"), ExactMisses());
        }
    }

    // Legal forms spelled out in kana, as lists copied from account holders' names write them.
    void AddKanaLegalForms() {
        // The legal-form-in-kana rows pass true, so the site's search is expected to list them.
        std::string kana = KanaWord();
        OnlyTolerant("kana-legal-form", "ｶﾌﾞｼｷｶﾞｲｼｬ in front, half-width", "株式会社" + kana,
                     "ｶﾌﾞｼｷｶﾞｲｼｬ" + HalfWidthKatakana(kana), "法人格のカナ表記", true);
        kana = KanaWord();
        OnlyTolerant("kana-legal-form", "ﾕｳｹﾞﾝｶﾞｲｼｬ behind, half-width", kana + "有限会社",
                     HalfWidthKatakana(kana) + "ﾕｳｹﾞﾝｶﾞｲｼｬ", "法人格のカナ表記", true);
        kana = KanaWord();
        OnlyTolerant("kana-legal-form", "ゴウドウガイシャ in front, full-width", "合同会社" + kana,
                     "ゴウドウガイシャ" + kana, "法人格のカナ表記", true);
        kana = KanaWord();
        OnlyTolerant("kana-legal-form", "bank style ｶﾌﾞｼｷｶﾞｲｼﾔ with a space", "株式会社" + kana,
                     "ｶﾌﾞｼｷｶﾞｲｼﾔ " + HalfWidthKatakana(kana), "法人格のカナ表記", true);
        {
            const Place here = Here();
            const Street street = NextStreet();
            kana = KanaWord();
            const std::string number = Corporation(kana + "株式会社", here, street.registered);
            Row("kana-legal-form", "ｶﾌﾞｼｷｶﾞｲｼｬ in front, 後株 in the register",
                "ｶﾌﾞｼｷｶﾞｲｼｬ" + HalfWidthKatakana(kana), Address(here, street.written), number,
                Filled(kResultTolerantMatch, 1, number, "法人格のカナ表記、法人格の位置"),
                ExactMisses());
        }
        kana = KanaWord();
        // The kana 有限会社 against a registered 株式会社 is another legal form, so nothing may be filled.
        NeverFilled("kana-legal-form", "ﾕｳｹﾞﾝｶﾞｲｼｬ in the list, 株式会社 in the register",
                    "ﾕｳｹﾞﾝｶﾞｲｼｬ" + HalfWidthKatakana(kana), {"株式会社" + kana});
    }

    // Cases where the name is registered outside the row's municipality, with or without a match
    // inside it.
    void AddElsewhere() {
        std::string w = Word();
        {
            const Place here = Here();
            const Street street = NextStreet();
            // The corporation stands on the very street the list writes, but in the sibling
            // municipality; the row expects nothing found, so a street alone does not carry a
            // match across municipalities.
            Corporation("株式会社" + w, Sibling(), street.registered);
            Row("elsewhere", "the name only in another municipality of the prefecture",
                "株式会社" + w, Address(here, street.written), {}, Empty(kResultNotFound, 0),
                Empty(kResultNotFound, 0));
        }
        w = Word();
        {
            const Place here = Here();
            const Street street = NextStreet();
            // The other prefecture's entry is listed first and stands on the list's street, yet
            // the row expects the one in its own municipality as the only candidate.
            Corporation(w + "株式会社", OtherPrefecture(), street.registered);
            const std::string number = Corporation(w + "株式会社", here, NextStreet().registered);
            Row("elsewhere", "the name in another prefecture too, listed first", w + "株式会社",
                Address(here, street.written), number, Filled(kResultMatch, 1, number),
                Filled(kResultMatch, 1, number));
        }
        w = Word();
        {
            const Place here = Here();
            const Street street = NextStreet();
            Corporation("株式会社" + w, Sibling(), street.registered);
            const std::string number = Corporation("株式会社" + w, here, NextStreet().registered);
            Row("elsewhere", "the name in another municipality too, listed first", "株式会社" + w,
                Address(here, street.written), number, Filled(kResultMatch, 1, number),
                Filled(kResultMatch, 1, number));
        }
        w = Word();
        {
            const Place here = Here();
            const Street street = NextStreet();
            // A tolerant fit that exists only in the sibling municipality, so both modes expect
            // nothing found.
            Corporation("株式会社髙橋" + w, Sibling(), street.registered);
            Row("elsewhere", "a tolerant fit only in another municipality", "株式会社高橋" + w,
                Address(here, street.written), {}, Empty(kResultNotFound, 0),
                Empty(kResultNotFound, 0));
        }
    }

    // Rows that name no corporation the register holds, though one looks alike.
    void NeverFilled(const char* family, const std::string& what, const std::string& written,
                     const std::vector<std::string>& registered) {
        // The area and the list's street are taken before the look-alikes are registered. Each
        // look-alike gets a further street, so the row's street names none of them.
        const Place here = Here();
        const Street street = NextStreet();
        for (const std::string& name : registered) Corporation(name, here, NextStreet().registered);
        Row(family, what, written, Address(here, street.written), {}, Empty(kResultNotFound, 0),
            Empty(kResultNotFound, 0));
    }

    // Look-alikes that differ where nothing is folded: another legal form, a name that goes on or
    // starts earlier, or kanji that no table pairs.
    void AddNeverFilled() {
        std::string w = Word();
        NeverFilled("other-legal-form", "合同会社 in the list, 株式会社 in the register",
                    "合同会社" + w, {"株式会社" + w});
        w = Word();
        NeverFilled("other-legal-form", "株式会社 in the list, two other forms in the register",
                    "株式会社" + w, {"合同会社" + w, w + "有限会社"});
        w = Word();
        NeverFilled("other-legal-form", "（有） in the list, 株式会社 in the register",
                    w + "（有）", {w + "株式会社"});
        std::string kana = KanaWord();
        NeverFilled("other-legal-form", "bank style ﾕ) in the list, 株式会社 in the register",
                    "ﾕ)" + HalfWidthKatakana(kana), {"株式会社" + kana});

        w = Word();
        // The register's name extends the list's, so a substring search would meet it; both modes
        // still expect nothing.
        NeverFilled("prefix-near-miss", "the register's name goes on: 販売", w + "株式会社",
                    {w + "販売株式会社"});
        w = Word();
        NeverFilled("prefix-near-miss", "the register's name starts before: 新", w + "株式会社",
                    {"新" + w + "株式会社"});
        w = Word();
        NeverFilled("prefix-near-miss", "no legal form in the list, longer names in the register",
                    w, {w + "販売株式会社", "株式会社" + w + "ホールディングス"});

        static constexpr std::pair<const char*, const char*> kUnfolded[] = {
            {"太田", "大田"}, {"斉藤", "斎藤"}, {"伊東", "伊藤"}, {"荻原", "萩原"}};
        // Two pairs per round, cycling every two rounds: round 0 uses 太田/大田 and 斉藤/斎藤, round 1 the
        // other two.
        for (std::size_t i = 0; i < 2; ++i) {
            const auto [written, registered] = kUnfolded[(round_ * 2 + i) % std::size(kUnfolded)];
            w = Word();
            NeverFilled("unfolded-char",
                        std::string(written) + " in the list, " + registered + " in the register",
                        std::string("株式会社") + written + w,
                        {std::string("株式会社") + registered + w});
        }
    }

    void AddClosed() {
        std::string w = Word();
        {
            const Place here = Here();
            const Street street = NextStreet();
            const std::string number = Corporation("株式会社" + w, here, street.registered);
            // Close comes right after Corporation, so back() is this entry.
            Close("2023-03-31");
            Row("closed", "a closed corporation alone", "株式会社" + w,
                Address(here, street.written), number,
                Filled(kResultMatch, 1, number, "閉鎖 2023-03-31"),
                Filled(kResultMatch, 1, number, "閉鎖 2023-03-31"));
        }
        w = Word();
        {
            const Place here = Here();
            const Street street = NextStreet();
            // The successor is made first, under its own fresh name, so that the Close below marks
            // the corporation registered after it.
            const std::string successor =
                Corporation(Word() + "ホールディングス株式会社", here, NextStreet().registered);
            const std::string number = Corporation(w + "株式会社", here, street.registered);
            Close("2024-09-30", successor);
            Row("closed", "a closed corporation with its successor", w + "株式会社",
                Address(here, street.written), number,
                Filled(kResultMatch, 1, number, "承継先 " + successor),
                Filled(kResultMatch, 1, number, "承継先 " + successor));
        }
        w = Word();
        {
            const Place here = Here();
            const Street closedStreet = NextStreet();
            const Street openStreet = NextStreet();
            const std::string closed = Corporation("株式会社" + w, here, closedStreet.registered);
            // Close is called between the two Corporation calls, so it marks the first. The open
            // namesake is listed second, on the street the list writes.
            Close("2022-06-30");
            const std::string open = Corporation("株式会社" + w, here, openStreet.registered);
            Row("closed", "a closed namesake listed before the open one the street names",
                "株式会社" + w, Address(here, openStreet.written), open,
                Filled(kResultMatch, 2, open, "住所で特定"),
                Filled(kResultMatch, 2, open, "住所で特定"));
        }
    }

    // A number-only row: name and address stay empty, `written` goes in the number column, and
    // keptNumber is what the output should show when nothing is filled.
    void NumberRow(const char* family, const std::string& what, const std::string& written,
                   std::string keptNumber, std::string answer, ExpectedMatch tolerant,
                   ExpectedMatch exact) {
        LookalikeRow& row =
            Row(family, what, {}, {}, std::move(answer), std::move(tolerant), std::move(exact));
        row.number = written;
        row.keptNumber = std::move(keptNumber);
    }

    // Takes a 13-character number. For example, "1234567890123" with '-' gives "1-2345-6789-0123".
    static std::string Grouped(const std::string& number, char separator) {
        // 1-2345-6789-0123: the check digit apart, then the rest in fours.
        return number.substr(0, 1) + separator + number.substr(1, 4) + separator +
               number.substr(5, 4) + separator + number.substr(9, 4);
    }

    void AddNumbers() {
        // Here is read once, so every corporation of the number cases shares the area of the
        // round's first case, even though each NumberRow moves cases_ on.
        const Place here = Here();
        const std::string plain = Corporation("株式会社" + Word(), here, NextStreet().registered);
        NumberRow("number", "a valid number", plain, plain, plain, Filled(kResultMatch, 1, plain),
                  Filled(kResultMatch, 1, plain));
        const std::string wide = Corporation(Word() + "株式会社", here, NextStreet().registered);
        // keptNumber is the half-width number, since a run turns full-width digits half-width.
        NumberRow("number", "a valid number in full-width digits", FullWidth(wide), wide, wide,
                  Filled(kResultMatch, 1, wide), Filled(kResultMatch, 1, wide));
        const std::string closed = Corporation("株式会社" + Word(), here, NextStreet().registered);
        Close("2021-12-31");
        NumberRow("number", "the number of a closed corporation", closed, closed, closed,
                  Filled(kResultMatch, 1, closed, "閉鎖 2021-12-31"),
                  Filled(kResultMatch, 1, closed, "閉鎖 2021-12-31"));
        const std::string hidden = Corporation("株式会社" + Word(), here, NextStreet().registered);
        // Marks the last entry with hihyoji "1"; the row expects a lookup by number to fill it
        // anyway.
        set_.corporations.back().hihyoji = "1";
        NumberRow("number", "the number of one left out of name searches", hidden, hidden, hidden,
                  Filled(kResultMatch, 1, hidden), Filled(kResultMatch, 1, hidden));
        // Valid, but no corporation of the register.
        const std::string unknown = CorporateNumberFrom(serial_ + 900000000ull);
        // serial_ is not advanced here, so later corporations keep their numbers, and the answer
        // is empty because the register holds no entry for this number.
        NumberRow("number", "a valid number the register does not hold", unknown, unknown, {},
                  Empty(kResultNotFound, 0), Empty(kResultNotFound, 0));

        constexpr const char* kThirteenDigits = "the site's form takes 13 digits only";
        const std::string invoice = Corporation(Word() + "株式会社", here, NextStreet().registered);
        // The tolerant mode strips the T and fills with 番号の表記を補正. The exact mode rejects the value
        // as a bad number, and the output keeps "T" plus the number.
        NumberRow("t-number", "T and the number, as invoices print it", "T" + invoice,
                  "T" + invoice, invoice,
                  Filled(kResultTolerantMatch, 1, invoice, "番号の表記を補正"),
                  Deliberately(Empty(kResultBadNumber, 0, "13桁"), kThirteenDigits));
        const std::string wideT = Corporation("株式会社" + Word(), here, NextStreet().registered);
        // A cell typed in full width: a run makes its digits half-width, not its Ｔ.
        NumberRow("t-number", "full-width Ｔ and digits", "Ｔ" + FullWidth(wideT), "Ｔ" + wideT,
                  wideT, Filled(kResultTolerantMatch, 1, wideT, "番号の表記を補正"),
                  Deliberately(Empty(kResultBadNumber, 0), kThirteenDigits));
        const std::string hyphens = Corporation(Word() + "合同会社", here, NextStreet().registered);
        // keptNumber keeps the hyphens: cleaning changes width only, and the grouping stays.
        NumberRow("hyphen-number", "hyphens between the groups", Grouped(hyphens, '-'),
                  Grouped(hyphens, '-'), hyphens,
                  Filled(kResultTolerantMatch, 1, hyphens, "番号の表記を補正"),
                  Deliberately(Empty(kResultBadNumber, 0), kThirteenDigits));
        const std::string wideHyphens =
            Corporation("株式会社" + Word(), here, NextStreet().registered);
        NumberRow("hyphen-number", "full-width digits and hyphens",
                  FullWidth(Grouped(wideHyphens, '-')), Grouped(wideHyphens, '-'), wideHyphens,
                  Filled(kResultTolerantMatch, 1, wideHyphens, "番号の表記を補正"),
                  Deliberately(Empty(kResultBadNumber, 0), kThirteenDigits));
        const std::string spaced = Corporation("株式会社" + Word(), here, NextStreet().registered);
        // keptNumber keeps the T and the spaces between the groups.
        NumberRow("hyphen-number", "T and spaces between the groups", "T" + Grouped(spaced, ' '),
                  "T" + Grouped(spaced, ' '), spaced,
                  Filled(kResultTolerantMatch, 1, spaced, "番号の表記を補正"),
                  Deliberately(Empty(kResultBadNumber, 0), kThirteenDigits));

        // A slip of one digit: the check digit tells, and nothing is looked up.
        const std::string typed = Corporation("株式会社" + Word(), here, NextStreet().registered);
        std::string slipped = typed;
        // 9 to 0 would keep the check digit right.
        slipped[7] = slipped[7] == '9' ? '8' : static_cast<char>(slipped[7] + 1);
        // keptNumber is the mistyped number, and the answer is empty because no lookup happens.
        NumberRow("check-digit", "one digit mistyped", slipped, slipped, {},
                  Empty(kResultBadNumber, 0, "チェックデジット不一致"),
                  Empty(kResultBadNumber, 0, "チェックデジット不一致"));
        NumberRow("check-digit", "T and a mistyped digit", "T" + slipped, "T" + slipped, {},
                  Empty(kResultBadNumber, 0, "チェックデジット不一致"), Empty(kResultBadNumber, 0));
        // What a spreadsheet shows for a number it took for a quantity; a run drops the "+".
        NumberRow("exponent", "a number a spreadsheet turned into 7.01E+12",
                  typed.substr(0, 1) + "." + typed.substr(1, 2) + "E+12",
                  typed.substr(0, 1) + "." + typed.substr(1, 2) + "E12", {},
                  Empty(kResultBadNumber, 0, "指数表記"), Empty(kResultBadNumber, 0, "指数表記"));
    }

    // The next serial for Corporation, starting at firstSerial.
    std::uint64_t serial_;
    // The current round, which sets the area offset and the picks from the in-turn tables.
    std::size_t round_ = 0;
    // The rows made so far across all rounds; it moves the area on for every case.
    std::size_t cases_ = 0;
    // The names handed out so far; Word throws once this reaches 10,000.
    std::size_t words_ = 0;
    // The streets handed out so far, which set the place, chome, block, lot and written style.
    std::size_t streets_ = 0;
    LookalikeSet set_;
};

/**
 * `rounds` rounds of every case (up to 90), the corporations numbered from `firstSerial` on.
 */
inline LookalikeSet MakeLookalikeSet(std::size_t rounds, std::uint64_t firstSerial = 500000000000) {
    // The same firstSerial and rounds always give the same set.
    LookalikeBuilder builder(firstSerial);
    // Rounds 0 to rounds - 1, in order; rounds = 0 gives an empty set.
    for (std::size_t round = 0; round < rounds; ++round) builder.AddRound(round);
    return builder.Take();
}

/** The list as a user's file holds it, in UTF-8: a title line, then name, address, number. */
inline std::string LookalikeListCsv(const std::vector<LookalikeRow>& rows) {
    // A title line, then CR LF line ends, with the values written as they are, unquoted and in
    // UTF-8.
    std::string csv = "会社名,住所,法人番号\r\n";
    for (const LookalikeRow& row : rows)
        csv += row.name + "," + row.address + "," + row.number + "\r\n";
    return csv;
}

/**
 * The lines of a file the CLI wrote (output or report: code page 932, every value quoted, CR LF)
 * as UTF-8 values, the title line first. A value holds no quote in these files.
 */
inline std::vector<std::vector<std::string>> ReadQuotedCsv(std::string_view cp932) {
    std::vector<std::vector<std::string>> lines;
    // The whole file is converted first and then split on CR LF.
    const std::string text = Cp932ToUtf8(cp932);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        // A last line without CR LF runs to the end of the text. start = end + 2 then passes the
        // size and ends the loop, so a trailing CR LF adds no empty line.
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> values;
        const std::string_view line(text.data() + start, end - start);
        for (std::size_t pos = 0; pos < line.size();) {
            // Each value is the text between a pair of quotes; commas and anything else outside
            // quotes are skipped, so an unquoted value would not appear.
            const std::size_t open = line.find('"', pos);
            const std::size_t close =
                open == std::string_view::npos ? open : line.find('"', open + 1);
            // An unmatched quote ends the values of this line.
            if (close == std::string_view::npos) break;
            // For example, the line "a","" gives the values a and an empty string.
            values.emplace_back(line.substr(open + 1, close - open - 1));
            pos = close + 1;
        }
        lines.push_back(std::move(values));
        start = end + 2;
    }
    return lines;
}

}  // namespace velmora::test
