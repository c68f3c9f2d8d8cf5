#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp932_text.h"

#include "site/http_session.h"

namespace velmora::site {

/**
 * The name as the search form sends it: UTF-8, letters, digits and ! $ ' ( ) * - . @ _ kept,
 * a space as "+", every other byte as "%XX" in upper case.
 */
std::string FormEncode(Cp932View name);

/**
 * The form token of the top page: on the first line that opens with "<fo" and names
 * "houjin_bangou", the text after "value=" up to the next "/", quotes removed. That line ends
 * the scan whether or not it holds a token.
 */
std::string ScanFormToken(const std::vector<std::string>& lines, const std::stop_token& stop);

/** The search form's body: token, fixed options, name, the codes that were found, closing field. */
std::string BuildSearchBody(const std::string& token, Cp932View searchName, Cp932View areaCode,
                            Cp932View cityCode);

/** Number, name and address of one result row as the page shows them (code page 932). */
using SearchResultVisit = std::function<bool(const Cp932String& number, const Cp932String& name,
                                             const Cp932String& address)>;

/**
 * Visits the result rows in page order, until `visit` returns false: each row header with the name
 * and address below it, and each name block again with the number of the header seen last.
 */
void VisitSearchResults(const std::vector<std::string>& lines, const SearchResultVisit& visit,
                        const std::stop_token& stop);

}  // namespace velmora::site
