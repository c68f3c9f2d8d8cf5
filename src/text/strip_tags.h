#pragma once

#include "text/cp932_text.h"

namespace velmora {

/**
 * Removes every span from a "<" on a character boundary to the first ">" after it. A "<" with no
 * later ">" and a ">" with no earlier "<" stay.
 */
Cp932String StripTags(Cp932View cp932);

}  // namespace velmora
