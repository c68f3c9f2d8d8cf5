#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/**
 * Writes bracketed legal-form abbreviations out in full where they stand (（株） becomes 株式会社)
 * and removes every space of either width; the result is trimmed.
 */
std::string ExpandLegalForm(std::string_view companyName);

/** A bracketed abbreviation and the legal form it is written out as; code page 932. */
struct LegalFormAbbreviation {
    std::string bracketed;
    std::string fullName;
};

/** The abbreviations ExpandLegalForm writes out, in the order it applies them. */
const std::vector<LegalFormAbbreviation>& LegalFormAbbreviations();

}  // namespace velmora
