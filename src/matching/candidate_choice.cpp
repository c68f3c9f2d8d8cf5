#include "matching/candidate_choice.h"

#include <algorithm>

#include "matching/legal_form.h"
#include "text/cp932_text.h"
#include "text/encoding.h"
#include "texts/report_texts.h"

namespace velmora {
namespace {

using messages::kNoteByStreet;
using messages::kNoteFirstFilled;
using messages::kNoteNotSingledOut;

Cp932View WithoutPrefix(Cp932View text, Cp932View prefix) {
    if (!prefix.empty() && text.substr(0, prefix.size()) == prefix)
        text.remove_prefix(prefix.size());
    return text;
}

}  // namespace

Result<void> PrepareNameSearch(const RowRecord& row, AreaResolution& area, NameSearch& search) {
    search = {};
    if (auto done = area.SplitAddress(row.address); !done.has_value()) return done;
    search.listName = row.companyName;
    search.searchName = ExpandLegalForm(row.companyName);
    search.rowArea = area.RowArea();
    search.rowCity = area.RowCity();
    search.address = row.address;
    if (!area.RowArea().empty()) {
        if (auto done = area.LookupAreaCode(); !done.has_value()) return done;
        search.areaCode = area.LookupCode();
    }
    if (!area.RowCity().empty()) {
        if (auto done = area.LookupCityCode(); !done.has_value()) return done;
        search.cityCode = area.LookupCode();
        search.cityInData = area.CityInData();
    }
    return Done();
}

bool CandidateMatches(Cp932View name, Cp932View address, Cp932View searchName, Cp932View rowArea) {
    if (!EqualsIgnoringCase(name, searchName)) return false;
    return rowArea.empty() || ContainsCp932(address, rowArea);
}

Cp932String StreetKey(Cp932View address, Cp932View area, Cp932View city, Cp932View cityInData) {
    const Cp932View afterArea = WithoutPrefix(address, area);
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
    const Cp932String key = NormalisedText(street);
    // One pass, character by character: a mark becomes "-", and a run of them one "-".
    Cp932String joined;
    const auto dash = [&joined] {
        if (!joined.empty() && joined.back() != '-') joined.push_back('-');
    };
    for (std::size_t pos = 0; pos < key.size();) {
        const Cp932View rest = Cp932View(key).substr(pos);
        const auto mark = std::find_if(kMarks.begin(), kMarks.end(), [rest](const Cp932String& m) {
            return rest.starts_with(m);
        });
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
    if (mode_ == MatchMode::Tolerant) {
        listStreet_ = StreetKey(search.address, search.rowArea, search.rowCity, search.cityInData);
        MakeTolerantName(search.listName, listName_);
    }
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

RowMatch CandidateChoice::Decide() const {
    RowMatch match;
    match.result = MatchResult::NotFound;
    if (mode_ == MatchMode::Exact) {
        match.candidates = fitted_.size();
        if (fitted_.empty()) return match;
        // The site's scan takes the first; the report shows when it had a choice.
        const Fitted& first = fitted_.front();
        match.result = fitted_.size() == 1 ? MatchResult::Match : MatchResult::Ambiguous;
        match.number = first.number;
        if (fitted_.size() > 1) AppendNote(match.detail, kNoteFirstFilled);
        AppendNote(match.detail, first.note);
        return match;
    }

    // Names that fit in full (the exact comparison, or the tolerant key with the same legal form in
    // the same place) count together: 高橋 in the list fits 高橋 and 髙橋 alike, and the street may
    // tell them apart. A name that fits only without its legal form, or with it at the other end,
    // is taken when none fits in full and no other fits that way either.
    std::vector<const Fitted*> group;
    for (const Fitted& fitted : fitted_) {
        if (fitted.exact || fitted.fit == TolerantFit::Same) group.push_back(&fitted);
    }
    if (group.empty()) {
        for (const Fitted& fitted : fitted_) group.push_back(&fitted);
    }
    match.candidates = group.size();
    if (group.empty()) return match;
    const bool full = group.front()->exact || group.front()->fit == TolerantFit::Same;
    const Fitted* chosen = group.size() == 1 ? group.front() : full ? ByStreet(group) : nullptr;
    if (chosen == nullptr) {
        match.result = MatchResult::Ambiguous;
        AppendNote(match.detail, kNoteNotSingledOut);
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
    if (group.size() > 1) AppendNote(match.detail, kNoteByStreet);
    AppendNote(match.detail, chosen->note);
    return match;
}

}  // namespace velmora
