#pragma once

#include <string>
#include <string_view>

namespace velmora {

/**
 * Turns the ideographic space, the two full-width hyphens, the half-width "?", the full-width round
 * brackets and the full-width digits into their half-width forms (the "?" into "-"); nothing else.
 */
std::string ToHalfWidth(std::string_view cp932);

/** One character's form after ToHalfWidth: its half-width form, or the character itself. */
std::string_view HalfWidthOf(std::string_view character);

}  // namespace velmora
