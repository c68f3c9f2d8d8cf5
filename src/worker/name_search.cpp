#include "worker/name_search.h"

#include "text/cp932_text.h"
#include "text/legal_form.h"

namespace velmora {

MaybeFailure PrepareNameSearch(const RowRecord& row, AreaResolution& area, NameSearch& search) {
    search = {};
    if (auto failure = area.SplitAddress(row.address)) return failure;
    search.searchName = ExpandLegalForm(row.companyName);
    search.rowArea = area.RowArea();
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

}  // namespace velmora
