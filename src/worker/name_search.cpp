/*
 * Prepares a search by company name and chooses among the candidates the site returns.
 * `PrepareNameSearch` resolves the row's area codes and expands the name. `CandidateChoice`
 * collects the offered candidates once each, either as exact matches or, in tolerant mode, as
 * loose name fits tagged with a street key. `Decide` then turns what was collected into one
 * number, an ambiguous result or nothing, with notes for the report. In tolerant mode any exact
 * match wins over every loose fit.
 */
#include "worker/name_search.h"

#include <algorithm>

#include "text/cp932_text.h"
#include "text/encoding.h"
#include "text/legal_form.h"

namespace velmora {
namespace {

constexpr std::string_view kByStreet = "住所で特定";
constexpr std::string_view kFirstFilled = "先頭の候補を出力";
constexpr std::string_view kNotSingledOut = "特定できず";

// Joins notes with a separator and skips empty ones, so an absent note adds no stray separator.
void AppendNote(std::string& detail, std::string_view note) {
    if (note.empty()) return;
    if (!detail.empty()) detail += "、";
    detail += note;
}

std::string_view WithoutPrefix(std::string_view text, std::string_view prefix) {
    if (!prefix.empty() && text.substr(0, prefix.size()) == prefix)
        text.remove_prefix(prefix.size());
    return text;
}

}  // namespace

MaybeFailure PrepareNameSearch(const RowRecord& row, AreaResolution& area, NameSearch& search) {
    // Reset first, so a failure returns an empty search and not a partly filled one.
    search = {};
    if (auto failure = area.SplitAddress(row.address)) return failure;
    search.listName = row.companyName;
    search.searchName = ExpandLegalForm(row.companyName);
    search.rowArea = area.RowArea();
    search.rowCity = area.RowCity();
    search.address = row.address;
    // Codes are looked up only for parts the address actually named, and `LookupCode` is read
    // right after each lookup.
    if (!area.RowArea().empty()) {
        if (auto failure = area.LookupAreaCode()) return failure;
        search.areaCode = area.LookupCode();
    }
    if (!area.RowCity().empty()) {
        if (auto failure = area.LookupCityCode()) return failure;
        search.cityCode = area.LookupCode();
    }
    return std::nullopt;
}

bool CandidateMatches(std::string_view name, std::string_view address, std::string_view searchName,
                      std::string_view rowArea) {
    if (!EqualsIgnoringCase(name, searchName)) return false;
    return rowArea.empty() || ContainsCp932(address, rowArea);
}

std::string StreetKey(std::string_view cp932Address, std::string_view area, std::string_view city) {
    // The area is stripped first and then the city, so only the street part is compared.
    const std::string_view street = WithoutPrefix(WithoutPrefix(cp932Address, area), city);
    // Longest first: 番地 before 番. Widths are folded before: "－" is "-" by then.
    static const std::vector<std::string> kMarks = [] {
        std::vector<std::string> marks;
        for (const char* mark : {"丁目", "番地", "番", "号", "ー", "―", "‐"}) {
            marks.push_back(Utf8ToCp932(mark));
        }
        return marks;
    }();
    // For example, "1丁目2番地3号" becomes "1-2-3-" after the replacements, and then "1-2-3" once the
    // trailing dash is dropped.
    std::string key = NormalisedText(street);
    for (const std::string& mark : kMarks) key = ReplaceAllCp932(key, mark, "-");
    std::string joined;
    for (const char c : key) {
        // Leading dashes are dropped and runs of dashes are collapsed to one, so "1--2" and "1-2"
        // give the same key.
        if (c == '-' && (joined.empty() || joined.back() == '-')) continue;
        joined.push_back(c);
    }
    if (!joined.empty() && joined.back() == '-') joined.pop_back();
    return joined;
}

CandidateChoice::CandidateChoice(MatchMode mode, const NameSearch& search)
    : mode_(mode), search_(search) {
    if (mode_ == MatchMode::Tolerant) {
        // The list row's street key and loose name are made once, and then every candidate is
        // compared with them.
        listStreet_ = StreetKey(search.address, search.rowArea, search.rowCity);
        MakeTolerantName(search.listName, listName_);
    }
}

bool CandidateChoice::Offered(std::string_view number) const {
    const auto same = [number](const Fitted& fitted) { return fitted.number == number; };
    return std::any_of(exact_.begin(), exact_.end(), same) ||
           std::any_of(tolerant_.begin(), tolerant_.end(), same);
}

void CandidateChoice::Offer(const Candidate& candidate) {
    // The site's page may show one corporation in two places.
    if (Offered(candidate.number)) return;
    const bool exact =
        CandidateMatches(candidate.name, candidate.address, search_.searchName, search_.rowArea);
    // Exact mode keeps only exact matches, with no street key, so `ByStreet` cannot single one out
    // there.
    if (mode_ == MatchMode::Exact) {
        if (exact) {
            exact_.push_back({std::string(candidate.number),
                              {},
                              std::string(candidate.note),
                              TolerantFit::Same,
                              {}});
        }
        return;
    }
    // In tolerant mode a candidate outside the row's prefecture is dropped, even if its name
    // matches.
    if (!search_.rowArea.empty() && !ContainsCp932(candidate.address, search_.rowArea)) return;
    Fitted fitted{std::string(candidate.number),
                  StreetKey(candidate.address, search_.rowArea, search_.rowCity),
                  std::string(candidate.note),
                  TolerantFit::Same,
                  {}};
    // An exact match still carries its street key, so that several exact matches can be separated
    // by street.
    if (exact) {
        exact_.push_back(std::move(fitted));
        return;
    }
    MakeTolerantName(candidate.name, candidateName_);
    fitted.fit = Fit(listName_, candidateName_);
    if (fitted.fit == TolerantFit::None) return;
    fitted.applied = listName_.applied;
    // The record lists the normalisations made on both sides, and `Decide` reports them as notes.
    fitted.applied.Add(candidateName_.applied);
    tolerant_.push_back(std::move(fitted));
}

const CandidateChoice::Fitted* CandidateChoice::ByStreet(const std::vector<Fitted>& fitted) const {
    // Returns a candidate only when exactly one has the list's street: none, two, or a list
    // without a street all give null.
    if (listStreet_.empty()) return nullptr;
    const Fitted* found = nullptr;
    for (const Fitted& candidate : fitted) {
        if (candidate.street != listStreet_) continue;
        if (found != nullptr) return nullptr;
        found = &candidate;
    }
    return found;
}

RowMatch CandidateChoice::Decide() const {
    RowMatch match;
    match.result = MatchResult::NotFound;
    const auto fill = [&match](MatchResult result, const Fitted& fitted) {
        match.result = result;
        match.number = fitted.number;
    };

    // In tolerant mode, any exact match sends the decision down the exact branch, and the loose
    // fits are ignored.
    if (mode_ == MatchMode::Exact || !exact_.empty()) {
        match.candidates = exact_.size();
        if (exact_.empty()) return match;
        if (exact_.size() == 1) {
            fill(MatchResult::Match, exact_.front());
        } else if (mode_ == MatchMode::Exact) {
            // The site's scan takes the first; the report shows that it had a choice.
            fill(MatchResult::Ambiguous, exact_.front());
            AppendNote(match.detail, kFirstFilled);
        } else if (const Fitted* single = ByStreet(exact_)) {
            fill(MatchResult::Match, *single);
            AppendNote(match.detail, kByStreet);
        } else {
            match.result = MatchResult::Ambiguous;
            AppendNote(match.detail, kNotSingledOut);
            return match;
        }
        // Numbers are unique after `Offered`, so at most one note is added here, the chosen
        // candidate's own.
        for (const Fitted& fitted : exact_) {
            if (fitted.number == match.number) AppendNote(match.detail, fitted.note);
        }
        return match;
    }

    match.candidates = tolerant_.size();
    if (tolerant_.empty()) return match;
    const Fitted* chosen = nullptr;
    if (tolerant_.size() == 1) {
        // A single loose fit is taken whatever its kind.
        chosen = &tolerant_.front();
    } else {
        // A name matched without its legal form, or with it at the other end, is taken only when
        // no other corporation fits at all.
        const bool weak = std::any_of(tolerant_.begin(), tolerant_.end(),
                                      [](const Fitted& f) { return f.fit != TolerantFit::Same; });
        chosen = weak ? nullptr : ByStreet(tolerant_);
        if (chosen == nullptr) {
            match.result = MatchResult::Ambiguous;
            AppendNote(match.detail, kNotSingledOut);
            return match;
        }
    }
    fill(MatchResult::TolerantMatch, *chosen);
    for (const NormalisationKind kind : chosen->applied.Kinds()) {
        AppendNote(match.detail, NormalisationLabel(kind));
    }
    AppendNote(match.detail, FitLabel(chosen->fit));
    // With several fits, a choice was only possible through the street key, so that is reported.
    if (tolerant_.size() > 1) AppendNote(match.detail, kByStreet);
    AppendNote(match.detail, chosen->note);
    return match;
}

}  // namespace velmora
