#pragma once

#include <string>
#include <string_view>

namespace velmora {

/**
 * Removes every span from a "<" on a character boundary to the first ">" after it. A "<" with no
 * later ">" and a ">" with no earlier "<" stay.
 */
std::string StripTags(std::string_view cp932);

}  // namespace velmora
