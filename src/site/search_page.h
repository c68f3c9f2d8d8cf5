#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "site/http_session.h"

namespace velmora::site {

/**
 * The name as the search form sends it: UTF-8, letters, digits and ! $ ' ( ) * - . @ _ kept,
 * a space as "+", every other byte as "%XX" in upper case.
 */
std::string FormEncode(std::string_view cp932Name);

/**
 * The form token of the top page: on the first line that opens with "<fo" and names
 * "houjin_bangou", the text after "value=" up to the next "/", quotes removed. That line ends
 * the scan whether or not it holds a token.
 */
std::string ScanFormToken(const std::vector<std::string>& lines, const StopCheck& stopRequested);

/** The search form's body: token, fixed options, name, the codes that were found, closing field. */
std::string BuildSearchBody(const std::string& token, const std::string& searchName,
                            const std::string& areaCode, const std::string& cityCode);

/**
 * The corporate number of the first result row whose name equals `searchName` (Latin letters
 * compared without regard to case) and whose address holds `rowArea` (any address when
 * `rowArea` is empty); nothing when no row matches.
 */
std::optional<std::string> ScanSearchResults(const std::vector<std::string>& lines,
                                             const std::string& searchName,
                                             const std::string& rowArea,
                                             const StopCheck& stopRequested);

}  // namespace velmora::site
