#include "register/register_lookup.h"

#include <optional>

#include "matching/candidate_choice.h"
#include "matching/name_key.h"
#include "matching/tolerant_name.h"
#include "text/cp932_text.h"
#include "text/encoding.h"
#include "texts/report_texts.h"

namespace velmora::reg {
namespace {

LookupResult Failed(Failure failure) { return {LookupResult::Status::Failed, std::move(failure)}; }

// Name and address as the site's pages show them, in the row's code page.
// The register's text enters the run here.
Cp932String ShownName(const RegisterEntry& entry) {
    return Cp932String(TrimBlanks(Cp932View(ToCp932(entry.name))));
}

Cp932String ShownAddress(const RegisterEntry& entry) {
    return Cp932String(
        TrimBlanks(Cp932View(ToCp932(entry.prefectureName + entry.cityName + entry.streetNumber))));
}

// What the report says of a closed corporation: when it closed and who took over.
std::string CloseNote(const RegisterEntry& entry) {
    if (entry.closeDate.empty()) return {};
    std::string note = std::string(messages::kNoteClosed) + entry.closeDate;
    if (!entry.successorNumber.empty()) {
        note.append(messages::kNoteSuccessor).append(entry.successorNumber);
    }
    return note;
}

}  // namespace

RegisterLookup::RegisterLookup(const std::filesystem::path& registerFile,
                               ReferenceDatabase& database,
                               std::function<std::string(const std::string&)> detailUrl)
    : register_(Register::Open(registerFile)), area_(database), detailUrl_(std::move(detailUrl)) {}

LookupResult RegisterLookup::SearchByName(RowRecord& row, RunControl& control) {
    if (!register_) return Failed(register_.error());
    Register& store = *register_;
    NameSearch search;
    if (auto prepared = PrepareNameSearch(row, area_, search); !prepared.has_value()) {
        return Failed(prepared.error());
    }
    // The site lists nothing for a search without a name.
    if (search.searchName.empty()) return LookupResult(RowMatch{MatchResult::NotFound, 0, {}, {}});
    CandidateChoice choice(control.NameMatching(), search);
    const auto offerTo = [&choice](void (CandidateChoice::*offer)(const Candidate&)) {
        return [&choice, offer](const RegisterEntry& entry) {
            const Cp932String name = ShownName(entry);
            const Cp932String address = ShownAddress(entry);
            const std::string note = CloseNote(entry);
            (choice.*offer)({entry.number, name, address, note});
            return true;
        };
    };
    // The tolerant key holds every name the exact comparison accepts, and more.
    const bool tolerant = control.NameMatching() == MatchMode::Tolerant;
    const std::string tolerantKey = tolerant ? MakeTolerantName(search.listName).key : "";
    const Result<void> visited =
        tolerant
            ? store.VisitByTolerantKey(BytesOf(search.areaCode), BytesOf(search.cityCode),
                                       tolerantKey, offerTo(&CandidateChoice::Offer))
            : store.VisitByName(BytesOf(search.areaCode), BytesOf(search.cityCode),
                                ExactNameKey(search.searchName), offerTo(&CandidateChoice::Offer));
    if (!visited.has_value()) return Failed(visited.error());
    if (choice.WantsNamesakesElsewhere()) {
        const Result<void> elsewhere = store.VisitByTolerantKey(
            BytesOf(search.areaCode), {}, tolerantKey, offerTo(&CandidateChoice::OfferElsewhere));
        if (!elsewhere.has_value()) return Failed(elsewhere.error());
    }
    LookupResult found;
    found.match = choice.Decide();
    if (!found.match.number.empty()) {
        row.corporateNumber = AsCp932(found.match.number);  // digits: the same bytes
        row.sourceUrl = ToCp932(detailUrl_(found.match.number));
    }
    return found;
}

LookupResult RegisterLookup::ReadDetailPage(RowRecord& row, RunControl&) {
    if (!register_) return Failed(register_.error());
    const std::string number(BytesOf(row.corporateNumber));  // checked digits
    const auto answer = register_->FindByNumber(number);
    if (!answer) return Failed(answer.error());
    const std::optional<RegisterEntry>& entry = *answer;
    LookupResult found;
    // A number the register does not hold keeps the list's values, as the site's empty page does.
    if (!entry) {
        found.match.result = MatchResult::NotFound;
        return found;
    }
    row.companyName = ShownName(*entry);
    row.address = ShownAddress(*entry);
    row.sourceUrl = ToCp932(detailUrl_(number));
    found.match = {MatchResult::Match, 1, number, CloseNote(*entry)};
    return found;
}

}  // namespace velmora::reg
