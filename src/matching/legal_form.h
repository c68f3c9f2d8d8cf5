#pragma once

#include <vector>
#include "text/cp932_text.h"

namespace velmora {

/**
 * Writes bracketed legal-form abbreviations out in full where they stand (（株） becomes 株式会社)
 * and removes every space of either width; the result is trimmed.
 */
Cp932String ExpandLegalForm(Cp932View companyName);

/** A bracketed abbreviation and the legal form it is written out as; code page 932. */
struct LegalFormAbbreviation {
    Cp932String bracketed;
    Cp932String fullName;
};

/** The abbreviations ExpandLegalForm writes out, in the order it applies them. */
const std::vector<LegalFormAbbreviation>& LegalFormAbbreviations();

}  // namespace velmora
