#include "matching/candidate_choice.h"

#include <algorithm>
#include <iterator>

#include "matching/legal_form.h"
#include "text/cp932_text.h"
#include "text/encoding.h"
#include "texts/report_texts.h"

namespace velmora {
namespace {

using messages::kNoteAtStreet;
using messages::kNoteByName;
using messages::kNoteByStreet;
using messages::kNoteNameAndStreetDisagree;
using messages::kNoteNamesakeElsewhere;
using messages::kNoteNotSingledOut;

Cp932View WithoutPrefix(Cp932View text, Cp932View prefix) {
    if (!prefix.empty() && text.substr(0, prefix.size()) == prefix)
        text.remove_prefix(prefix.size());
    return text;
}

/** The value of a kanji numeral at `text`'s start, and its length; -1 for none. */
std::pair<int, std::size_t> KanjiNumeralAt(Cp932View text) {
    static const std::vector<std::pair<Cp932String, int>> kNumerals = [] {
        std::vector<std::pair<Cp932String, int>> table;
        const std::pair<const char*, int> numerals[] = {
            {"〇", 0}, {"一", 1}, {"二", 2}, {"三", 3},  {"四", 4},   {"五", 5},   {"六", 6},
            {"七", 7}, {"八", 8}, {"九", 9}, {"十", 10}, {"百", 100}, {"千", 1000}};
        for (const auto& [numeral, value] : numerals) table.emplace_back(ToCp932(numeral), value);
        return table;
    }();
    for (const auto& [numeral, value] : kNumerals) {
        if (text.starts_with(numeral)) return {value, numeral.size()};
    }
    return {-1, 0};
}

/**
 * A run of kanji numerals as digits: 二十三 as 23, 百五 as 105, and one without a multiplier
 * digit by digit (一〇五 as 105).
 */
std::string KanjiNumeralDigits(const std::vector<int>& values) {
    const bool positional =
        std::none_of(values.begin(), values.end(), [](int value) { return value >= 10; });
    if (positional) {
        std::string digits;
        for (const int value : values) digits.push_back(static_cast<char>('0' + value));
        return digits;
    }
    long total = 0;
    long pending = 0;
    for (const int value : values) {
        if (value < 10) {
            pending = pending * 10 + value;
        } else {
            total += (pending == 0 ? 1 : pending) * value;
            pending = 0;
        }
    }
    return std::to_string(total + pending);
}

}  // namespace

Result<void> ResolveAddressArea(Cp932View address, AreaResolution& area, AddressArea& resolved) {
    resolved = {};
    if (auto done = area.SplitAddress(address); !done.has_value()) return done;
    resolved.rowArea = area.RowArea();
    resolved.rowCity = area.RowCity();
    if (!area.RowArea().empty()) {
        if (auto done = area.LookupAreaCode(); !done.has_value()) return done;
        resolved.areaCode = area.LookupCode();
    }
    if (!area.RowCity().empty()) {
        if (auto done = area.LookupCityCode(); !done.has_value()) return done;
        resolved.cityCode = area.LookupCode();
        resolved.cityInData = area.CityInData();
    }
    return Done();
}

Result<void> PrepareNameSearch(const RowRecord& row, AreaResolution& area, NameSearch& search) {
    search = {};
    AddressArea resolved;
    if (auto done = ResolveAddressArea(row.address, area, resolved); !done.has_value()) {
        return done;
    }
    search.listName = row.companyName;
    search.searchName = ExpandLegalForm(row.companyName);
    search.areaCode = std::move(resolved.areaCode);
    search.cityCode = std::move(resolved.cityCode);
    search.rowArea = std::move(resolved.rowArea);
    search.rowCity = std::move(resolved.rowCity);
    search.cityInData = std::move(resolved.cityInData);
    search.address = row.address;
    return Done();
}

Cp932String QueryName(const NameSearch& search, MatchMode mode) {
    if (mode == MatchMode::Tolerant) {
        Cp932String withoutKana = WithoutKanaLegalForm(search.searchName);
        if (!withoutKana.empty()) return withoutKana;
    }
    return search.searchName;
}

bool CandidateMatches(Cp932View name, Cp932View address, Cp932View searchName, Cp932View rowArea) {
    if (!EqualsIgnoringCase(name, searchName)) return false;
    return rowArea.empty() || ContainsCp932(address, rowArea);
}

Cp932String StreetKey(Cp932View address, Cp932View area, Cp932View city, Cp932View cityInData) {
    // The prefecture and municipality were found in this form: a space or a postal code in front
    // must not keep them on.
    const Cp932String split = AddressAsSplit(address);
    const Cp932View afterArea = WithoutPrefix(split, area);
    Cp932View street = WithoutPrefix(afterArea, city);
    if (street.size() == afterArea.size()) street = WithoutPrefix(afterArea, cityInData);
    // Longest first: 番地 before 番. Widths are folded before: "－" is "-" by then.
    static const std::vector<Cp932String> kMarks = [] {
        std::vector<Cp932String> marks;
        for (const char* mark : {"丁目", "番地", "番", "号", "ー", "―", "‐"}) {
            marks.push_back(ToCp932(mark));
        }
        return marks;
    }();
    static const Cp932String kBlock = ToCp932("番");
    static const Cp932String kBlockNamesTown = ToCp932("町");
    static const Cp932String kBlockNamesStreet = ToCp932("丁");
    static const Cp932String kChome = ToCp932("丁目");
    const Cp932String key = NormalisedText(street);
    const auto markAt = [&](Cp932View rest) {
        const auto mark = std::find_if(kMarks.begin(), kMarks.end(), [rest](const Cp932String& m) {
            return rest.starts_with(m);
        });
        return mark;
    };
    // A numeral stands for a number right before a mark, or ending the street after one: 三番町
    // and 一番丁 are names.
    const auto countsAsNumber = [&](Cp932View rest) {
        if (rest.starts_with("-")) return true;
        if (markAt(rest) == kMarks.end()) return false;
        if (!rest.starts_with(kBlock) || rest.substr(kBlock.size()).starts_with(kChome)) {
            return true;
        }
        const Cp932View after = rest.substr(kBlock.size());
        return !after.starts_with(kBlockNamesTown) && !after.starts_with(kBlockNamesStreet);
    };
    // One pass, character by character: a mark becomes "-", and a run of them one "-".
    Cp932String joined;
    const auto dash = [&joined] {
        if (!joined.empty() && joined.back() != '-') joined.push_back('-');
    };
    std::vector<int> numeral;
    for (std::size_t pos = 0; pos < key.size();) {
        const Cp932View rest = Cp932View(key).substr(pos);
        if (KanjiNumeralAt(rest).first >= 0) {
            numeral.clear();
            std::size_t end = pos;
            for (auto at = KanjiNumeralAt(rest); at.first >= 0;
                 at = KanjiNumeralAt(Cp932View(key).substr(end))) {
                numeral.push_back(at.first);
                end += at.second;
            }
            // The last number of a street (二番三) ends it, after a mark.
            const bool last = end == key.size() && !joined.empty() && joined.back() == '-';
            if (last || countsAsNumber(Cp932View(key).substr(end))) {
                joined.append(AsCp932(KanjiNumeralDigits(numeral)));
            } else {
                joined.append(key, pos, end - pos);
            }
            pos = end;
            continue;
        }
        const auto mark = markAt(rest);
        if (mark != kMarks.end()) {
            dash();
            pos += mark->size();
            continue;
        }
        const std::size_t length = CharLengthAt(key, pos);
        if (length == 1 && key[pos] == '-') {
            dash();
        } else {
            joined.append(key, pos, length);
        }
        pos += length;
    }
    if (!joined.empty() && joined.back() == '-') joined.pop_back();
    return joined;
}

CandidateChoice::CandidateChoice(MatchMode mode, const NameSearch& search)
    : mode_(mode), search_(search) {
    // Both modes tell namesakes apart by the street.
    listStreet_ = StreetKey(search.address, search.rowArea, search.rowCity, search.cityInData);
    if (mode_ == MatchMode::Tolerant) MakeTolerantName(search.listName, listName_);
}

bool CandidateChoice::Offered(std::string_view number) const {
    return std::any_of(fitted_.begin(), fitted_.end(),
                       [number](const Fitted& fitted) { return fitted.number == number; });
}

void CandidateChoice::Offer(const Candidate& candidate) {
    // The site's page may show one corporation in two places.
    if (Offered(candidate.number)) return;
    const bool exact =
        CandidateMatches(candidate.name, candidate.address, search_.searchName, search_.rowArea);
    if (mode_ == MatchMode::Exact) {
        if (exact) {
            Fitted fitted;
            fitted.number = candidate.number;
            fitted.street =
                StreetKey(candidate.address, search_.rowArea, search_.rowCity, search_.cityInData);
            fitted.note = candidate.note;
            fitted_.push_back(std::move(fitted));
        }
        return;
    }
    if (!search_.rowArea.empty() && !ContainsCp932(candidate.address, search_.rowArea)) return;
    Fitted fitted;
    fitted.number = candidate.number;
    fitted.street =
        StreetKey(candidate.address, search_.rowArea, search_.rowCity, search_.cityInData);
    fitted.note = candidate.note;
    if (!exact) {
        MakeTolerantName(candidate.name, candidateName_);
        fitted.fit = Fit(listName_, candidateName_);
        if (fitted.fit == TolerantFit::None) return;
        fitted.exact = false;
        fitted.applied = listName_.applied;
        fitted.applied.Add(candidateName_.applied);
    }
    fitted_.push_back(std::move(fitted));
}

bool CandidateChoice::WantsNamesakesElsewhere() const {
    // Without the municipality's code the search spanned the prefecture: a full fit anywhere in it
    // was a candidate and would have been taken before a weak one.
    if (mode_ != MatchMode::Tolerant || search_.areaCode.empty() || search_.cityCode.empty()) {
        return false;
    }
    const Pick pick = PickTolerantly();
    return pick.chosen != nullptr && !pick.chosen->Full();
}

void CandidateChoice::OfferElsewhere(const Candidate& candidate) {
    if (mode_ != MatchMode::Tolerant || Offered(candidate.number)) return;
    if (std::find(elsewhere_.begin(), elsewhere_.end(), candidate.number) != elsewhere_.end()) {
        return;
    }
    if (!search_.rowArea.empty() && !ContainsCp932(candidate.address, search_.rowArea)) return;
    // The row's own municipality is not elsewhere.
    const Cp932View afterArea = WithoutPrefix(candidate.address, search_.rowArea);
    if (!search_.rowCity.empty() && afterArea.starts_with(search_.rowCity)) return;
    if (!CandidateMatches(candidate.name, candidate.address, search_.searchName, search_.rowArea)) {
        MakeTolerantName(candidate.name, candidateName_);
        if (Fit(listName_, candidateName_) != TolerantFit::Same) return;
    }
    elsewhere_.emplace_back(candidate.number);
}

const CandidateChoice::Fitted* CandidateChoice::ByStreet(
    const std::vector<const Fitted*>& fitted) const {
    if (listStreet_.empty()) return nullptr;
    const Fitted* found = nullptr;
    for (const Fitted* candidate : fitted) {
        if (candidate->street != listStreet_) continue;
        if (found != nullptr) return nullptr;
        found = candidate;
    }
    return found;
}

CandidateChoice::Pick CandidateChoice::PickTolerantly() const {
    // Names that fit in full (the exact comparison, or the tolerant key with the same legal form in
    // the same place) count together: 高橋 in the list fits 高橋 and 髙橋 alike, and the street may
    // tell them apart. A name that fits only without its legal form, or with it at the other end,
    // is taken when none fits in full.
    Pick pick;
    std::vector<const Fitted*> weak;
    for (const Fitted& fitted : fitted_) (fitted.Full() ? pick.group : weak).push_back(&fitted);
    const auto isExact = [](const Fitted* fitted) { return fitted->exact; };

    if (pick.group.empty()) {
        // Weak fits are told apart by the street as the others are: the list leaves out or moves
        // the legal form of each alike.
        pick.group = std::move(weak);
        pick.chosen = pick.group.size() == 1 ? pick.group.front() : ByStreet(pick.group);
        return pick;
    }

    // The name and the street must not point at two corporations: the street at a namesake written
    // another way, the name exactly at another; or the street at a weak fit, the name at the one
    // fit in full elsewhere. Then neither is taken.
    const Fitted* atStreet = ByStreet(pick.group);
    if (atStreet != nullptr) {
        if (atStreet->exact || std::none_of(pick.group.begin(), pick.group.end(), isExact)) {
            pick.chosen = atStreet;
            return pick;
        }
        pick.atStreet = atStreet;
        std::copy_if(pick.group.begin(), pick.group.end(), std::back_inserter(pick.byName),
                     isExact);
        return pick;
    }
    if (pick.group.size() > 1) return pick;
    const Fitted* weakAtStreet = ByStreet(weak);
    if (weakAtStreet == nullptr) {
        pick.chosen = pick.group.front();
        return pick;
    }
    pick.atStreet = weakAtStreet;
    pick.byName = pick.group;
    pick.group.push_back(weakAtStreet);
    return pick;
}

RowMatch CandidateChoice::Decide() const {
    RowMatch match;
    match.result = MatchResult::NotFound;
    if (mode_ == MatchMode::Exact) {
        match.candidates = fitted_.size();
        if (fitted_.empty()) return match;
        // Namesakes: the street picks one, or the row stays as the list gave it. Filling the first
        // would write another company's number without a word.
        const Fitted* chosen = &fitted_.front();
        if (fitted_.size() > 1) {
            std::vector<const Fitted*> namesakes;
            for (const Fitted& fitted : fitted_) namesakes.push_back(&fitted);
            chosen = ByStreet(namesakes);
            if (chosen == nullptr) {
                match.result = MatchResult::Ambiguous;
                AppendNote(match.detail, kNoteNotSingledOut);
                return match;
            }
            AppendNote(match.detail, kNoteByStreet);
        }
        match.result = MatchResult::Match;
        match.number = chosen->number;
        AppendNote(match.detail, chosen->note);
        return match;
    }

    const Pick pick = PickTolerantly();
    match.candidates = pick.group.size();
    if (pick.group.empty()) return match;
    const auto numbers = [](const std::vector<std::string>& list) {
        std::string joined;
        for (const std::string& number : list) {
            if (!joined.empty()) joined.push_back(' ');
            joined += number;
        }
        return joined;
    };
    const Fitted* chosen = pick.chosen;
    if (chosen == nullptr) {
        match.result = MatchResult::Ambiguous;
        if (pick.atStreet == nullptr) {
            AppendNote(match.detail, kNoteNotSingledOut);
            return match;
        }
        std::vector<std::string> byName;
        for (const Fitted* fitted : pick.byName) byName.push_back(fitted->number);
        AppendNote(match.detail, kNoteNameAndStreetDisagree);
        AppendNote(match.detail, std::string(kNoteByName) + numbers(byName));
        AppendNote(match.detail, std::string(kNoteAtStreet) + pick.atStreet->number);
        return match;
    }
    match.result = chosen->exact ? MatchResult::Match : MatchResult::TolerantMatch;
    match.number = chosen->number;
    if (!chosen->exact) {
        for (const NormalisationKind kind : chosen->applied.Kinds()) {
            AppendNote(match.detail, NormalisationLabel(kind));
        }
        AppendNote(match.detail, FitLabel(chosen->fit));
    }
    if (pick.group.size() > 1) AppendNote(match.detail, kNoteByStreet);
    if (!chosen->Full() && !elsewhere_.empty()) {
        AppendNote(match.detail, std::string(kNoteNamesakeElsewhere) + numbers(elsewhere_));
    }
    AppendNote(match.detail, chosen->note);
    return match;
}

}  // namespace velmora
