#pragma once

#include <string>
#include <string_view>

#include "text/area_resolution.h"
#include "text/failure.h"
#include "worker/row_record.h"

namespace velmora {

/** What a search by name asks for, whichever source answers it; every text code page 932. */
struct NameSearch {
    /** The row's name with its legal form written out. */
    std::string searchName;
    /** The two-digit prefecture code and the city code of the row's address; empty if unknown. */
    std::string areaCode;
    std::string cityCode;
    /** The prefecture as the address names it: a candidate's address must hold it. */
    std::string rowArea;
};

/** Resolves the row's area and expands its name; fails only when the reference database does. */
MaybeFailure PrepareNameSearch(const RowRecord& row, AreaResolution& area, NameSearch& search);

/**
 * The comparison a candidate of a search result passes: the same name, Latin letter case aside,
 * and an address that holds the row's prefecture when the row named one.
 */
bool CandidateMatches(std::string_view name, std::string_view address, std::string_view searchName,
                      std::string_view rowArea);

}  // namespace velmora
