#include "matching/tolerant_name.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "matching/legal_form.h"
#include "support/file_bytes.h"
#include "text/cp932_text.h"
#include "text/encoding.h"

namespace velmora {
namespace {

using test::Sjis;

// Kinds of a pair, both names together, as one string for readable failures: "W" width, "C" case,
// "S" spaces and dots, "D" dash, "K" ヶ, "V" variant form, "X" duplicate code, "L" abbreviation,
// "R" legal form spelled in kana (its reading).
std::string KindLetters(NormalisationSet set) {
    std::string letters;
    for (NormalisationKind kind : set.Kinds()) letters += "WCSDKVXLR"[static_cast<int>(kind)];
    return letters;
}

const char* FitName(TolerantFit fit) {
    switch (fit) {
        case TolerantFit::None:
            return "None";
        case TolerantFit::Same:
            return "Same";
        case TolerantFit::LegalFormPositionDiffers:
            return "LegalFormPositionDiffers";
        case TolerantFit::ListHasNoLegalForm:
            return "ListHasNoLegalForm";
    }
    return "?";
}

struct PairCase {
    const char* list;       // UTF-8
    const char* register_;  // UTF-8
    TolerantFit fit;
    const char* kinds;  // what the two names' normalisations changed, see KindLetters
};

// List forms against register forms. Every normalisation, the legal forms in all their writings,
// and the names that must stay apart.
const PairCase kPairs[] = {
    // Width, case
    {"ＡＢＣテック(株)", "ABCテック株式会社", TolerantFit::Same, "WL"},
    {"ａｂｃテック", "ABCテック", TolerantFit::Same, "WC"},
    {"abcテック", "ＡＢＣテック", TolerantFit::Same, "WC"},
    {"第１工業", "第1工業", TolerantFit::Same, "W"},
    {"Ａ＆Ｂ商会", "A&B商会", TolerantFit::Same, "W"},
    {"ﾃﾞｰﾀﾊﾟｰｸ", "データパーク", TolerantFit::Same, "W"},
    {"ｳﾞｨﾗ", "ヴィラ", TolerantFit::Same, "W"},
    {"ｶﾞｷﾞｸﾞｹﾞｺﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", "ガギグゲゴパピプペポ", TolerantFit::Same, "W"},
    {"ﾜﾞ", "ワ゛", TolerantFit::Same, "W"},  // ヷ is not in code page 932
    {"ｱﾞ", "ア゛", TolerantFit::Same, "W"},
    {"αβ企画", "ΑΒ企画", TolerantFit::Same, "C"},
    // Spaces and middle dots
    {"山田 商事", "山田商事", TolerantFit::Same, "S"},
    {"山田　商事", "山田商事", TolerantFit::Same, "S"},
    {"株式会社 山田", "株式会社山田", TolerantFit::Same, "S"},
    {"ヤマダ・ホールディングス", "ヤマダホールディングス", TolerantFit::Same, "S"},
    {"ﾔﾏﾀﾞ･ﾎｰﾙﾃﾞｨﾝｸﾞｽ", "ヤマダホールディングス", TolerantFit::Same, "WS"},
    // Dashes between kana or digits; elsewhere, but at a name's end, each stays what it is
    {"デ－タ", "データ", TolerantFit::Same, "D"},
    {"デ-タ", "データ", TolerantFit::Same, "D"},
    {"デ―タ", "データ", TolerantFit::Same, "D"},
    {"で‐た", "でーた", TolerantFit::Same, "D"},
    {"1-2工房", "1－2工房", TolerantFit::Same, "W"},
    {"1―2工房", "1-2工房", TolerantFit::Same, "D"},
    {"１ー２工房", "1-2工房", TolerantFit::Same, "WD"},
    {"A-B", "A―B", TolerantFit::None, ""},
    {"山田―商店", "山田ー商店", TolerantFit::None, ""},
    // A hyphen that ends a name after kana is a long vowel mark, before a legal form too
    {"データ－", "データー", TolerantFit::Same, "D"},
    {"センタ-株式会社", "センター株式会社", TolerantFit::Same, "D"},
    {"株式会社センタ－", "株式会社センター", TolerantFit::Same, "D"},
    {"センタ-2", "センター2", TolerantFit::None, ""},
    {"山田-", "山田ー", TolerantFit::None, ""},
    // ヶ and ヵ between kanji
    {"霞ヶ浦開発", "霞ケ浦開発", TolerantFit::Same, "K"},
    {"三ヵ所", "三カ所", TolerantFit::Same, "K"},
    {"アヶ", "アケ", TolerantFit::None, ""},
    {"霞ヶ", "霞ケ", TolerantFit::None, ""},
    {"三ヵ所", "三ヶ所", TolerantFit::None, "K"},
    // Old and variant forms
    {"髙橋工業", "高橋工業", TolerantFit::Same, "V"},
    {"山﨑建設", "山崎建設", TolerantFit::Same, "V"},
    {"渡邊商店", "渡辺商店", TolerantFit::Same, "V"},
    {"渡邉商店", "渡辺商店", TolerantFit::Same, "V"},
    {"澤田", "沢田", TolerantFit::Same, "V"},
    {"濱田", "浜田", TolerantFit::Same, "V"},
    {"濵田", "浜田", TolerantFit::Same, "V"},
    {"齋藤", "斎藤", TolerantFit::Same, "V"},
    {"齊藤", "斉藤", TolerantFit::Same, "V"},
    {"齊藤", "斎藤", TolerantFit::None, "V"},  // 齊 is the old 斉, not 斎
    {"德永", "徳永", TolerantFit::Same, "V"},
    {"櫻井", "桜井", TolerantFit::Same, "V"},
    {"廣田", "広田", TolerantFit::Same, "V"},
    {"國分", "国分", TolerantFit::Same, "V"},
    {"學習社", "学習社", TolerantFit::Same, "V"},
    {"日本會館", "日本会館", TolerantFit::Same, "V"},
    {"關西電機", "関西電機", TolerantFit::Same, "V"},
    {"嶋田", "島田", TolerantFit::Same, "V"},
    {"嶌田", "島田", TolerantFit::Same, "V"},
    {"槇野", "槙野", TolerantFit::Same, "V"},
    {"冨田", "富田", TolerantFit::Same, "V"},
    {"\uF9DC盛", "隆盛", TolerantFit::Same, "V"},
    {"\uFA12海", "晴海", TolerantFit::Same, "V"},
    {"\uFA19田", "神田", TolerantFit::Same, "V"},
    {"株式會社山田", "株式会社山田", TolerantFit::Same, "V"},
    // Legal forms written out, bracketed, enclosed, as bank files write them
    {"(株)山田", "株式会社山田", TolerantFit::Same, "L"},
    {"（株）山田", "株式会社山田", TolerantFit::Same, "L"},
    {"㈱山田", "株式会社山田", TolerantFit::Same, "L"},
    {"山田㈲", "山田有限会社", TolerantFit::Same, "L"},
    {"(有)山田", "有限会社山田", TolerantFit::Same, "L"},
    {"（同）アカネ", "合同会社アカネ", TolerantFit::Same, "L"},
    {"（合）アカネ", "合同会社アカネ", TolerantFit::Same, "L"},
    {"（名）山田屋", "合名会社山田屋", TolerantFit::Same, "L"},
    {"（一社）山田会", "一般社団法人山田会", TolerantFit::Same, "L"},
    {"（一財）山田会", "一般財団法人山田会", TolerantFit::Same, "L"},
    {"（特非）山田会", "特定非営利活動法人山田会", TolerantFit::Same, "L"},
    {"（医）山田会", "医療法人山田会", TolerantFit::Same, "L"},
    {"（学）山田学園", "学校法人山田学園", TolerantFit::Same, "L"},
    {"ｶ)ﾔﾏﾀﾞ", "株式会社ヤマダ", TolerantFit::Same, "WL"},
    {"(ｶ)ﾔﾏﾀﾞ", "株式会社ヤマダ", TolerantFit::Same, "WL"},
    {"ﾔﾏﾀﾞ(ｶ", "ヤマダ株式会社", TolerantFit::Same, "WL"},
    {"ﾔﾏﾀﾞ(ｶ)", "ヤマダ株式会社", TolerantFit::Same, "WL"},
    {"ﾕ)ﾔﾏﾀﾞ", "有限会社ヤマダ", TolerantFit::Same, "WL"},
    {"(ﾕ)ﾔﾏﾀﾞ", "有限会社ヤマダ", TolerantFit::Same, "WL"},
    {"ﾔﾏﾀﾞ(ﾕ", "ヤマダ有限会社", TolerantFit::Same, "WL"},
    {"ﾄﾞ)ｱｶﾈ", "合同会社アカネ", TolerantFit::Same, "WL"},
    {"ｱｶﾈ(ﾄﾞ)", "アカネ合同会社", TolerantFit::Same, "WL"},
    {"ｼ)ﾔﾏﾀﾞ", "合資会社ヤマダ", TolerantFit::Same, "WL"},
    {"ﾔﾏﾀﾞ(ﾒ", "ヤマダ合名会社", TolerantFit::Same, "WL"},
    {"ﾄｸﾋ)ﾔﾏﾀﾞｶｲ", "特定非営利活動法人ヤマダカイ", TolerantFit::Same, "WL"},
    {"山田（株）", "山田株式会社", TolerantFit::Same, "L"},
    // Legal forms spelled in kana, either reading of 会社, small or large ャ, either width
    {"ｶﾌﾞｼｷｶﾞｲｼｬﾔﾏﾀﾞ", "株式会社ヤマダ", TolerantFit::Same, "WR"},
    {"ｶﾌﾞｼｷｶｲｼｬﾔﾏﾀﾞ", "株式会社ヤマダ", TolerantFit::Same, "WR"},
    {"ｶﾌﾞｼｷｶﾞｲｼﾔﾔﾏﾀﾞ", "株式会社ヤマダ", TolerantFit::Same, "WR"},
    {"ﾔﾏﾀﾞｶﾌﾞｼｷｶﾞｲｼｬ", "ヤマダ株式会社", TolerantFit::Same, "WR"},
    {"ﾕｳｹﾞﾝｶﾞｲｼｬ ﾔﾏﾀﾞ", "有限会社ヤマダ", TolerantFit::Same, "WSR"},
    {"ﾔﾏﾀﾞﾕｳｹﾞﾝｶｲｼﾔ", "ヤマダ有限会社", TolerantFit::Same, "WR"},
    {"ｺﾞｳﾄﾞｳｶﾞｲｼｬｱｶﾈ", "合同会社アカネ", TolerantFit::Same, "WR"},
    {"カブシキガイシャヤマダ", "株式会社ヤマダ", TolerantFit::Same, "R"},
    {"アカネゴウドウガイシャ", "アカネ合同会社", TolerantFit::Same, "R"},
    {"カブシキガイシャ山田", "株式会社山田", TolerantFit::Same, "R"},
    {"ｶﾌﾞｼｷｶﾞｲｼｬﾔﾏﾀﾞ", "ヤマダ株式会社", TolerantFit::LegalFormPositionDiffers, "WR"},
    {"ｶﾌﾞｼｷｶﾞｲｼｬﾔﾏﾀﾞ", "有限会社ヤマダ", TolerantFit::None, "WR"},
    {"ｺﾞｳﾄﾞｳｶﾞｲｼｬｱｶﾈ", "株式会社アカネ", TolerantFit::None, "WR"},
    {"ﾔﾏﾀﾞｶﾌﾞｼｷ", "ヤマダ株式会社", TolerantFit::None, "W"},  // no 会社: a word, not the form
    {"ﾔﾏﾀﾞｶﾞｲｼｬ", "ヤマダ株式会社", TolerantFit::None, "W"},
    {"医療法人社団山田会", "医療法人社団山田会", TolerantFit::Same, ""},
    {"山田会地方独立行政法人", "山田会地方独立行政法人", TolerantFit::Same, ""},
    // The legal form at the other end, or only in the register
    {"山田(株)", "株式会社山田", TolerantFit::LegalFormPositionDiffers, "L"},
    {"株式会社山田", "山田株式会社", TolerantFit::LegalFormPositionDiffers, ""},
    {"ﾔﾏﾀﾞ(ｶ", "株式会社ヤマダ", TolerantFit::LegalFormPositionDiffers, "WL"},
    {"山田", "株式会社山田", TolerantFit::ListHasNoLegalForm, ""},
    {"ＡＢＣテック", "ABCテック株式会社", TolerantFit::ListHasNoLegalForm, "W"},
    {"山田会", "医療法人社団山田会", TolerantFit::ListHasNoLegalForm, ""},
    {"山田", "山田", TolerantFit::Same, ""},
    // Never a fit: another legal form, a legal form only in the list, near misses
    {"合同会社アカネ", "株式会社アカネ", TolerantFit::None, ""},
    {"(有)山田", "株式会社山田", TolerantFit::None, "L"},
    {"ｱｶﾈ(ﾄﾞ", "アカネ株式会社", TolerantFit::None, "WL"},
    {"（合）アカネ", "合名会社アカネ", TolerantFit::None, "L"},
    {"医療法人山田会", "医療法人社団山田会", TolerantFit::None, ""},
    {"独立行政法人山田機構", "地方独立行政法人山田機構", TolerantFit::None, ""},
    {"一般社団法人山田会", "公益社団法人山田会", TolerantFit::None, ""},
    {"株式会社山田", "山田", TolerantFit::None, ""},
    {"山田商事", "山田商事販売", TolerantFit::None, ""},
    {"山田商", "山田商事", TolerantFit::None, ""},
    {"株式会社山田", "株式会社山田商事", TolerantFit::None, ""},
    {"ABCテック", "ABCテクノ", TolerantFit::None, ""},
    {"山田", "山田", TolerantFit::Same, ""},
    {"山田㈹", "山田", TolerantFit::None, ""},  // ㈹ is 代表, no legal form
    {"(ｺﾞ)ﾔﾏﾀﾞ", "合同会社ヤマダ", TolerantFit::None, "W"},
    {"ﾔﾏﾀﾞ(ｲ", "ヤマダ医療法人", TolerantFit::None, "W"},  // イ stands for several forms
};

TEST(TolerantName, ListAndRegisterFormsFitAsTheTableSays) {
    for (const PairCase& c : kPairs) {
        const TolerantName list = MakeTolerantName(AsCp932(Sjis(c.list)));
        const TolerantName candidate = MakeTolerantName(AsCp932(Sjis(c.register_)));
        NormalisationSet both = list.applied;
        both.Add(candidate.applied);
        EXPECT_STREQ(FitName(Fit(list, candidate)), FitName(c.fit))
            << c.list << " / " << c.register_ << ": keys " << Cp932ToUtf8(list.key) << " / "
            << Cp932ToUtf8(candidate.key);
        EXPECT_EQ(KindLetters(both), c.kinds) << c.list << " / " << c.register_;
    }
}

TEST(TolerantName, SplitsOffTheLegalFormAtEitherEnd) {
    const struct {
        const char* name;
        const char* key;
        const char* legalForm;
        LegalFormPosition position;
    } cases[] = {
        {"㈱山田", "山田", "株式会社", LegalFormPosition::Front},
        {"ＡＢＣテック(株)", "ABCテック", "株式会社", LegalFormPosition::Back},
        {"ｶ)ﾔﾏﾀﾞ", "ヤマダ", "株式会社", LegalFormPosition::Front},
        {"ﾔﾏﾀﾞ(ﾄﾞ", "ヤマダ", "合同会社", LegalFormPosition::Back},
        {"医療法人社団山田会", "山田会", "医療法人社団", LegalFormPosition::Front},
        {"山田会社会医療法人", "山田会", "社会医療法人", LegalFormPosition::Back},
        {"山田商事", "山田商事", "", LegalFormPosition::None},
        // Amid the name, or with no name beside it, a legal form stays in the key.
        {"山田(株)東京支店", "山田(株)東京支店", "", LegalFormPosition::None},
        {"株式会社", "株式会社", "", LegalFormPosition::None},
        {"(株)", "(株)", "", LegalFormPosition::None},
        {"㈱", "(株)", "", LegalFormPosition::None},
        // One legal form is split off, the one in front first.
        {"株式会社山田(有)", "山田(有)", "株式会社", LegalFormPosition::Front},
        {"ｶﾌﾞｼｷｶﾞｲｼｬﾔﾏﾀﾞ", "ヤマダ", "株式会社", LegalFormPosition::Front},
        {"ヤマダゴウドウカイシャ", "ヤマダ", "合同会社", LegalFormPosition::Back},
        {"ｶﾌﾞｼｷｶﾞｲｼｬ", "カブシキガイシャ", "", LegalFormPosition::None},
        {"ﾔﾏﾀﾞｶﾌﾞｼｷｶﾞｲｼｬﾋｶﾞｼ", "ヤマダカブシキガイシャヒガシ", "", LegalFormPosition::None},
        {"", "", "", LegalFormPosition::None},
        {"　・ ", "", "", LegalFormPosition::None},
    };
    for (const auto& c : cases) {
        const TolerantName name = MakeTolerantName(AsCp932(Sjis(c.name)));
        EXPECT_EQ(Cp932ToUtf8(name.key), c.key) << c.name;
        EXPECT_EQ(Cp932ToUtf8(name.legalForm), c.legalForm) << c.name;
        EXPECT_EQ(name.position, c.position) << c.name;
    }
}

// A key is what it is: made again from itself it changes nothing and finds no legal form.
TEST(TolerantName, KeyOfAKeyIsTheKey) {
    for (const PairCase& c : kPairs) {
        for (const char* utf8 : {c.list, c.register_}) {
            const TolerantName name = MakeTolerantName(AsCp932(Sjis(utf8)));
            const TolerantName again = MakeTolerantName(AsCp932(name.key));
            EXPECT_EQ(again.key, name.key) << utf8;
            EXPECT_TRUE(again.legalForm.empty()) << utf8;
            EXPECT_TRUE(again.applied.Empty()) << utf8 << ": " << KindLetters(again.applied);
        }
    }
}

TEST(TolerantName, ReusedResultIsTheFreshOne) {
    TolerantName reused;
    for (const PairCase& c : kPairs) {
        const std::string name = Sjis(c.list);
        MakeTolerantName(AsCp932(name), reused);
        const TolerantName fresh = MakeTolerantName(AsCp932(name));
        EXPECT_EQ(reused.key, fresh.key) << c.list;
        EXPECT_EQ(reused.legalForm, fresh.legalForm) << c.list;
        EXPECT_EQ(reused.position, fresh.position) << c.list;
        EXPECT_EQ(reused.applied, fresh.applied) << c.list;
    }
}

TEST(TolerantName, EveryVariantFormRoundTripsAndFoldsToItsCommonForm) {
    std::set<std::string_view> froms;
    std::set<std::string_view> tos;
    for (const VariantFormEntry& entry : VariantForms()) {
        tos.insert(entry.to);
        EXPECT_TRUE(froms.insert(entry.from).second) << entry.from << " twice";
    }
    for (const VariantFormEntry& entry : VariantForms()) {
        const std::string from = Utf8ToCp932(entry.from);
        const std::string to = Utf8ToCp932(entry.to);
        EXPECT_EQ(from.size(), 2u) << entry.from;
        EXPECT_EQ(to.size(), 2u) << entry.to;
        EXPECT_EQ(Cp932ToUtf8(from), entry.from);
        EXPECT_EQ(Cp932ToUtf8(to), entry.to);
        EXPECT_NE(from, to) << entry.from;
        EXPECT_EQ(tos.count(entry.from), 0u) << entry.from << " is also a common form";

        const TolerantName name = MakeTolerantName(AsCp932(from));
        EXPECT_EQ(name.key, to) << entry.from;
        EXPECT_TRUE(name.applied.Contains(NormalisationKind::VariantForm)) << entry.from;
    }
}

// The NEC and IBM extensions hold some characters twice; a list written elsewhere may use either
// code, the register the converter's.
TEST(TolerantName, DuplicateCodesOfTheExtensionsAreOneCharacter) {
    const struct {
        std::string bytes;
        const char* key;
        const char* legalForm;
    } cases[] = {
        {"\xEE\xE0\x8B\xB4", "高橋", ""},        // 髙 of the NEC-selected rows
        {"\xFB\xFC\x8B\xB4", "高橋", ""},        // 髙 of the IBM rows
        {"\x8E\x52\xED\x95", "山崎", ""},        // 﨑, NEC-selected
        {"\xEE\x62\x93\x63", "神田", ""},        // 神, NEC-selected
        {"\x87\x9A", "∵", ""},                   // ∵ of the NEC special row
        {"\xFA\x58\x8E\x52", "山", "株式会社"},  // ㈱ of the IBM rows
    };
    for (const auto& c : cases) {
        const TolerantName name = MakeTolerantName(AsCp932(c.bytes));
        EXPECT_EQ(Cp932ToUtf8(name.key), c.key) << c.key;
        EXPECT_EQ(Cp932ToUtf8(name.legalForm), c.legalForm) << c.key;
    }
    EXPECT_TRUE(
        MakeTolerantName(AsCp932("\x87\x9A")).applied.Contains(NormalisationKind::DuplicateCode));
    EXPECT_TRUE(MakeTolerantName(AsCp932("\x81\xE6")).applied.Empty());
}

TEST(TolerantName, BytesThatFormNoCharacterCannotJoinTheirNeighbours) {
    EXPECT_EQ(MakeTolerantName(AsCp932("\x82")).key, "?");
    // 82 then a space: dropping the space must not make 82 41 (Ａ) of "\x82" and "A".
    EXPECT_EQ(MakeTolerantName(AsCp932("\x82 A")).key, "?A");
    EXPECT_EQ(MakeTolerantName(AsCp932("\x82,a")).key, "?,A");
}

bool IsHan(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x3005 && c <= 0x3007);
}

bool IsKanaLetter(char32_t c) {
    return (c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E ||
           (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FD || c == 0x30FE;
}

char32_t OnlyCodePoint(const std::string& utf8) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    if (utf8.size() == 3 && (byte(0) & 0xF0) == 0xE0) {
        return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    }
    return 0;
}

// The neighbour rules must know kanji and kana as Unicode does, over the whole code page.
TEST(TolerantName, NeighbourRulesKnowKanjiAndKanaAsUnicodeDoes) {
    const std::string smallKe = Sjis("ヶ");
    const std::string bigKe = Sjis("ケ");
    const std::string dash = Sjis("―");
    const std::string longVowel = Sjis("ー");
    int kanji = 0;
    int kana = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!IsTrailByte(static_cast<unsigned char>(trail))) continue;
            const std::string character{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string normalised = MakeTolerantName(AsCp932(character)).key;
            if (normalised.size() != 2) continue;
            const char32_t c = OnlyCodePoint(Cp932ToUtf8(normalised));
            if (c == 0 || c == 0xFFFD) continue;

            const std::string aroundKe =
                MakeTolerantName(AsCp932(normalised + smallKe + normalised)).key;
            EXPECT_EQ(aroundKe == normalised + bigKe + normalised, IsHan(c))
                << std::hex << lead << trail;
            const std::string aroundDash =
                MakeTolerantName(AsCp932(normalised + dash + normalised)).key;
            EXPECT_EQ(aroundDash == normalised + longVowel + normalised, IsKanaLetter(c))
                << std::hex << lead << trail;
            kanji += IsHan(c);
            kana += IsKanaLetter(c);
        }
    }
    EXPECT_GT(kanji, 6000);  // the probe reached the kanji rows at all
    EXPECT_GT(kana, 150);
}

// ExpandLegalForm holds the bracketed abbreviations; every one it knows must be split off as the
// legal form it writes out. Probed with every character, and with pairs of the characters legal
// forms are made of.
TEST(TolerantName, EveryAbbreviationExpandLegalFormKnowsIsALegalForm) {
    const std::string open = Sjis("（");
    const std::string close = Sjis("）");
    const std::string name = Sjis("山田");
    int found = 0;
    const auto probe = [&](const std::string& inside) {
        const std::string bracketed = open + inside + close;
        const std::string expanded(BytesOf(ExpandLegalForm(AsCp932(bracketed))));
        if (expanded.find(open) != std::string::npos) return;  // not written out (or a blank)
        ++found;
        const TolerantName tolerant = MakeTolerantName(AsCp932(bracketed + name));
        EXPECT_EQ(tolerant.legalForm, expanded) << Cp932ToUtf8(bracketed);
        EXPECT_EQ(tolerant.key, name) << Cp932ToUtf8(bracketed);
    };
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (IsTrailByte(static_cast<unsigned char>(trail))) {
                probe({static_cast<char>(lead), static_cast<char>(trail)});
            }
        }
    }
    const std::string alphabet = Sjis(
        "一般公益社団財法人特定非営利活動医療学校宗教福祉会株式有限合同名資相互独立行政弁護士"
        "税理司書農事組管労務更生保護地方国公大");
    for (std::size_t i = 0; i < alphabet.size(); i += 2) {
        for (std::size_t j = 0; j < alphabet.size(); j += 2) {
            if (i != j) probe(alphabet.substr(i, 2) + alphabet.substr(j, 2));
        }
    }
    EXPECT_GE(found, 12);
}

// What the exact comparison finds equal, the tolerant one must too. Random names from the
// characters that fold, drop or join.
TEST(TolerantName, NamesTheExactComparisonFindsEqualHaveEqualKeys) {
    const std::string alphabet[] = {"a",        "A",          Sjis("ａ"), Sjis("Ａ"), Sjis("α"),
                                    Sjis("Α"),  Sjis("я"),    Sjis("Я"),  " ",        Sjis("　"),
                                    Sjis("ｶ"),  Sjis("ﾞ"),    Sjis("ー"), "-",        Sjis("ヶ"),
                                    Sjis("山"), Sjis("(株)"), "\x82",     "1",        Sjis("ア")};
    std::mt19937 random(11);
    const auto randomName = [&] {
        std::string name;
        const int length = static_cast<int>(random() % 6);
        for (int i = 0; i < length; ++i) name += alphabet[random() % std::size(alphabet)];
        return name;
    };
    int equalPairs = 0;
    for (int i = 0; i < 300000; ++i) {
        const std::string a = randomName();
        const std::string b = randomName();
        if (!EqualsIgnoringCase(AsCp932(a), AsCp932(b))) continue;
        equalPairs += a != b;
        const TolerantName ta = MakeTolerantName(AsCp932(a));
        const TolerantName tb = MakeTolerantName(AsCp932(b));
        EXPECT_EQ(ta.key, tb.key) << Cp932ToUtf8(a) << " / " << Cp932ToUtf8(b);
        EXPECT_TRUE(SameLegalForm(ta, tb)) << Cp932ToUtf8(a) << " / " << Cp932ToUtf8(b);
    }
    EXPECT_GT(equalPairs, 100);
}

}  // namespace
}  // namespace velmora
