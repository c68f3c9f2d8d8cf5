#include "register/register_lookup.h"

#include <optional>

#include "matching/candidate_choice.h"
#include "matching/name_key.h"
#include "matching/tolerant_name.h"
#include "text/cp932_text.h"
#include "text/encoding.h"

namespace velmora::reg {
namespace {

LookupResult Failed(Failure failure) { return {LookupResult::Status::Failed, std::move(failure)}; }

// Name and address as the site's pages show them, in the row's code page.
std::string ShownName(const RegisterEntry& entry) {
    return std::string(TrimBlanks(Utf8ToCp932(entry.name)));
}

std::string ShownAddress(const RegisterEntry& entry) {
    return std::string(
        TrimBlanks(Utf8ToCp932(entry.prefectureName + entry.cityName + entry.streetNumber)));
}

// What the report says of a closed corporation: when it closed and who took over.
std::string CloseNote(const RegisterEntry& entry) {
    if (entry.closeDate.empty()) return {};
    std::string note = "閉鎖 " + entry.closeDate;
    if (!entry.successorNumber.empty()) note += " 承継先 " + entry.successorNumber;
    return note;
}

}  // namespace

RegisterLookup::RegisterLookup(const std::filesystem::path& registerFile,
                               ReferenceDatabase& database,
                               std::function<std::string(const std::string&)> detailUrl)
    : register_(Register::Open(registerFile)), area_(database), detailUrl_(std::move(detailUrl)) {}

LookupResult RegisterLookup::SearchByName(RowRecord& row, RunControl& control) {
    if (const auto* failure = std::get_if<Failure>(&register_)) return Failed(*failure);
    Register& store = std::get<Register>(register_);
    NameSearch search;
    if (auto failure = PrepareNameSearch(row, area_, search)) return Failed(*failure);
    // The site lists nothing for a search without a name.
    if (search.searchName.empty()) return LookupResult(RowMatch{MatchResult::NotFound, 0, {}, {}});
    CandidateChoice choice(control.NameMatching(), search);
    const auto offer = [&choice](const RegisterEntry& entry) {
        const std::string name = ShownName(entry);
        const std::string address = ShownAddress(entry);
        const std::string note = CloseNote(entry);
        choice.Offer({entry.number, name, address, note});
        return true;
    };
    // The tolerant key holds every name the exact comparison accepts, and more.
    const MaybeFailure failure =
        control.NameMatching() == MatchMode::Tolerant
            ? store.VisitByTolerantKey(search.areaCode, search.cityCode,
                                       MakeTolerantName(search.listName).key, offer)
            : store.VisitByName(search.areaCode, search.cityCode, ExactNameKey(search.searchName),
                                offer);
    if (failure) return Failed(*failure);
    LookupResult found;
    found.match = choice.Decide();
    if (!found.match.number.empty()) {
        row.corporateNumber = found.match.number;
        row.sourceUrl = detailUrl_(found.match.number);
    }
    return found;
}

LookupResult RegisterLookup::ReadDetailPage(RowRecord& row, RunControl&) {
    if (const auto* failure = std::get_if<Failure>(&register_)) return Failed(*failure);
    const Register::NumberAnswer answer =
        std::get<Register>(register_).FindByNumber(row.corporateNumber);
    if (answer.failure) return Failed(*answer.failure);
    LookupResult found;
    // A number the register does not hold keeps the list's values, as the site's empty page does.
    if (!answer.entry) {
        found.match.result = MatchResult::NotFound;
        return found;
    }
    row.companyName = ShownName(*answer.entry);
    row.address = ShownAddress(*answer.entry);
    row.sourceUrl = detailUrl_(row.corporateNumber);
    found.match = {MatchResult::Match, 1, row.corporateNumber, CloseNote(*answer.entry)};
    return found;
}

}  // namespace velmora::reg
