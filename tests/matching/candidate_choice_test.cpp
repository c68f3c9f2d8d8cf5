/*
 * CandidateChoice takes the candidates a source offers for one list row and decides a RowMatch:
 * the result, how many candidates fit, the number filled and a detail note. Exact mode counts only
 * names the site's own comparison accepts. Tolerant mode also lets names fit under a tolerant key
 * and records each correction in the note. Candidates outside the row's prefecture are dropped, a
 * number offered twice counts once, and StreetKey tells namesakes apart. Offer is called per
 * candidate; WantsNamesakesElsewhere may then call for OfferElsewhere, and Decide ends. QueryName
 * says what to search for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matching/candidate_choice.h"
#include "matching/legal_form.h"
#include "support/file_bytes.h"

namespace velmora {
namespace {

using test::Cp932Of;
using test::Sjis;

// Three candidate numbers. kClosed is a note of the kind a source attaches to a closed
// corporation; the choice copies it into the detail only when its own candidate is filled.
constexpr const char* kFirst = "4010001087461";
constexpr const char* kSecond = "9120001135502";
constexpr const char* kThird = "7000012050002";
constexpr const char* kClosed = "閉鎖 2021-03-31 承継先 9120001135502";

// The row as PrepareNameSearch leaves it, every text code page 932; the texts are given in UTF-8.
NameSearch RowSearch(const char* listName, const char* address, const char* area,
                     const char* city) {
    NameSearch search;
    search.listName = Cp932Of(listName);
    // ExpandLegalForm writes out a bracketed abbreviation. Because exact mode compares this search
    // name, a bracketed list name still meets the written-out registered name.
    search.searchName = ExpandLegalForm(search.listName);
    // Prefecture and municipality are given apart from the address so that StreetKey can strip
    // them from the front of both the row's and the candidates' addresses.
    search.rowArea = Cp932Of(area);
    search.rowCity = Cp932Of(city);
    search.address = Cp932Of(address);
    return search;
}

// A candidate as a source offers it, in UTF-8.
struct Offered {
    const char* number;
    const char* name;
    const char* address;
    // An empty note adds nothing to the detail.
    const char* note = "";
};

// One expectation per row: the mode, the row's name and address, the offers in order, and the
// result, candidate count, number and detail that Decide must return.
struct ChoiceCase {
    const char* name;
    MatchMode mode;
    const char* listName;
    const char* address;
    std::vector<Offered> offered;
    MatchResult result;
    std::size_t candidates;
    const char* number;
    const char* detail;
    // These defaults are the prefecture and municipality of kRowAddress. A case that sets both
    // empty has a row with no known prefecture, so no candidate is dropped for its prefecture.
    const char* area = "東京都";
    const char* city = "大田区";
};

RowMatch Choose(const ChoiceCase& c) {
    const NameSearch search = RowSearch(c.listName, c.address, c.area, c.city);
    // Mode and search are fixed when the choice is built; each Offer adds one candidate and Decide
    // weighs them all.
    CandidateChoice choice(c.mode, search);
    // Offers go in the order listed, since several cases check that the order does not decide.
    for (const Offered& offered : c.offered) {
        const Cp932String name = Cp932Of(offered.name);
        const Cp932String address = Cp932Of(offered.address);
        choice.Offer({offered.number, name, address, offered.note});
    }
    return choice.Decide();
}

void ExpectChoices(const std::vector<ChoiceCase>& cases) {
    for (const ChoiceCase& c : cases) {
        const RowMatch match = Choose(c);
        // Results are compared by their labels, and each case's name is printed on failure.
        EXPECT_EQ(MatchResultLabel(match.result), MatchResultLabel(c.result)) << c.name;
        EXPECT_EQ(match.candidates, c.candidates) << c.name;
        EXPECT_EQ(match.number, c.number) << c.name;
        EXPECT_EQ(match.detail, c.detail) << c.name;
    }
}

// The row writes its street with half-width digits and the marks 丁目, 番 and 号. Most candidates
// write full-width digits, which StreetKey makes equal.
constexpr const char* kRowAddress = "東京都大田区蒲田1丁目2番3号";

// Only names equal to the search name count, with latin letter case ignored as the site ignores
// it. Width, variant kanji, a missing legal form or another legal form keep a candidate out. A
// candidate in another prefecture is dropped before counting, while a row without a prefecture
// keeps both candidates and stays Ambiguous. The note of the filled candidate is passed on; when
// the street decided, the street note comes first, joined by 、, and the count still covers both
// namesakes.
TEST(CandidateChoice, ExactModeFillsTheOneCandidateTheSiteComparisonAccepts) {
    constexpr auto kExact = MatchMode::Exact;
    ExpectChoices({
        {"one candidate",
         kExact,
         "株式会社山田製作所",
         kRowAddress,
         {{kFirst, "株式会社山田製作所", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::Match,
         1,
         kFirst,
         ""},
        {"no candidate",
         kExact,
         "株式会社山田製作所",
         kRowAddress,
         {},
         MatchResult::NotFound,
         0,
         "",
         ""},
        {"bracketed legal form written out",
         kExact,
         "（株）山田製作所",
         kRowAddress,
         {{kFirst, "株式会社山田製作所", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::Match,
         1,
         kFirst,
         ""},
        {"latin letter case is the site's own comparison",
         kExact,
         "abcテック株式会社",
         kRowAddress,
         {{kFirst, "ABCテック株式会社", "東京都大田区西蒲田７丁目１番１号"}},
         MatchResult::Match,
         1,
         kFirst,
         ""},
        {"other names are not counted",
         kExact,
         "株式会社山田製作所",
         kRowAddress,
         {{kFirst, "株式会社山田製作所東京", "東京都大田区蒲田１丁目２番３号"},
          {kSecond, "株式会社山田製作所", "東京都大田区蒲田１丁目２番３号"},
          {kThird, "山田製作所株式会社", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::Match,
         1,
         kSecond,
         ""},
        {"width is not folded",
         kExact,
         "ＡＢＣテック（株）",
         kRowAddress,
         {{kFirst, "ABCテック株式会社", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::NotFound,
         0,
         "",
         ""},
        {"variant kanji are not folded",
         kExact,
         "髙橋工業株式会社",
         kRowAddress,
         {{kFirst, "高橋工業株式会社", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::NotFound,
         0,
         "",
         ""},
        {"a name without legal form is not one with it",
         kExact,
         "丸山商店",
         kRowAddress,
         {{kFirst, "丸山商店有限会社", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::NotFound,
         0,
         "",
         ""},
        {"another legal form never matches",
         kExact,
         "合同会社アカネ",
         kRowAddress,
         {{kFirst, "株式会社アカネ", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::NotFound,
         0,
         "",
         ""},
        {"a candidate outside the row's prefecture is passed over",
         kExact,
         "株式会社山田製作所",
         kRowAddress,
         {{kFirst, "株式会社山田製作所", "神奈川県川崎市川崎区駅前本町１番地"},
          {kSecond, "株式会社山田製作所", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::Match,
         1,
         kSecond,
         ""},
        {"any prefecture when the row names none",
         kExact,
         "株式会社山田製作所",
         "蒲田1丁目2番3号",
         {{kFirst, "株式会社山田製作所", "神奈川県川崎市川崎区駅前本町１番地"},
          {kSecond, "株式会社山田製作所", "東京都大田区蒲田１丁目５番８号"}},
         MatchResult::Ambiguous,
         2,
         "",
         "特定できず",
         "",
         ""},
        // A page that shows one corporation twice (its name block again) is one candidate.
        {"the same number offered twice counts once",
         kExact,
         "株式会社山田製作所",
         kRowAddress,
         {{kFirst, "株式会社山田製作所", "東京都大田区蒲田１丁目２番３号"},
          {kFirst, "株式会社山田製作所", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::Match,
         1,
         kFirst,
         ""},
        {"the note of a closed corporation is passed on",
         kExact,
         "株式会社山田製作所",
         kRowAddress,
         {{kFirst, "株式会社山田製作所", "東京都大田区蒲田１丁目２番３号", kClosed}},
         MatchResult::Match,
         1,
         kFirst,
         kClosed},
        {"the note of the namesake at the row's street is passed on with it",
         kExact,
         "株式会社山田製作所",
         kRowAddress,
         {{kFirst, "株式会社山田製作所", "東京都大田区蒲田１丁目５番８号"},
          {kSecond, "株式会社山田製作所", "東京都大田区蒲田１丁目２番３号", kClosed}},
         MatchResult::Match,
         2,
         kSecond,
         "住所で特定、閉鎖 2021-03-31 承継先 9120001135502"},
    });
}

// The site lists namesakes in its own order; which one is first must not decide.
TEST(CandidateChoice, ExactModeTellsNamesakesApartByTheStreetOrLeavesTheRow) {
    constexpr auto kExact = MatchMode::Exact;
    constexpr const char* kName = "株式会社山田製作所";
    const Offered atRowStreet{kSecond, kName, "東京都大田区蒲田１丁目２番３号"};
    const Offered elsewhere1{kFirst, kName, "東京都大田区蒲田１丁目５番８号"};
    // elsewhere1 differs from the row only in block and lot, and elsewhere2 in the town name too;
    // only atRowStreet has the row's street key.
    const Offered elsewhere2{kThird, kName, "東京都大田区西蒲田７丁目１番１号"};
    // Exactly one namesake at the row's street is filled, whatever its place among the offers, and
    // the count covers all namesakes. No street in the row, no namesake at the street, or two at
    // it leave the row Ambiguous with no number. In the two-at-one-street case, "1-2-3" and the
    // full-width marks give the same street. Look-alike names are no namesakes, so one exact name
    // is filled with a count of 1 and no note.
    ExpectChoices({
        {"two, the street names the second",
         kExact,
         kName,
         kRowAddress,
         {elsewhere1, atRowStreet},
         MatchResult::Match,
         2,
         kSecond,
         "住所で特定"},
        {"three, the street names the last",
         kExact,
         kName,
         kRowAddress,
         {elsewhere1, elsewhere2, atRowStreet},
         MatchResult::Match,
         3,
         kSecond,
         "住所で特定"},
        {"two, the street names neither",
         kExact,
         kName,
         "東京都大田区蒲田3丁目9番9号",
         {elsewhere1, atRowStreet},
         MatchResult::Ambiguous,
         2,
         "",
         "特定できず"},
        {"three, no street in the list",
         kExact,
         kName,
         "東京都大田区",
         {elsewhere1, elsewhere2, atRowStreet},
         MatchResult::Ambiguous,
         3,
         "",
         "特定できず"},
        {"two at the same street",
         kExact,
         kName,
         kRowAddress,
         {atRowStreet, {kFirst, kName, "東京都大田区蒲田1-2-3"}},
         MatchResult::Ambiguous,
         2,
         "",
         "特定できず"},
        {"the street written in kanji numerals",
         kExact,
         kName,
         "東京都大田区蒲田一丁目二番三号",
         {elsewhere1, atRowStreet},
         MatchResult::Match,
         2,
         kSecond,
         "住所で特定"},
        // Only names the site's comparison accepts are namesakes: one of them is filled as ever.
        {"one exact name among look-alikes",
         kExact,
         kName,
         "東京都大田区",
         {{kFirst, "株式会社山田製作所東京", "東京都大田区蒲田１丁目５番８号"}, atRowStreet},
         MatchResult::Match,
         1,
         kSecond,
         ""},
    });
}

// Exact names are weighed as in exact mode: one is a Match and two are told apart by the street.
// Digits of either width, 丁目, 番, 番地, 号 and dash or long vowel signs all give one street, but a
// building name after the number makes it another street. A namesake outside the prefecture is
// dropped, which leaves a plain Match counted 1. Only the filled candidate's note is passed on,
// and an Ambiguous row carries none.
TEST(CandidateChoice, TolerantModeTellsExactNamesakesApartByTheStreet) {
    constexpr auto kTolerant = MatchMode::Tolerant;
    // Both namesakes carry the same name under the numbers kFirst and kSecond; each case gives
    // only their two addresses.
    const auto namesakes = [](const char* firstAddress, const char* secondAddress) {
        return std::vector<Offered>{{kFirst, "株式会社山田製作所", firstAddress},
                                    {kSecond, "株式会社山田製作所", secondAddress}};
    };
    ExpectChoices({
        {"one exact candidate",
         kTolerant,
         "株式会社山田製作所",
         kRowAddress,
         {{kFirst, "株式会社山田製作所", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::Match,
         1,
         kFirst,
         ""},
        {"no candidate",
         kTolerant,
         "株式会社山田製作所",
         kRowAddress,
         {},
         MatchResult::NotFound,
         0,
         "",
         ""},
        {"street in full-width digits with 丁目 番 号", kTolerant, "株式会社山田製作所",
         "東京都大田区蒲田1-2-3",
         namesakes("東京都大田区蒲田１丁目５番８号", "東京都大田区蒲田１丁目２番３号"),
         MatchResult::Match, 2, kSecond, "住所で特定"},
        {"street with 番地 against dashes", kTolerant, "株式会社山田製作所",
         "東京都大田区蒲田1丁目2番地3",
         namesakes("東京都大田区蒲田１－２－３", "東京都大田区蒲田１－５－８"), MatchResult::Match,
         2, kFirst, "住所で特定"},
        {"street with long vowel marks for dashes", kTolerant, "株式会社山田製作所",
         "東京都大田区蒲田１ー２ー３",
         namesakes("東京都大田区蒲田１丁目５番８号", "東京都大田区蒲田1丁目2番3号"),
         MatchResult::Match, 2, kSecond, "住所で特定"},
        {"neither at the row's street", kTolerant, "株式会社山田製作所", kRowAddress,
         namesakes("東京都大田区蒲田１丁目５番８号", "東京都大田区蒲田２丁目２番３号"),
         MatchResult::Ambiguous, 2, "", "特定できず"},
        {"both at the row's street", kTolerant, "株式会社山田製作所", kRowAddress,
         namesakes("東京都大田区蒲田１丁目２番３号", "東京都大田区蒲田1-2-3"),
         MatchResult::Ambiguous, 2, "", "特定できず"},
        {"the row gives no street", kTolerant, "株式会社山田製作所", "東京都大田区",
         namesakes("東京都大田区蒲田１丁目２番３号", "東京都大田区蒲田１丁目５番８号"),
         MatchResult::Ambiguous, 2, "", "特定できず"},
        {"a building after the number is part of the street", kTolerant, "株式会社山田製作所",
         kRowAddress,
         namesakes("東京都大田区蒲田１丁目２番３号　蒲田ビル５Ｆ",
                   "東京都大田区蒲田１丁目５番８号"),
         MatchResult::Ambiguous, 2, "", "特定できず"},
        {"a namesake outside the row's prefecture leaves one", kTolerant, "株式会社山田製作所",
         kRowAddress,
         namesakes("神奈川県川崎市川崎区駅前本町１番地", "東京都大田区蒲田１丁目５番８号"),
         MatchResult::Match, 1, kSecond, ""},
        {"the same number offered twice counts once",
         kTolerant,
         "株式会社山田製作所",
         kRowAddress,
         {{kFirst, "株式会社山田製作所", "東京都大田区蒲田１丁目５番８号"},
          {kFirst, "株式会社山田製作所", "東京都大田区蒲田１丁目５番８号"}},
         MatchResult::Match,
         1,
         kFirst,
         ""},
        {"the note of the one told by the street is passed on",
         kTolerant,
         "株式会社山田製作所",
         kRowAddress,
         {{kFirst, "株式会社山田製作所", "東京都大田区蒲田１丁目５番８号"},
          {kSecond, "株式会社山田製作所", "東京都大田区蒲田１丁目２番３号", kClosed},
          {kThird, "株式会社山田製作所", "東京都大田区蒲田３丁目２番３号", kClosed}},
         MatchResult::Match,
         3,
         kSecond,
         "住所で特定、閉鎖 2021-03-31 承継先 9120001135502"},
        {"no note when none is filled",
         kTolerant,
         "株式会社山田製作所",
         kRowAddress,
         {{kFirst, "株式会社山田製作所", "東京都大田区蒲田１丁目５番８号", kClosed},
          {kSecond, "株式会社山田製作所", "東京都大田区蒲田２丁目２番３号", kClosed}},
         MatchResult::Ambiguous,
         2,
         "",
         "特定できず"},
    });
}

// A fit under the tolerant key gives TolerantMatch, with each correction named in the note ahead
// of any street or closed note. The result is a plain Match when the filled candidate's name is
// exact. A name that fits in full outranks one whose legal form stands at the other end or is
// missing, and is then taken alone with a count of 1. When the street names one candidate and the
// best name fit is another, nothing is filled; the note lists the name-fit numbers, then the
// street's.
TEST(CandidateChoice, TolerantModeFillsOnlyWhatAloneFitsExactlyOrUnderTheTolerantKey) {
    constexpr auto kTolerant = MatchMode::Tolerant;
    // An exact name and its variant-kanji namesake rank alike, so without a street they stay
    // Ambiguous. Another legal form, however it is written, never fits, and neither does a fit
    // outside the prefecture.
    ExpectChoices({
        {"variant kanji of a surname",
         kTolerant,
         "髙橋工業株式会社",
         kRowAddress,
         {{kFirst, "高橋工業株式会社", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::TolerantMatch,
         1,
         kFirst,
         "旧字体・異体字"},
        // 高橋 and 髙橋 both fit a list that writes either; when the street names the one and the
        // exact name the other, neither is taken.
        {"the street names a variant namesake, the exact name another: none",
         kTolerant,
         "髙橋工業株式会社",
         kRowAddress,
         {{kFirst, "高橋工業株式会社", "東京都大田区蒲田１丁目２番３号"},
          {kSecond, "髙橋工業株式会社", "東京都大田区蒲田１丁目５番８号"}},
         MatchResult::Ambiguous,
         2,
         "",
         "名称と住所が別の法人を指す、名称一致 9120001135502、住所一致 4010001087461"},
        {"the street names a variant namesake, the exact name two others: none, all named",
         kTolerant,
         "高橋工業株式会社",
         kRowAddress,
         {{kFirst, "高橋工業株式会社", "東京都大田区蒲田３丁目１番１号"},
          {kSecond, "髙橋工業株式会社", "東京都大田区蒲田１－２－３"},
          {kThird, "高橋工業株式会社", "東京都大田区蒲田１丁目５番８号"}},
         MatchResult::Ambiguous,
         3,
         "",
         "名称と住所が別の法人を指す、名称一致 4010001087461 7000012050002、住所一致 "
         "9120001135502"},
        {"the street and the exact name agree beside a variant namesake",
         kTolerant,
         "髙橋工業株式会社",
         kRowAddress,
         {{kFirst, "高橋工業株式会社", "東京都大田区蒲田１丁目５番８号"},
          {kSecond, "髙橋工業株式会社", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::Match,
         2,
         kSecond,
         "住所で特定"},
        {"an exact name beside its variant namesake, no street: none",
         kTolerant,
         "高橋工業株式会社",
         "東京都大田区",
         {{kFirst, "髙橋工業株式会社", "東京都大田区蒲田１丁目２番３号"},
          {kSecond, "高橋工業株式会社", "東京都大田区蒲田１丁目５番８号"}},
         MatchResult::Ambiguous,
         2,
         "",
         "特定できず"},
        {"an exact name beside its variant namesake, told apart by the street",
         kTolerant,
         "高橋工業株式会社",
         "東京都大田区蒲田1-5-8",
         {{kFirst, "髙橋工業株式会社", "東京都大田区蒲田１丁目２番３号"},
          {kSecond, "高橋工業株式会社", "東京都大田区蒲田１丁目５番８号"}},
         MatchResult::Match,
         2,
         kSecond,
         "住所で特定"},
        {"small ke between kanji",
         kTolerant,
         "霞ケ浦物産株式会社",
         "茨城県土浦市大和町1-1",
         {{kFirst, "霞ヶ浦物産株式会社", "茨城県土浦市大和町１－１"}},
         MatchResult::TolerantMatch,
         1,
         kFirst,
         "ヶ・ケ",
         "茨城県",
         "土浦市"},
        {"half-width katakana of a bank file, legal form in front",
         kTolerant,
         "ｶ）ﾔﾏﾀﾞﾃﾞﾝｷ",
         kRowAddress,
         {{kFirst, "株式会社ヤマダデンキ", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::TolerantMatch,
         1,
         kFirst,
         "全角半角、法人格の略記"},
        {"half-width katakana of a bank file, legal form behind",
         kTolerant,
         "ﾔﾏﾀﾞﾃﾞﾝｷ（ｶ",
         kRowAddress,
         {{kFirst, "ヤマダデンキ株式会社", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::TolerantMatch,
         1,
         kFirst,
         "全角半角、法人格の略記"},
        {"legal form spelled in half-width kana in front",
         kTolerant,
         "ｶﾌﾞｼｷｶﾞｲｼｬ ﾔﾏﾀﾞﾃﾞﾝｷ",
         kRowAddress,
         {{kFirst, "株式会社ヤマダデンキ", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::TolerantMatch,
         1,
         kFirst,
         "全角半角、空白・中黒、法人格のカナ表記"},
        {"legal form spelled in katakana behind",
         kTolerant,
         "ヤマダデンキユウゲンガイシャ",
         kRowAddress,
         {{kFirst, "ヤマダデンキ有限会社", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::TolerantMatch,
         1,
         kFirst,
         "法人格のカナ表記"},
        {"legal form spelled in kana is another company's",
         kTolerant,
         "ｺﾞｳﾄﾞｳｶﾞｲｼｬｱｶﾈ",
         kRowAddress,
         {{kFirst, "株式会社アカネ", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::NotFound,
         0,
         "",
         ""},
        {"full-width letters and a bracketed legal form",
         kTolerant,
         "ＡＢＣテック（株）",
         kRowAddress,
         {{kFirst, "ABCテック株式会社", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::TolerantMatch,
         1,
         kFirst,
         "全角半角、法人格の略記"},
        {"a list name without legal form fits one candidate",
         kTolerant,
         "丸山商店",
         kRowAddress,
         {{kFirst, "丸山商店有限会社", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::TolerantMatch,
         1,
         kFirst,
         "法人格なし"},
        {"a list name without legal form fitting two: the street decides",
         kTolerant,
         "丸山商店",
         kRowAddress,
         {{kFirst, "丸山商店有限会社", "東京都大田区蒲田１丁目２番３号"},
          {kSecond, "株式会社丸山商店", "東京都大田区蒲田１丁目５番８号"}},
         MatchResult::TolerantMatch,
         2,
         kFirst,
         "法人格なし、住所で特定"},
        {"a list name without legal form fitting two, neither at the street",
         kTolerant,
         "丸山商店",
         kRowAddress,
         {{kFirst, "丸山商店有限会社", "東京都大田区蒲田１丁目２番５号"},
          {kSecond, "株式会社丸山商店", "東京都大田区蒲田１丁目５番８号"}},
         MatchResult::Ambiguous,
         2,
         "",
         "特定できず"},
        // Group companies often share a building: then nothing tells them apart.
        {"a list name without legal form fitting two at one street fills none",
         kTolerant,
         "丸山商店",
         kRowAddress,
         {{kFirst, "丸山商店有限会社", "東京都大田区蒲田１丁目２番３号"},
          {kSecond, "株式会社丸山商店", "東京都大田区蒲田１－２－３"}},
         MatchResult::Ambiguous,
         2,
         "",
         "特定できず"},
        {"legal form at the other end",
         kTolerant,
         "株式会社アオバ",
         kRowAddress,
         {{kFirst, "アオバ株式会社", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::TolerantMatch,
         1,
         kFirst,
         "法人格の位置"},
        {"legal form at the other end of two namesakes: the street decides",
         kTolerant,
         "アオバ株式会社",
         kRowAddress,
         {{kFirst, "株式会社アオバ", "東京都大田区蒲田１丁目２番３号"},
          {kSecond, "株式会社アオバ", "東京都大田区蒲田１丁目５番８号"}},
         MatchResult::TolerantMatch,
         2,
         kFirst,
         "法人格の位置、住所で特定"},
        {"legal form at the other end of two namesakes, neither at the street",
         kTolerant,
         "アオバ株式会社",
         kRowAddress,
         {{kFirst, "株式会社アオバ", "東京都大田区蒲田１丁目２番５号"},
          {kSecond, "株式会社アオバ", "東京都大田区蒲田１丁目５番８号"}},
         MatchResult::Ambiguous,
         2,
         "",
         "特定できず"},
        {"a list name without legal form: three told apart by the street",
         kTolerant,
         "丸山商店",
         "東京都大田区蒲田1-5-8",
         {{kFirst, "株式会社丸山商店", "東京都大田区蒲田１丁目２番３号"},
          {kSecond, "丸山商店株式会社", "東京都大田区蒲田１丁目５番８号"},
          {kThird, "株式会社丸山商店", "東京都大田区蒲田２丁目２番３号"}},
         MatchResult::TolerantMatch,
         3,
         kSecond,
         "法人格なし、住所で特定"},
        {"a list name without legal form: namesakes at one street",
         kTolerant,
         "丸山商店",
         kRowAddress,
         {{kFirst, "株式会社丸山商店", "東京都大田区蒲田１丁目２番３号"},
          {kSecond, "株式会社丸山商店", "東京都大田区蒲田１－２－３"}},
         MatchResult::Ambiguous,
         2,
         "",
         "特定できず"},
        // The list wrote the legal form where one of them has it: that one is meant, unless the
        // street names the other.
        {"a full fit is taken before one with the legal form elsewhere",
         kTolerant,
         "髙橋工業株式会社",
         kRowAddress,
         {{kFirst, "株式会社高橋工業", "東京都大田区蒲田１丁目７番３号"},
          {kSecond, "高橋工業株式会社", "東京都大田区蒲田１丁目５番８号"}},
         MatchResult::TolerantMatch,
         1,
         kSecond,
         "旧字体・異体字"},
        {"a full fit at the street beside one with the legal form elsewhere",
         kTolerant,
         "髙橋工業株式会社",
         kRowAddress,
         {{kFirst, "株式会社高橋工業", "東京都大田区蒲田１丁目５番８号"},
          {kSecond, "高橋工業株式会社", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::TolerantMatch,
         1,
         kSecond,
         "旧字体・異体字"},
        {"the street names one with the legal form elsewhere, the name a full fit: none",
         kTolerant,
         "髙橋工業株式会社",
         kRowAddress,
         {{kFirst, "株式会社高橋工業", "東京都大田区蒲田１丁目２番３号"},
          {kSecond, "高橋工業株式会社", "東京都大田区蒲田１丁目５番８号"}},
         MatchResult::Ambiguous,
         2,
         "",
         "名称と住所が別の法人を指す、名称一致 9120001135502、住所一致 4010001087461"},
        {"the street names one without the list's legal form, the name the exact one: none",
         kTolerant,
         "丸山商店",
         kRowAddress,
         {{kFirst, "丸山商店", "東京都大田区蒲田１丁目５番８号"},
          {kSecond, "株式会社丸山商店", "東京都大田区蒲田１－２－３"}},
         MatchResult::Ambiguous,
         2,
         "",
         "名称と住所が別の法人を指す、名称一致 4010001087461、住所一致 9120001135502"},
        {"tolerant namesakes told apart by the street",
         kTolerant,
         "髙橋工業株式会社",
         kRowAddress,
         {{kFirst, "高橋工業株式会社", "東京都大田区蒲田１丁目５番８号"},
          {kSecond, "高橋工業株式会社", "東京都大田区蒲田１丁目２番地３", kClosed}},
         MatchResult::TolerantMatch,
         2,
         kSecond,
         "旧字体・異体字、住所で特定、閉鎖 2021-03-31 承継先 9120001135502"},
        {"tolerant namesakes not told apart",
         kTolerant,
         "髙橋工業株式会社",
         kRowAddress,
         {{kFirst, "高橋工業株式会社", "東京都大田区蒲田１丁目５番８号"},
          {kSecond, "高橋工業株式会社", "東京都大田区蒲田２丁目２番３号"}},
         MatchResult::Ambiguous,
         2,
         "",
         "特定できず"},
        {"another legal form never fits",
         kTolerant,
         "合同会社アカネ",
         kRowAddress,
         {{kFirst, "株式会社アカネ", "東京都大田区蒲田１丁目２番３号"},
          {kSecond, "アカネ株式会社", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::NotFound,
         0,
         "",
         ""},
        {"another legal form never fits, abbreviated",
         kTolerant,
         "アカネ（同）",
         kRowAddress,
         {{kFirst, "アカネ株式会社", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::NotFound,
         0,
         "",
         ""},
        {"a tolerant fit outside the row's prefecture is passed over",
         kTolerant,
         "髙橋工業株式会社",
         kRowAddress,
         {{kFirst, "高橋工業株式会社", "神奈川県川崎市川崎区駅前本町１番地"}},
         MatchResult::NotFound,
         0,
         "",
         ""},
        {"the same number offered twice fits once",
         kTolerant,
         "丸山商店",
         kRowAddress,
         {{kFirst, "丸山商店有限会社", "東京都大田区蒲田１丁目２番３号"},
          {kFirst, "丸山商店有限会社", "東京都大田区蒲田１丁目２番３号"}},
         MatchResult::TolerantMatch,
         1,
         kFirst,
         "法人格なし"},
        {"the note of a closed corporation is passed on",
         kTolerant,
         "髙橋工業株式会社",
         kRowAddress,
         {{kFirst, "高橋工業株式会社", "東京都大田区蒲田１丁目２番３号", kClosed}},
         MatchResult::TolerantMatch,
         1,
         kFirst,
         "旧字体・異体字、閉鎖 2021-03-31 承継先 9120001135502"},
    });
}

// A weak fit found in the row's municipality, and what a search over the prefecture offers beside
// it: corporations of other municipalities whose name fits the list's in full are named.
TEST(CandidateChoice, WeakFitNamesFullNamesakesOfTheOtherMunicipalities) {
    // A weak fit has its legal form at the other end or missing, with or without other
    // corrections. When namesakes from elsewhere are offered, those in another municipality of the
    // row's prefecture whose name fits in full are listed by number after the other notes and
    // before the filled one's closed note. A weak fit elsewhere, the row's own municipality,
    // another prefecture and the filled number itself are not listed.
    constexpr const char* kHere = "東京都大田区蒲田１丁目２番３号";
    constexpr const char* kSibling = "東京都品川区大井１丁目２番３号";
    const struct {
        const char* name;
        const char* listName;
        std::vector<Offered> offered;
        std::vector<Offered> elsewhere;
        // This is what WantsNamesakesElsewhere must say after the row's own offers: a full fit or
        // an unfilled row asks for nothing.
        bool wanted;
        std::string detail;
    } cases[] = {
        {"the list's exact name in another municipality",
         "株式会社アオバ",
         {{kFirst, "アオバ株式会社", kHere}},
         {{kSecond, "株式会社アオバ", kSibling}},
         true,
         "法人格の位置、同名の法人が他の市区町村にあり: 9120001135502"},
        {"several, and the close of the one filled after them",
         "株式会社アオバ",
         {{kFirst, "アオバ株式会社", kHere, kClosed}},
         {{kSecond, "株式会社アオバ", kSibling},
          {kThird, "株式会社アオバ", "東京都町田市原町田１－１"}},
         true,
         "法人格の位置、同名の法人が他の市区町村にあり: 9120001135502 7000012050002、" +
             std::string(kClosed)},
        {"written another way but in full",
         "株式会社髙橋工業",
         {{kFirst, "高橋工業株式会社", kHere}},
         {{kSecond, "株式会社高橋工業", kSibling}},
         true,
         "旧字体・異体字、法人格の位置、同名の法人が他の市区町村にあり: 9120001135502"},
        {"a list name without legal form against one without elsewhere",
         "青葉会",
         {{kFirst, "一般社団法人青葉会", kHere}},
         {{kSecond, "青葉会", kSibling}},
         true,
         "法人格なし、同名の法人が他の市区町村にあり: 9120001135502"},
        {"a weak fit elsewhere is no namesake",
         "株式会社アオバ",
         {{kFirst, "アオバ株式会社", kHere}},
         {{kSecond, "アオバ株式会社", kSibling}, {kThird, "株式会社アオバ商事", kSibling}},
         true,
         "法人格の位置"},
        {"the row's own municipality, another prefecture and the filled one are not elsewhere",
         "株式会社アオバ",
         {{kFirst, "アオバ株式会社", kHere}},
         {{kFirst, "アオバ株式会社", kHere},
          {kSecond, "株式会社アオバ", "東京都大田区西蒲田７丁目１番１号"},
          {kThird, "株式会社アオバ", "神奈川県川崎市川崎区駅前本町１番地"}},
         true,
         "法人格の位置"},
        {"a weak fit told apart by the street is named too",
         "株式会社アオバ",
         {{kFirst, "アオバ株式会社", kHere},
          {kThird, "アオバ株式会社", "東京都大田区蒲田２－２－２"}},
         {{kSecond, "株式会社アオバ", kSibling}},
         true,
         "法人格の位置、住所で特定、同名の法人が他の市区町村にあり: 9120001135502"},
        {"a full fit asks for nothing",
         "株式会社髙橋工業",
         {{kFirst, "株式会社高橋工業", kHere}},
         {{kSecond, "株式会社髙橋工業", kSibling}},
         false,
         "旧字体・異体字"},
        {"nothing filled asks for nothing",
         "株式会社アオバ",
         {{kFirst, "アオバ株式会社", "東京都大田区蒲田３－３－３"},
          {kThird, "アオバ株式会社", "東京都大田区蒲田２－２－２"}},
         {{kSecond, "株式会社アオバ", kSibling}},
         false,
         "特定できず"},
    };
    for (const auto& c : cases) {
        // Every case uses this row, so kHere lies in the row's municipality and kSibling in
        // another municipality of the same prefecture.
        NameSearch search = RowSearch(c.listName, kRowAddress, "東京都", "大田区");
        // Setting both codes marks the search as made within the municipality; the next test shows
        // that both are needed before namesakes are wanted.
        search.areaCode = Cp932Of("13");
        search.cityCode = Cp932Of("111");
        CandidateChoice choice(MatchMode::Tolerant, search);
        // Builds a Candidate from an Offered and passes it to whichever of Offer or OfferElsewhere
        // the caller hands in.
        const auto offer = [](const Offered& offered, auto&& to) {
            const Cp932String name = Cp932Of(offered.name);
            const Cp932String address = Cp932Of(offered.address);
            to(Candidate{offered.number, name, address, offered.note});
        };
        for (const Offered& offered : c.offered) {
            offer(offered, [&](const Candidate& candidate) { choice.Offer(candidate); });
        }
        // The question comes between the two kinds of offer, the order a caller follows: the
        // answer rests on the row's own candidates only.
        EXPECT_EQ(choice.WantsNamesakesElsewhere(), c.wanted) << c.name;
        for (const Offered& offered : c.elsewhere) {
            offer(offered, [&](const Candidate& candidate) { choice.OfferElsewhere(candidate); });
        }
        // Several namesakes are listed in the order they were offered, separated by spaces.
        EXPECT_EQ(choice.Decide().detail, c.detail) << c.name;
    }
}

// The search asked only within the municipality knows nothing of the others; one over the
// prefecture offered its candidates in full, and exact mode never asks.
TEST(CandidateChoice, NamesakesElsewhereAreAskedForOnlyAfterASearchInTheMunicipality) {
    // The same weak fit is offered every time; only the mode and the two codes vary.
    const auto wanted = [](MatchMode mode, const char* areaCode, const char* cityCode) {
        NameSearch search = RowSearch("株式会社アオバ", kRowAddress, "東京都", "大田区");
        search.areaCode = Cp932Of(areaCode);
        search.cityCode = Cp932Of(cityCode);
        CandidateChoice choice(mode, search);
        const Cp932String name = Cp932Of("アオバ株式会社");
        const Cp932String address = Cp932Of("東京都大田区蒲田１丁目２番３号");
        choice.Offer({kFirst, name, address, {}});
        return choice.WantsNamesakesElsewhere();
    };
    // Only tolerant mode with both codes set wants namesakes; a missing municipality code, no
    // codes at all, or exact mode does not.
    EXPECT_TRUE(wanted(MatchMode::Tolerant, "13", "111"));
    EXPECT_FALSE(wanted(MatchMode::Tolerant, "13", ""));
    EXPECT_FALSE(wanted(MatchMode::Tolerant, "", ""));
    EXPECT_FALSE(wanted(MatchMode::Exact, "13", "111"));
}

// What a source is asked for: a legal form spelled in kana is left out in tolerant mode, since no
// registered name holds it; everything else, and exact mode, asks for the search name.
TEST(CandidateChoice, QueryNameLeavesOutALegalFormSpelledInKana) {
    // In tolerant mode a legal form spelled in kana is left out, whether in front or behind, and
    // even with a large ya in place of a small one. The rest is asked for in full-width, with
    // spaces dropped. Otherwise the search name is asked for as it is: an expanded abbreviation
    // keeps its half-width kana, a name that is only the legal form stays whole, and a partial
    // spelling is no legal form.
    const struct {
        const char* listName;
        MatchMode mode;
        const char* query;
    } cases[] = {
        {"ｶﾌﾞｼｷｶﾞｲｼｬﾔﾏﾀﾞ", MatchMode::Tolerant, "ヤマダ"},
        {"ｶﾌﾞｼｷｶﾞｲｼｬ ﾔﾏﾀﾞ･ﾎｰﾑ", MatchMode::Tolerant, "ヤマダ・ホーム"},
        {"ﾔﾏﾀﾞﾕｳｹﾞﾝｶﾞｲｼﾔ", MatchMode::Tolerant, "ヤマダ"},
        {"ゴウドウカイシャ青葉", MatchMode::Tolerant, "青葉"},
        {"ｶﾌﾞｼｷｶﾞｲｼｬﾔﾏﾀﾞ", MatchMode::Exact, "ｶﾌﾞｼｷｶﾞｲｼｬﾔﾏﾀﾞ"},
        {"（株）ﾔﾏﾀﾞ", MatchMode::Tolerant, "株式会社ﾔﾏﾀﾞ"},
        {"ｶﾌﾞｼｷｶﾞｲｼｬ", MatchMode::Tolerant, "ｶﾌﾞｼｷｶﾞｲｼｬ"},
        {"ヤマダカブシキ", MatchMode::Tolerant, "ヤマダカブシキ"},
    };
    for (const auto& c : cases) {
        const NameSearch search = RowSearch(c.listName, kRowAddress, "東京都", "大田区");
        // QueryName works from the prepared search rather than the list name, so the bracketed
        // case asks for the written-out form.
        EXPECT_EQ(QueryName(search, c.mode), Cp932Of(c.query)) << c.listName;
    }
}

// A leading postal code is dropped, then the prefecture and the municipality where each stands in
// front, checked in that order, so a prefecture written after the municipality stays. Spaces go,
// digits become half-width, and dash signs or the marks 丁目, 番, 番地 and 号 become one dash between
// numbers. A mark at the end is dropped, and text after the number stays. With no prefecture or
// municipality given nothing is stripped, and an address of only those gives an empty key.
TEST(CandidateChoice, StreetKeyLeavesTheStreetWithEveryWritingOfItsNumbersAlike) {
    const struct {
        const char* address;
        const char* area;
        const char* city;
        const char* key;
    } cases[] = {
        {"東京都大田区蒲田1丁目2番3号", "東京都", "大田区", "蒲田1-2-3"},
        {"東京都大田区蒲田１丁目２番３号", "東京都", "大田区", "蒲田1-2-3"},
        {"東京都大田区蒲田１丁目２番地３", "東京都", "大田区", "蒲田1-2-3"},
        {"東京都大田区蒲田1-2-3", "東京都", "大田区", "蒲田1-2-3"},
        {"東京都大田区蒲田１－２－３", "東京都", "大田区", "蒲田1-2-3"},
        {"東京都大田区蒲田１ー２ー３", "東京都", "大田区", "蒲田1-2-3"},
        {"東京都大田区蒲田１―２―３", "東京都", "大田区", "蒲田1-2-3"},
        {"東京都大田区蒲田１‐２‐３", "東京都", "大田区", "蒲田1-2-3"},
        {"東京都大田区蒲田1丁目-2番-3号", "東京都", "大田区", "蒲田1-2-3"},
        {"東京都大田区蒲田1丁目2番", "東京都", "大田区", "蒲田1-2"},
        {"東京都大田区蒲田１丁目２番３号　蒲田ビル５Ｆ", "東京都", "大田区",
         "蒲田1-2-3-蒲田ビル5F"},
        {"大阪府大阪市北区梅田１丁目１番３号", "大阪府", "大阪市北区", "梅田1-1-3"},
        // Each of prefecture and municipality is taken off only where it stands in front.
        {"大田区蒲田1-2-3", "東京都", "大田区", "蒲田1-2-3"},
        {"蒲田1-2-3", "東京都", "大田区", "蒲田1-2-3"},
        {"東京都蒲田1-2-3", "東京都", "大田区", "蒲田1-2-3"},
        {"大田区東京都蒲田1-2-3", "東京都", "大田区", "東京都蒲田1-2-3"},
        {"東京都 大田区　蒲田1-2-3", "東京都", "大田区", "蒲田1-2-3"},
        {"〒144-0052 東京都大田区蒲田1-2-3", "東京都", "大田区", "蒲田1-2-3"},
        {"東京都大田区蒲田1-2-3", "", "", "東京都大田区蒲田1-2-3"},
        {"東京都大田区", "東京都", "大田区", ""},
        {"", "東京都", "大田区", ""},
        // Kanji numerals before a mark or a dash are the number they stand for.
        {"東京都千代田区大手町二丁目2番2号", "東京都", "千代田区", "大手町2-2-2"},
        {"東京都千代田区大手町２丁目２－２", "東京都", "千代田区", "大手町2-2-2"},
        {"東京都大田区蒲田一丁目二十三番地十五号", "東京都", "大田区", "蒲田1-23-15"},
        {"東京都大田区蒲田百番地", "東京都", "大田区", "蒲田100"},
        {"東京都大田区蒲田一〇五番地", "東京都", "大田区", "蒲田105"},
        {"東京都大田区蒲田三十-四", "東京都", "大田区", "蒲田30-4"},
        {"東京都大田区蒲田一丁目二番三", "東京都", "大田区", "蒲田1-2-3"},
        {"東京都大田区蒲田1-2-3 三井ビル", "東京都", "大田区", "蒲田1-2-3三井ビル"},
        // Numerals of a place name stay: 四谷, 八幡, 三番町, 一番丁.
        {"東京都新宿区四谷一丁目6番1号", "東京都", "新宿区", "四谷1-6-1"},
        {"東京都千代田区三番町5番地", "東京都", "千代田区", "三-町5"},
        {"宮城県仙台市青葉区一番丁二丁目1", "宮城県", "仙台市青葉区", "一-丁2-1"},
        {"福岡県北九州市八幡東区八幡町3-1", "福岡県", "北九州市八幡東区", "八幡町3-1"},
    };
    for (const auto& c : cases) {
        // Kanji numerals are read as values: 一丁目二十三番地十五号 gives 1, 23 and 15, that is 蒲田1-23-15,
        // and 一〇五 is read digit by digit as 105.
        EXPECT_EQ(StreetKey(Cp932Of(c.address), Cp932Of(c.area), Cp932Of(c.city)), Cp932Of(c.key))
            << c.address;
    }
}

// A list that leaves out the district and a source that writes it give the same street.
TEST(CandidateChoice, StreetKeyTakesOffTheMunicipalityAsTheListOrTheDataWritesIt) {
    // The fourth argument is a second form of the municipality that writes its district. Either
    // form is taken off where it stands in front, but a district followed by another town name
    // stays, as the last case shows.
    const struct {
        const char* address;
        const char* key;
    } cases[] = {
        {"北海道当別町太美町1480", "太美町1480"},
        {"北海道石狩郡当別町太美町１４８０", "太美町1480"},
        {"北海道太美町1480", "太美町1480"},
        {"北海道石狩郡太美町1480", "石狩郡太美町1480"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StreetKey(Cp932Of(c.address), Cp932Of("北海道"), Cp932Of("当別町"),
                            Cp932Of("石狩郡当別町")),
                  Cp932Of(c.key))
            << c.address;
    }
}

}  // namespace
}  // namespace velmora
