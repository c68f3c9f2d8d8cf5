#pragma once

#include "text/cp932_text.h"

namespace velmora {

/**
 * Turns the ideographic space, the two full-width hyphens, the half-width "?", the full-width round
 * brackets and the full-width digits into their half-width forms (the "?" into "-"); nothing else.
 */
Cp932String ToHalfWidth(Cp932View cp932);

/** One character's form after ToHalfWidth: its half-width form, or the character itself. */
Cp932View HalfWidthOf(Cp932View character);

}  // namespace velmora
