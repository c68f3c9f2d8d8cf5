#pragma once

#include <optional>
#include <string>
#include <vector>

#include "matching/candidate_choice.h"
#include "site/search_page.h"

namespace velmora::site {

/**
 * The first-match scan that the exact mode's candidate choice gives in a run, kept here to pin the
 * page scanning down in tests and the fuzzer. The corporate number of the first result row whose
 * name equals `searchName` (Latin letters compared without regard to case) and whose address holds
 * `rowArea` (any address when `rowArea` is empty); nothing when no row matches.
 */
inline std::optional<std::string> ScanSearchResults(const std::vector<std::string>& lines,
                                                    const std::string& searchName,
                                                    const std::string& rowArea,
                                                    const std::stop_token& stop) {
    std::optional<std::string> found;
    VisitSearchResults(
        lines,
        [&](const std::string& number, const std::string& name, const std::string& address) {
            if (!CandidateMatches(name, address, searchName, rowArea)) return true;
            found = number;
            return false;
        },
        stop);
    return found;
}

}  // namespace velmora::site
