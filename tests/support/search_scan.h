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
 * `rowArea` (any address when `rowArea` is empty); nothing when no row matches. Names and number
 * are code page 932 bytes.
 */
inline std::optional<std::string> ScanSearchResults(const std::vector<std::string>& lines,
                                                    std::string_view searchName,
                                                    std::string_view rowArea,
                                                    const std::stop_token& stop) {
    std::optional<std::string> found;
    VisitSearchResults(
        lines,
        [&](const Cp932String& number, const Cp932String& name, const Cp932String& address) {
            if (!CandidateMatches(name, address, AsCp932(searchName), AsCp932(rowArea))) {
                return true;
            }
            found = BytesOf(number);
            return false;
        },
        stop);
    return found;
}

}  // namespace velmora::site
