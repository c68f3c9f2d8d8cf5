#pragma once

#include "text/cp932_text.h"

namespace velmora {

/**
 * A company name from a list row: each line break (CR LF, CR or LF) to one space, quotes, "?", "*",
 * "+" removed, ( ) to full-width, trimmed.
 */
Cp932String CleanCompanyName(Cp932View field);

/**
 * An address from a list row: each line break (CR LF, CR or LF) to one space, quotes, "?", "*", "+"
 * removed, ( ) to "-", trimmed.
 */
Cp932String CleanAddress(Cp932View field);

/** A corporate number from a list row: full-width digits made half-width, then cleaned as a name.
 */
Cp932String CleanCorporateNumber(Cp932View field);

/** The same cleanings into `cleaned`, replacing what it held and reusing its buffer. */
void CleanCompanyName(Cp932View field, Cp932String& cleaned);
void CleanAddress(Cp932View field, Cp932String& cleaned);
void CleanCorporateNumber(Cp932View field, Cp932String& cleaned);

}  // namespace velmora
