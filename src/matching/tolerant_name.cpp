#include "matching/tolerant_name.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "matching/legal_form.h"
#include "text/cp932_text.h"
#include "text/encoding.h"
#include "texts/report_texts.h"

namespace velmora {
namespace {

// Old and variant kanji forms and the form the key writes instead. Only pairs of which both sides
// exist in code page 932; a test holds every entry to that.
constexpr VariantFormEntry kVariantForms[] = {
    // The 常用漢字表 (内閣告示, 2010) gives each of these old forms in brackets beside its common
    // form.
    {"亞", "亜"},
    {"惡", "悪"},
    {"壓", "圧"},
    {"圍", "囲"},
    {"醫", "医"},
    {"爲", "為"},
    {"壹", "壱"},
    {"隱", "隠"},
    {"榮", "栄"},
    {"營", "営"},
    {"衞", "衛"},
    {"驛", "駅"},
    {"圓", "円"},
    {"鹽", "塩"},
    {"艷", "艶"},
    {"應", "応"},
    {"歐", "欧"},
    {"毆", "殴"},
    {"櫻", "桜"},
    {"奧", "奥"},
    {"橫", "横"},
    {"穩", "穏"},
    {"假", "仮"},
    {"價", "価"},
    {"畫", "画"},
    {"會", "会"},
    {"繪", "絵"},
    {"壞", "壊"},
    {"懷", "懐"},
    {"擴", "拡"},
    {"殼", "殻"},
    {"覺", "覚"},
    {"學", "学"},
    {"嶽", "岳"},
    {"樂", "楽"},
    {"罐", "缶"},
    {"卷", "巻"},
    {"陷", "陥"},
    {"勸", "勧"},
    {"寬", "寛"},
    {"關", "関"},
    {"歡", "歓"},
    {"觀", "観"},
    {"氣", "気"},
    {"歸", "帰"},
    {"龜", "亀"},
    {"僞", "偽"},
    {"戲", "戯"},
    {"犧", "犠"},
    {"舊", "旧"},
    {"據", "拠"},
    {"擧", "挙"},
    {"峽", "峡"},
    {"挾", "挟"},
    {"狹", "狭"},
    {"鄕", "郷"},
    {"曉", "暁"},
    {"區", "区"},
    {"驅", "駆"},
    {"勳", "勲"},
    {"薰", "薫"},
    {"徑", "径"},
    {"莖", "茎"},
    {"惠", "恵"},
    {"溪", "渓"},
    {"經", "経"},
    {"螢", "蛍"},
    {"輕", "軽"},
    {"繼", "継"},
    {"鷄", "鶏"},
    {"藝", "芸"},
    {"缺", "欠"},
    {"縣", "県"},
    {"儉", "倹"},
    {"劍", "剣"},
    {"險", "険"},
    {"圈", "圏"},
    {"檢", "検"},
    {"獻", "献"},
    {"權", "権"},
    {"顯", "顕"},
    {"驗", "験"},
    {"嚴", "厳"},
    {"廣", "広"},
    {"效", "効"},
    {"恆", "恒"},
    {"鑛", "鉱"},
    {"號", "号"},
    {"國", "国"},
    {"黑", "黒"},
    {"碎", "砕"},
    {"濟", "済"},
    {"齋", "斎"},
    {"劑", "剤"},
    {"雜", "雑"},
    {"參", "参"},
    {"棧", "桟"},
    {"蠶", "蚕"},
    {"慘", "惨"},
    {"贊", "賛"},
    {"殘", "残"},
    {"絲", "糸"},
    {"齒", "歯"},
    {"兒", "児"},
    {"辭", "辞"},
    {"濕", "湿"},
    {"實", "実"},
    {"寫", "写"},
    {"釋", "釈"},
    {"壽", "寿"},
    {"收", "収"},
    {"從", "従"},
    {"澁", "渋"},
    {"獸", "獣"},
    {"縱", "縦"},
    {"肅", "粛"},
    {"處", "処"},
    {"緖", "緒"},
    {"敍", "叙"},
    {"將", "将"},
    {"稱", "称"},
    {"燒", "焼"},
    {"證", "証"},
    {"奬", "奨"},
    {"條", "条"},
    {"乘", "乗"},
    {"淨", "浄"},
    {"剩", "剰"},
    {"疊", "畳"},
    {"繩", "縄"},
    {"壤", "壌"},
    {"孃", "嬢"},
    {"讓", "譲"},
    {"釀", "醸"},
    {"觸", "触"},
    {"囑", "嘱"},
    {"眞", "真"},
    {"寢", "寝"},
    {"愼", "慎"},
    {"盡", "尽"},
    {"圖", "図"},
    {"粹", "粋"},
    {"醉", "酔"},
    {"穗", "穂"},
    {"隨", "随"},
    {"髓", "髄"},
    {"樞", "枢"},
    {"數", "数"},
    {"瀨", "瀬"},
    {"聲", "声"},
    {"齊", "斉"},
    {"靜", "静"},
    {"竊", "窃"},
    {"攝", "摂"},
    {"專", "専"},
    {"淺", "浅"},
    {"戰", "戦"},
    {"踐", "践"},
    {"錢", "銭"},
    {"潛", "潜"},
    {"纖", "繊"},
    {"禪", "禅"},
    {"雙", "双"},
    {"壯", "壮"},
    {"爭", "争"},
    {"莊", "荘"},
    {"搜", "捜"},
    {"插", "挿"},
    {"曾", "曽"},
    {"裝", "装"},
    {"總", "総"},
    {"騷", "騒"},
    {"增", "増"},
    {"藏", "蔵"},
    {"臟", "臓"},
    {"屬", "属"},
    {"續", "続"},
    {"墮", "堕"},
    {"對", "対"},
    {"體", "体"},
    {"帶", "帯"},
    {"滯", "滞"},
    {"臺", "台"},
    {"瀧", "滝"},
    {"擇", "択"},
    {"澤", "沢"},
    {"擔", "担"},
    {"單", "単"},
    {"膽", "胆"},
    {"團", "団"},
    {"斷", "断"},
    {"彈", "弾"},
    {"遲", "遅"},
    {"癡", "痴"},
    {"蟲", "虫"},
    {"晝", "昼"},
    {"鑄", "鋳"},
    {"廳", "庁"},
    {"聽", "聴"},
    {"敕", "勅"},
    {"鎭", "鎮"},
    {"遞", "逓"},
    {"鐵", "鉄"},
    {"點", "点"},
    {"轉", "転"},
    {"傳", "伝"},
    {"燈", "灯"},
    {"當", "当"},
    {"黨", "党"},
    {"盜", "盗"},
    {"稻", "稲"},
    {"德", "徳"},
    {"獨", "独"},
    {"讀", "読"},
    {"屆", "届"},
    {"貳", "弐"},
    {"惱", "悩"},
    {"腦", "脳"},
    {"霸", "覇"},
    {"拜", "拝"},
    {"廢", "廃"},
    {"賣", "売"},
    {"麥", "麦"},
    {"發", "発"},
    {"髮", "髪"},
    {"拔", "抜"},
    {"蠻", "蛮"},
    {"祕", "秘"},
    {"濱", "浜"},
    {"甁", "瓶"},
    {"拂", "払"},
    {"佛", "仏"},
    {"竝", "並"},
    {"餠", "餅"},
    {"邊", "辺"},
    {"變", "変"},
    {"辯", "弁"},
    {"辨", "弁"},
    {"瓣", "弁"},
    {"寶", "宝"},
    {"豐", "豊"},
    {"襃", "褒"},
    {"飜", "翻"},
    {"萬", "万"},
    {"滿", "満"},
    {"默", "黙"},
    {"彌", "弥"},
    {"譯", "訳"},
    {"藥", "薬"},
    {"與", "与"},
    {"豫", "予"},
    {"餘", "余"},
    {"譽", "誉"},
    {"搖", "揺"},
    {"樣", "様"},
    {"謠", "謡"},
    {"來", "来"},
    {"賴", "頼"},
    {"亂", "乱"},
    {"覽", "覧"},
    {"龍", "竜"},
    {"兩", "両"},
    {"獵", "猟"},
    {"綠", "緑"},
    {"壘", "塁"},
    {"禮", "礼"},
    {"勵", "励"},
    {"靈", "霊"},
    {"齡", "齢"},
    {"戀", "恋"},
    {"爐", "炉"},
    {"勞", "労"},
    {"郞", "郎"},
    {"樓", "楼"},
    {"灣", "湾"},
    // CJK compatibility ideographs of the IBM extensions: Unicode decomposes each canonically into
    // its unified ideograph (NFC), which code page 932 also has.
    {"\uF929", "\u6717"},
    {"\uF9DC", "\u9686"},
    {"\uFA10", "\u585A"},
    {"\uFA12", "\u6674"},
    {"\uFA16", "\u732A"},
    {"\uFA17", "\u76CA"},
    {"\uFA18", "\u793C"},
    {"\uFA19", "\u795E"},
    {"\uFA1A", "\u7965"},
    {"\uFA1B", "\u798F"},
    {"\uFA1C", "\u9756"},
    {"\uFA1D", "\u7CBE"},
    {"\uFA1E", "\u7FBD"},
    {"\uFA22", "\u8AF8"},
    {"\uFA25", "\u9038"},
    {"\uFA26", "\u90FD"},
    {"\uFA2A", "\u98EF"},
    {"\uFA2B", "\u98FC"},
    {"\uFA2C", "\u9928"},
    {"\uFA2D", "\u9DB4"},
    // Variants that surnames keep in company names, so that the register and a list write the
    // same name either way (髙橋/高橋, 山﨑/山崎, 渡邉/渡辺, 濵田/浜田, 嶋田/島田, 槇野/槙野,
    // 冨田/富田).
    {"髙", "高"},
    {"﨑", "崎"},
    {"邉", "辺"},
    {"濵", "浜"},
    {"嶋", "島"},
    {"嶌", "島"},
    {"槇", "槙"},
    {"冨", "富"},
};

// The legal forms the key splits off, written out in full, with the abbreviation bank transfer
// files write them under: the 法人略語 of the Zenginkyo (全銀協) format, as banks publish it for
// their transfer forms, in half-width katakana. None where one abbreviation stands for several of
// these forms (イ for the four medical ones, シヤ, ザイ, ダイ), as the form could not be told.
// The bracketed abbreviations, (株) and the like, are LegalFormAbbreviations': see BuildLegalForms.
struct LegalFormSource {
    const char* fullName;
    const char* bankAbbreviation;
};

constexpr LegalFormSource kLegalForms[] = {
    {"株式会社", "ｶ"},
    {"有限会社", "ﾕ"},
    {"合名会社", "ﾒ"},
    {"合資会社", "ｼ"},
    {"合同会社", "ﾄﾞ"},
    {"相互会社", "ｿ"},
    {"学校法人", "ｶﾞｸ"},
    {"宗教法人", "ｼﾕｳ"},
    {"社会福祉法人", "ﾌｸ"},
    {"更生保護法人", "ﾎｺﾞ"},
    {"特定非営利活動法人", "ﾄｸﾋ"},
    {"独立行政法人", "ﾄﾞｸ"},
    {"地方独立行政法人", "ﾁﾄﾞｸ"},
    {"弁護士法人", "ﾍﾞﾝ"},
    {"行政書士法人", "ｷﾞﾖ"},
    {"司法書士法人", "ｼﾎｳ"},
    {"税理士法人", "ｾﾞｲ"},
    {"社会保険労務士法人", "ﾛｳﾑ"},
    {"農事組合法人", "ﾉｳ"},
    {"管理組合法人", "ｶﾝﾘ"},
    {"医療法人", nullptr},
    {"医療法人社団", nullptr},
    {"医療法人財団", nullptr},
    {"社会医療法人", nullptr},
    {"一般社団法人", nullptr},
    {"公益社団法人", nullptr},
    {"一般財団法人", nullptr},
    {"公益財団法人", nullptr},
    {"国立大学法人", nullptr},
    {"公立大学法人", nullptr},
};

// Legal forms spelled out in kana, as lists copied from account holders' names or typed by their
// reading write them (ｶﾌﾞｼｷｶﾞｲｼｬﾔﾏﾀﾞ): 会社 read ガイシャ or カイシャ, and with the large ヤ of
// bank files, which have no small kana (ｶﾞｲｼﾔ). No registered name spells its legal form so.
struct KanaLegalForm {
    const char* fullName;
    const char* reading;  // without 会社
};

constexpr KanaLegalForm kKanaLegalForms[] = {
    {"株式会社", "カブシキ"},
    {"有限会社", "ユウゲン"},
    {"合同会社", "ゴウドウ"},
};
constexpr const char* kKanaCompany[] = {"ガイシャ", "カイシャ", "ガイシヤ", "カイシヤ"};

// Half-width katakana and the full-width kana they stand for (JIS X 0201 to JIS X 0208, as
// Unicode's compatibility decomposition has them), in the same order; ･ is a middle dot and goes.
constexpr std::string_view kHalfWidthKana =
    "｡｢｣､ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ";
constexpr std::string_view kFullWidthKana =
    "。「」、ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミ"
    "ムメモヤユヨラリルレロワン゛゜";
// A half-width kana followed by ﾞ or ﾟ is one voiced or semi-voiced kana.
constexpr std::string_view kVoiceable = "ｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎｳ";
constexpr std::string_view kVoiced = "ガギグゲゴザジズゼゾダヂヅデドバビブベボヴ";
constexpr std::string_view kSemiVoiceable = "ﾊﾋﾌﾍﾎ";
constexpr std::string_view kSemiVoiced = "パピプペポ";

// One character: its byte, or its lead byte << 8 | its trail byte.
using Code = std::uint16_t;

constexpr Code kDakuten = 0xDE;          // ﾞ
constexpr Code kHandakuten = 0xDF;       // ﾟ
constexpr Code kLongVowelMark = 0x815B;  // ー
constexpr Code kSmallKa = 0x8395;        // ヵ
constexpr Code kSmallKe = 0x8396;        // ヶ
constexpr Code kKatakanaKa = 0x834A;     // カ
constexpr Code kKatakanaKe = 0x8350;     // ケ

bool IsDash(Code code) {
    // - (also － once widths are folded), ー (also ｰ), ―, ‐
    return code == '-' || code == kLongVowelMark || code == 0x815C || code == 0x815D;
}

bool IsKana(Code code) {
    return (code >= 0x829F && code <= 0x82F1) ||  // ぁ-ん
           (code >= 0x8340 && code <= 0x8396) ||  // ァ-ヶ
           (code >= 0x8152 && code <= 0x8155);    // ヽヾゝゞ
}

bool IsDigit(Code code) { return code >= '0' && code <= '9'; }

bool IsKanji(Code code) {
    return (code >= 0x8157 && code <= 0x815A) ||  // 仝々〆〇
           (code >= 0x889F && code <= 0x9872) ||  // JIS X 0208 level 1
           (code >= 0x989F && code <= 0xEAA4) ||  // JIS X 0208 level 2
           (code >= 0xED40 && code <= 0xEEEC) ||  // NEC-selected IBM extensions
           (code >= 0xFA5C && code <= 0xFC4B);    // IBM extensions
}

// 0-59 for the lead bytes 81-9F and E0-FC.
std::size_t LeadSlot(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31; }
constexpr std::size_t kLeadSlots = 60;

void AppendCode(Code code, std::string& out) {
    if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
}

// The characters of a code page 932 text; a byte that forms none stands for itself.
std::vector<Code> CodesOf(std::string_view cp932) {
    std::vector<Code> codes;
    for (std::size_t pos = 0; pos < cp932.size();) {
        const std::size_t length = CharLengthAt(AsCp932(cp932), pos);
        const auto first = static_cast<unsigned char>(cp932[pos]);
        codes.push_back(length == 1 ? first
                                    : static_cast<Code>(
                                          first << 8 | static_cast<unsigned char>(cp932[pos + 1])));
        pos += length;
    }
    return codes;
}

std::string Utf8Of(char32_t codePoint) {
    std::string utf8;
    AppendCodePointAsUtf8(codePoint, utf8);
    return utf8;
}

// What one character becomes: up to three characters (㈱ is three), none when it is dropped.
struct Rule {
    std::uint8_t count = 0;
    std::array<Code, 3> codes{};
    NormalisationSet kinds;
};

constexpr NormalisationSet Only(NormalisationKind kind) {
    NormalisationSet set;
    set.Add(kind);
    return set;
}

Rule OneCode(Code code, NormalisationSet kinds) {
    Rule rule;
    rule.count = 1;
    rule.codes[0] = code;
    rule.kinds = kinds;
    return rule;
}

// How a pattern writes its legal form.
enum class Writing : std::uint8_t {
    InFull,        // 株式会社, also in old forms or widths
    Abbreviation,  // (株), ㈱, ｶ)
    Kana,          // ｶﾌﾞｼｷｶﾞｲｼｬ
};

// A legal form as it may stand at one end of a name, in normalised characters.
struct Pattern {
    std::vector<Code> codes;
    std::uint16_t form;  // index into Tables::forms
    Writing writing;
};

// The normalised characters of a name, each with what changed it. Names of up to kInline
// characters need no allocation.
class CodeBuffer {
  public:
    explicit CodeBuffer(std::size_t capacity) {
        if (capacity > kInline) {
            heapCodes_.resize(capacity);
            heapKinds_.resize(capacity);
            codes_ = heapCodes_.data();
            kinds_ = heapKinds_.data();
        }
    }
    Code* codes() { return codes_; }
    NormalisationSet* kinds() { return kinds_; }

  private:
    static constexpr std::size_t kInline = 512;
    std::array<Code, kInline> inlineCodes_;
    std::array<NormalisationSet, kInline> inlineKinds_;
    std::vector<Code> heapCodes_;
    std::vector<NormalisationSet> heapKinds_;
    Code* codes_ = inlineCodes_.data();
    NormalisationSet* kinds_ = inlineKinds_.data();
};

class Tables {
  public:
    Tables();

    // Normalises every character of `name` into `codes`/`kinds` (room for MaxCodes(name.size()))
    // and returns their number; `dropped` gets what dropped characters changed.
    std::size_t Normalise(std::string_view name, Code* codes, NormalisationSet* kinds,
                          NormalisationSet& dropped) const;
    static std::size_t MaxCodes(std::size_t bytes) { return bytes + bytes / 2 + 1; }

    // The longest legal form at the front of `codes`, or at its back, that leaves a name beside
    // it; null when none does. `kanaOnly` looks for one spelled in kana alone.
    const Pattern* FindFront(const Code* codes, std::size_t count, bool kanaOnly = false) const;
    const Pattern* FindBack(const Code* codes, std::size_t count, bool kanaOnly = false) const;

    // The characters of `text` with half-width katakana (and its voiced forms, ･ and ｰ) in full
    // width and nothing else changed; returns their number, room as for Normalise.
    std::size_t WidenKatakana(std::string_view text, Code* codes) const;

    std::string_view Form(std::uint16_t index) const { return forms_[index]; }

  private:
    void BuildCharacterRules();
    void BuildLegalForms();
    std::vector<Code> NormalisedCodes(std::string_view cp932) const;
    void AddPattern(std::vector<Pattern>& patterns, std::string_view cp932, std::uint16_t form,
                    Writing writing) const;

    std::vector<Rule> rules_;                  // [0] unused: rule 0 leaves a character as it is
    std::array<std::uint16_t, 256> single_{};  // rule of each single-byte character
    std::vector<std::uint16_t> double_;        // rule of each double-byte character, by LeadSlot
    std::array<Code, 256> voiced_{};           // ｶ → ガ when ﾞ follows; 0 when none
    std::array<Code, 256> semiVoiced_{};       // ﾊ → パ when ﾟ follows
    std::array<Code, 256> wideKana_{};         // ｱ → ア, ･ → ・; 0 for any other byte
    std::vector<std::string> forms_;           // legal forms in full, code page 932
    std::vector<Pattern> front_;               // by first character, longest first
    std::vector<Pattern> back_;                // by last character, longest first
};

Tables::Tables() : double_(kLeadSlots * 256) {
    BuildCharacterRules();
    BuildLegalForms();
}

void Tables::BuildCharacterRules() {
    // Rules by the character they apply to, for characters under their canonical code.
    std::unordered_map<Code, Rule> byCode;
    const auto codeOf = [](std::string_view utf8) {
        const std::vector<Code> codes = CodesOf(Utf8ToCp932(utf8));
        return codes.size() == 1 ? codes[0] : Code{'?'};
    };

    // Full-width forms of ASCII (U+FF01-FF5E) become ASCII, letters in upper case.
    for (unsigned ascii = 0x21; ascii <= 0x7E; ++ascii) {
        const Code wide = codeOf(Utf8Of(0xFF00 + ascii - 0x20));
        if (wide <= 0xFF) continue;  // not in code page 932
        const bool small = ascii >= 'a' && ascii <= 'z';
        Rule rule = OneCode(static_cast<Code>(small ? ascii - 0x20 : ascii),
                            Only(NormalisationKind::Width));
        if (small) rule.kinds.Add(NormalisationKind::LetterCase);
        byCode[wide] = rule;
    }
    const auto zip = [&](std::string_view fromUtf8, std::string_view toUtf8, auto&& use) {
        const std::vector<Code> from = CodesOf(Utf8ToCp932(fromUtf8));
        const std::vector<Code> to = CodesOf(Utf8ToCp932(toUtf8));
        for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) use(from[i], to[i]);
    };
    zip(kHalfWidthKana, kFullWidthKana, [&](Code from, Code to) {
        byCode[from] = OneCode(to, Only(NormalisationKind::Width));
        wideKana_[from & 0xFF] = to;
    });
    wideKana_[codeOf("･") & 0xFF] = codeOf("・");
    zip(kVoiceable, kVoiced, [&](Code from, Code to) { voiced_[from & 0xFF] = to; });
    zip(kSemiVoiceable, kSemiVoiced, [&](Code from, Code to) { semiVoiced_[from & 0xFF] = to; });
    for (const char* blank : {" ", "　", "・", "･"}) {
        Rule dropped;
        dropped.kinds.Add(NormalisationKind::SpaceOrDot);
        byCode[codeOf(blank)] = dropped;
    }
    // ㈱ and ㈲ as Unicode decomposes them; the one other such sign in code page 932, ㈹ (代表),
    // is no legal form.
    for (const auto& [sign, bracketed] : {std::pair{"㈱", "(株)"}, std::pair{"㈲", "(有)"}}) {
        const std::vector<Code> codes = CodesOf(Utf8ToCp932(bracketed));
        Rule rule;
        rule.count = static_cast<std::uint8_t>(codes.size());
        std::copy(codes.begin(), codes.end(), rule.codes.begin());
        rule.kinds.Add(NormalisationKind::LegalFormAbbreviation);
        byCode[codeOf(sign)] = rule;
    }
    for (const VariantFormEntry& entry : kVariantForms) {
        byCode[codeOf(entry.from)] =
            OneCode(codeOf(entry.to), Only(NormalisationKind::VariantForm));
    }

    const auto addRule = [&](const Rule& rule) {
        rules_.push_back(rule);
        return static_cast<std::uint16_t>(rules_.size() - 1);
    };
    rules_.emplace_back();
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (IsLeadByte(static_cast<unsigned char>(byte))) {
            // A lead byte without its trail: standing alone it could join whatever follows it
            // in the key.
            single_[byte] = addRule(OneCode('?', {}));
        } else if (byte >= 'a' && byte <= 'z') {
            single_[byte] = addRule(
                OneCode(static_cast<Code>(byte - 0x20), Only(NormalisationKind::LetterCase)));
        } else if (const auto found = byCode.find(static_cast<Code>(byte)); found != byCode.end()) {
            single_[byte] = addRule(found->second);
        }
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!IsTrailByte(static_cast<unsigned char>(trail))) continue;
            const Code code = static_cast<Code>(lead << 8 | trail);
            // The NEC and IBM extensions hold some characters twice, and the JIS rows hold some
            // of those again; the converter's own choice of code stands for all of them.
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = Cp932ToUtf8(bytes);
            Code canonical = code;
            if (utf8.find("\xEF\xBF\xBD") == std::string::npos) {
                const std::string back = Utf8ToCp932(utf8);
                if (back.size() == 2 && back != bytes &&
                    IsLeadByte(static_cast<unsigned char>(back[0])) && Cp932ToUtf8(back) == utf8) {
                    canonical = CodesOf(back)[0];
                }
            }
            const auto found = byCode.find(canonical);
            Rule rule = found != byCode.end() ? found->second : OneCode(canonical, {});
            if (canonical != code) rule.kinds.Add(NormalisationKind::DuplicateCode);
            if (rule.count == 1 && rule.codes[0] > 0xFF) {
                const auto ruleLead = static_cast<unsigned char>(rule.codes[0] >> 8);
                const auto ruleTrail = static_cast<unsigned char>(rule.codes[0] & 0xFF);
                const unsigned char upper = UpperCaseTrail(ruleLead, ruleTrail);
                if (upper != ruleTrail) {
                    rule.codes[0] = static_cast<Code>(ruleLead << 8 | upper);
                    rule.kinds.Add(NormalisationKind::LetterCase);
                }
            }
            if (rule.count == 1 && rule.codes[0] == code && rule.kinds.Empty()) continue;
            double_[LeadSlot(static_cast<unsigned char>(lead)) * 256 + trail] = addRule(rule);
        }
    }
}

std::size_t Tables::Normalise(std::string_view name, Code* codes, NormalisationSet* kinds,
                              NormalisationSet& dropped) const {
    std::size_t count = 0;
    const std::size_t size = name.size();
    for (std::size_t pos = 0; pos < size;) {
        const auto byte = static_cast<unsigned char>(name[pos]);
        const auto next = pos + 1 < size ? static_cast<unsigned char>(name[pos + 1]) : 0;
        Code code = byte;
        std::uint16_t ruleIndex;
        if (IsLeadByte(byte) && pos + 1 < size && IsTrailByte(next)) {
            code = static_cast<Code>(byte << 8 | next);
            ruleIndex = double_[LeadSlot(byte) * 256 + next];
            pos += 2;
        } else if (next == kDakuten && voiced_[byte] != 0) {
            codes[count] = voiced_[byte];
            kinds[count++] = Only(NormalisationKind::Width);
            pos += 2;
            continue;
        } else if (next == kHandakuten && semiVoiced_[byte] != 0) {
            codes[count] = semiVoiced_[byte];
            kinds[count++] = Only(NormalisationKind::Width);
            pos += 2;
            continue;
        } else {
            ruleIndex = single_[byte];
            pos += 1;
        }
        if (ruleIndex == 0) {
            codes[count] = code;
            kinds[count++] = NormalisationSet{};
            continue;
        }
        const Rule& rule = rules_[ruleIndex];
        if (rule.count == 0) dropped.Add(rule.kinds);
        for (std::size_t i = 0; i < rule.count; ++i) {
            codes[count] = rule.codes[i];
            kinds[count++] = rule.kinds;
        }
    }

    // Rules that depend on the neighbours, as normalised.
    for (std::size_t i = 1; i + 1 < count; ++i) {
        const Code before = codes[i - 1];
        const Code after = codes[i + 1];
        Code unified = codes[i];
        NormalisationKind kind = NormalisationKind::Dash;
        if (IsDash(codes[i])) {
            // A dash between two kana is a long vowel mark typed some other way, one between two
            // digits a hyphen.
            if (IsKana(before) && IsKana(after)) unified = kLongVowelMark;
            if (IsDigit(before) && IsDigit(after)) unified = '-';
        } else if ((codes[i] == kSmallKe || codes[i] == kSmallKa) && IsKanji(before) &&
                   IsKanji(after)) {
            // 霞ヶ浦 and 霞ケ浦 are the same place, written either way.
            unified = codes[i] == kSmallKe ? kKatakanaKe : kKatakanaKa;
            kind = NormalisationKind::SmallKe;
        }
        if (unified == codes[i]) continue;
        codes[i] = unified;
        kinds[i] = Only(kind);
    }
    return count;
}

std::vector<Code> Tables::NormalisedCodes(std::string_view cp932) const {
    std::vector<Code> codes(MaxCodes(cp932.size()));
    std::vector<NormalisationSet> kinds(codes.size());
    NormalisationSet dropped;
    codes.resize(Normalise(cp932, codes.data(), kinds.data(), dropped));
    return codes;
}

std::size_t Tables::WidenKatakana(std::string_view text, Code* codes) const {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        const auto next = pos + 1 < text.size() ? static_cast<unsigned char>(text[pos + 1]) : 0;
        if (IsLeadByte(byte) && IsTrailByte(next)) {
            codes[count++] = static_cast<Code>(byte << 8 | next);
            pos += 2;
        } else if (next == kDakuten && voiced_[byte] != 0) {
            codes[count++] = voiced_[byte];
            pos += 2;
        } else if (next == kHandakuten && semiVoiced_[byte] != 0) {
            codes[count++] = semiVoiced_[byte];
            pos += 2;
        } else {
            codes[count++] = wideKana_[byte] != 0 ? wideKana_[byte] : byte;
            pos += 1;
        }
    }
    return count;
}

void Tables::AddPattern(std::vector<Pattern>& patterns, std::string_view cp932, std::uint16_t form,
                        Writing writing) const {
    patterns.push_back(Pattern{NormalisedCodes(cp932), form, writing});
}

void Tables::BuildLegalForms() {
    for (const LegalFormSource& source : kLegalForms) {
        const auto form = static_cast<std::uint16_t>(forms_.size());
        const std::string full = Utf8ToCp932(source.fullName);
        forms_.push_back(full);
        AddPattern(front_, full, form, Writing::InFull);
        AddPattern(back_, full, form, Writing::InFull);

        // The bracketed abbreviations a run writes out, (株) and the like.
        for (const LegalFormAbbreviation& abbreviation : LegalFormAbbreviations()) {
            if (BytesOf(abbreviation.fullName) != full) continue;
            AddPattern(front_, BytesOf(abbreviation.bracketed), form, Writing::Abbreviation);
            AddPattern(back_, BytesOf(abbreviation.bracketed), form, Writing::Abbreviation);
        }

        for (const KanaLegalForm& spelled : kKanaLegalForms) {
            if (std::string_view(spelled.fullName) != source.fullName) continue;
            for (const char* company : kKanaCompany) {
                const std::string kana = Utf8ToCp932(std::string(spelled.reading) + company);
                AddPattern(front_, kana, form, Writing::Kana);
                AddPattern(back_, kana, form, Writing::Kana);
            }
        }

        // Bank files write ｶ)ﾔﾏﾀﾞ for a legal form in front, ﾔﾏﾀﾞ(ｶ behind, (ｶ) amid a name; the
        // last is also seen at either end.
        if (source.bankAbbreviation == nullptr) continue;
        const std::string kana = Utf8ToCp932(source.bankAbbreviation);
        AddPattern(front_, kana + ")", form, Writing::Abbreviation);
        AddPattern(front_, "(" + kana + ")", form, Writing::Abbreviation);
        AddPattern(back_, "(" + kana, form, Writing::Abbreviation);
        AddPattern(back_, "(" + kana + ")", form, Writing::Abbreviation);
    }
    std::sort(front_.begin(), front_.end(), [](const Pattern& a, const Pattern& b) {
        return a.codes.front() != b.codes.front() ? a.codes.front() < b.codes.front()
                                                  : a.codes.size() > b.codes.size();
    });
    std::sort(back_.begin(), back_.end(), [](const Pattern& a, const Pattern& b) {
        return a.codes.back() != b.codes.back() ? a.codes.back() < b.codes.back()
                                                : a.codes.size() > b.codes.size();
    });
}

const Pattern* Tables::FindFront(const Code* codes, std::size_t count, bool kanaOnly) const {
    if (count == 0) return nullptr;
    auto it = std::lower_bound(front_.begin(), front_.end(), codes[0],
                               [](const Pattern& p, Code code) { return p.codes.front() < code; });
    for (; it != front_.end() && it->codes.front() == codes[0]; ++it) {
        if (kanaOnly && it->writing != Writing::Kana) continue;
        if (it->codes.size() < count && std::equal(it->codes.begin(), it->codes.end(), codes)) {
            return &*it;
        }
    }
    return nullptr;
}

const Pattern* Tables::FindBack(const Code* codes, std::size_t count, bool kanaOnly) const {
    if (count == 0) return nullptr;
    const Code last = codes[count - 1];
    auto it = std::lower_bound(back_.begin(), back_.end(), last,
                               [](const Pattern& p, Code code) { return p.codes.back() < code; });
    for (; it != back_.end() && it->codes.back() == last; ++it) {
        if (kanaOnly && it->writing != Writing::Kana) continue;
        const std::size_t size = it->codes.size();
        if (size < count && std::equal(it->codes.begin(), it->codes.end(), codes + count - size)) {
            return &*it;
        }
    }
    return nullptr;
}

const Tables& TheTables() {
    static const Tables tables;
    return tables;
}

}  // namespace

std::vector<NormalisationKind> NormalisationSet::Kinds() const {
    std::vector<NormalisationKind> kinds;
    for (unsigned kind = 0; kind <= static_cast<unsigned>(NormalisationKind::LegalFormInKana);
         ++kind) {
        if (Contains(static_cast<NormalisationKind>(kind))) {
            kinds.push_back(static_cast<NormalisationKind>(kind));
        }
    }
    return kinds;
}

std::string_view NormalisationLabel(NormalisationKind kind) {
    switch (kind) {
        case NormalisationKind::Width:
            return messages::kNormalisedWidth;
        case NormalisationKind::LetterCase:
            return messages::kNormalisedLetterCase;
        case NormalisationKind::SpaceOrDot:
            return messages::kNormalisedSpaceOrDot;
        case NormalisationKind::Dash:
            return messages::kNormalisedDash;
        case NormalisationKind::SmallKe:
            return messages::kNormalisedSmallKe;
        case NormalisationKind::VariantForm:
            return messages::kNormalisedVariantForm;
        case NormalisationKind::DuplicateCode:
            return messages::kNormalisedDuplicateCode;
        case NormalisationKind::LegalFormAbbreviation:
            return messages::kNormalisedLegalFormAbbreviation;
        case NormalisationKind::LegalFormInKana:
            return messages::kNormalisedLegalFormInKana;
    }
    return {};
}

TolerantName MakeTolerantName(Cp932View name) {
    TolerantName tolerant;
    MakeTolerantName(name, tolerant);
    return tolerant;
}

void MakeTolerantName(Cp932View name, TolerantName& into) {
    // Keys are stored in the register: a character beyond code page 932 keys as "?", as it did
    // before such characters were kept.
    Cp932String folded;
    if (HoldsEscape(name)) folded = WithEscapesAsQuestionMarks(name);
    const std::string_view cp932Name = BytesOf(folded.empty() ? name : Cp932View(folded));
    const Tables& tables = TheTables();
    CodeBuffer buffer(Tables::MaxCodes(cp932Name.size()));
    Code* codes = buffer.codes();
    NormalisationSet* kinds = buffer.kinds();
    into.applied.Clear();
    const std::size_t count = tables.Normalise(cp932Name, codes, kinds, into.applied);

    std::size_t begin = 0;
    std::size_t end = count;
    into.legalForm = {};
    into.position = LegalFormPosition::None;
    const Pattern* legalForm = tables.FindFront(codes, count);
    if (legalForm != nullptr) {
        begin = legalForm->codes.size();
        into.position = LegalFormPosition::Front;
    } else if ((legalForm = tables.FindBack(codes, count)) != nullptr) {
        end = count - legalForm->codes.size();
        into.position = LegalFormPosition::Back;
    }
    if (legalForm != nullptr) {
        into.legalForm = tables.Form(legalForm->form);
        if (legalForm->writing == Writing::Abbreviation) {
            into.applied.Add(NormalisationKind::LegalFormAbbreviation);
        } else {
            // A legal form written out still tells how it was written (株式會社, ｶﾌﾞｼｷｶﾞｲｼｬ).
            const std::size_t formBegin = into.position == LegalFormPosition::Front ? 0 : end;
            for (std::size_t i = formBegin; i < formBegin + legalForm->codes.size(); ++i) {
                into.applied.Add(kinds[i]);
            }
            if (legalForm->writing == Writing::Kana) {
                into.applied.Add(NormalisationKind::LegalFormInKana);
            }
        }
    }

    // A name ends in a word, never in a hyphen: one right after kana at its end (センタ-株式会社)
    // is a long vowel mark typed another way, as between two kana.
    if (end - begin >= 2 && IsDash(codes[end - 1]) && codes[end - 1] != kLongVowelMark &&
        IsKana(codes[end - 2])) {
        codes[end - 1] = kLongVowelMark;
        kinds[end - 1] = Only(NormalisationKind::Dash);
    }

    into.key.clear();
    for (std::size_t i = begin; i < end; ++i) {
        AppendCode(codes[i], into.key);
        into.applied.Add(kinds[i]);
    }
}

Cp932String NormalisedText(Cp932View cp932Text) {
    CodeBuffer buffer(Tables::MaxCodes(cp932Text.size()));
    NormalisationSet dropped;
    const std::size_t count =
        TheTables().Normalise(BytesOf(cp932Text), buffer.codes(), buffer.kinds(), dropped);
    std::string text;
    for (std::size_t i = 0; i < count; ++i) AppendCode(buffer.codes()[i], text);
    return Cp932String(AsCp932(text));
}

Cp932String WithoutKanaLegalForm(Cp932View name) {
    const Tables& tables = TheTables();
    CodeBuffer buffer(Tables::MaxCodes(name.size()));
    Code* codes = buffer.codes();
    const std::size_t count = tables.WidenKatakana(BytesOf(name), codes);
    std::size_t begin = 0;
    std::size_t end = count;
    if (const Pattern* front = tables.FindFront(codes, count, true); front != nullptr) {
        begin = front->codes.size();
    } else if (const Pattern* back = tables.FindBack(codes, count, true); back != nullptr) {
        end = count - back->codes.size();
    } else {
        return {};
    }
    std::string rest;
    for (std::size_t i = begin; i < end; ++i) AppendCode(codes[i], rest);
    return Cp932String(AsCp932(rest));
}

bool SameLegalForm(const TolerantName& a, const TolerantName& b) {
    return a.legalForm == b.legalForm;
}

TolerantFit Fit(const TolerantName& listName, const TolerantName& candidate) {
    if (listName.key != candidate.key) return TolerantFit::None;
    if (listName.legalForm.empty()) {
        return candidate.legalForm.empty() ? TolerantFit::Same : TolerantFit::ListHasNoLegalForm;
    }
    if (!SameLegalForm(listName, candidate)) return TolerantFit::None;
    return listName.position == candidate.position ? TolerantFit::Same
                                                   : TolerantFit::LegalFormPositionDiffers;
}

std::string_view FitLabel(TolerantFit fit) {
    switch (fit) {
        case TolerantFit::None:
        case TolerantFit::Same:
            break;
        case TolerantFit::LegalFormPositionDiffers:
            return messages::kFitLegalFormPosition;
        case TolerantFit::ListHasNoLegalForm:
            return messages::kFitNoLegalForm;
    }
    return {};
}

std::span<const VariantFormEntry> VariantForms() { return kVariantForms; }

}  // namespace velmora
