#pragma once

#include <functional>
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
std::string ScanFormToken(const std::vector<std::string>& lines, const std::stop_token& stop);

/** The search form's body: token, fixed options, name, the codes that were found, closing field. */
std::string BuildSearchBody(const std::string& token, const std::string& searchName,
                            const std::string& areaCode, const std::string& cityCode);

/** Number, name and address of one result row as the page shows them (code page 932). */
using SearchResultVisit = std::function<bool(const std::string& number, const std::string& name,
                                             const std::string& address)>;

/**
 * Visits the result rows in page order, until `visit` returns false: each row header with the name
 * and address below it, and each name block again with the number of the header seen last.
 */
void VisitSearchResults(const std::vector<std::string>& lines, const SearchResultVisit& visit,
                        const std::stop_token& stop);

}  // namespace velmora::site
