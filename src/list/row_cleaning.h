#pragma once

#include <string>
#include <string_view>

namespace velmora {

/**
 * A company name from a list row: each line break (CR LF, CR or LF) to one space, quotes, "?", "*",
 * "+" removed, ( ) to full-width, trimmed.
 */
std::string CleanCompanyName(std::string_view field);

/**
 * An address from a list row: each line break (CR LF, CR or LF) to one space, quotes, "?", "*", "+"
 * removed, ( ) to "-", trimmed.
 */
std::string CleanAddress(std::string_view field);

/** A corporate number from a list row: full-width digits made half-width, then cleaned as a name.
 */
std::string CleanCorporateNumber(std::string_view field);

/** The same cleanings into `cleaned`, replacing what it held and reusing its buffer. */
void CleanCompanyName(std::string_view field, std::string& cleaned);
void CleanAddress(std::string_view field, std::string& cleaned);
void CleanCorporateNumber(std::string_view field, std::string& cleaned);

}  // namespace velmora
