/*
 * Answers the site's name search and detail page from the local register instead of over HTTP. The
 * register is opened once, in the constructor; when that fails, the failure is kept in `register_`
 * and every lookup returns it. Register texts are turned into CP932 and trimmed, so the comparison
 * and the row's fields see what the site's pages would show.
 */
#include "register/register_work.h"

#include <optional>

#include "match/name_key.h"
#include "text/cp932_text.h"
#include "text/encoding.h"
#include "worker/name_search.h"

namespace velmora::reg {
namespace {

SiteWorkResult Failed(Failure failure) {
    return {SiteWorkResult::Status::Failed, std::move(failure)};
}

// Name and address as the site's pages show them, in the row's code page.
std::string ShownName(const RegisterEntry& entry) {
    return std::string(TrimBlanks(Utf8ToCp932(entry.name)));
}

// The three address parts are joined with nothing between them before the conversion.
std::string ShownAddress(const RegisterEntry& entry) {
    return std::string(
        TrimBlanks(Utf8ToCp932(entry.prefectureName + entry.cityName + entry.streetNumber)));
}

}  // namespace

RegisterWork::RegisterWork(const std::filesystem::path& registerFile, ReferenceDatabase& database,
                           std::function<std::string(const std::string&)> detailUrl)
    : register_(Register::Open(registerFile)), area_(database), detailUrl_(std::move(detailUrl)) {}

SiteWorkResult RegisterWork::SearchByName(RowRecord& row, RunControl&) {
    if (const auto* failure = std::get_if<Failure>(&register_)) return Failed(*failure);
    Register& store = std::get<Register>(register_);
    NameSearch search;
    // PrepareNameSearch applies the site's rules to the row, giving the name to search, the area
    // and city codes, and the row's area for the comparison.
    if (auto failure = PrepareNameSearch(row, area_, search)) return Failed(*failure);
    // The site lists nothing for a search without a name.
    if (search.searchName.empty()) return {};
    std::optional<std::string> found;
    const MaybeFailure failure =
        store.VisitByName(search.areaCode, search.cityCode, ExactNameKey(search.searchName),
                          [&](const RegisterEntry& entry) {
                              // Entries arrive in listing order, and the first one the site's
                              // comparison accepts ends the visit, so a later entry with an equal
                              // name is never chosen. When nothing matches, the row is left as it
                              // was and the lookup still succeeds.
                              if (!CandidateMatches(ShownName(entry), ShownAddress(entry),
                                                    search.searchName, search.rowArea)) {
                                  return true;
                              }
                              found = entry.number;
                              return false;
                          });
    if (failure) return Failed(*failure);
    if (found) {
        row.corporateNumber = *found;
        row.sourceUrl = detailUrl_(*found);
    }
    return {};
}

SiteWorkResult RegisterWork::ReadDetailPage(RowRecord& row, RunControl&) {
    if (const auto* failure = std::get_if<Failure>(&register_)) return Failed(*failure);
    const Register::NumberAnswer answer =
        std::get<Register>(register_).FindByNumber(row.corporateNumber);
    if (answer.failure) return Failed(*answer.failure);
    // A number the register does not hold keeps the list's values, as the site's empty page does.
    if (!answer.entry) return {};
    // Only the name, address and source change; the number stays as the list had it.
    row.companyName = ShownName(*answer.entry);
    row.address = ShownAddress(*answer.entry);
    row.sourceUrl = detailUrl_(row.corporateNumber);
    return {};
}

}  // namespace velmora::reg
