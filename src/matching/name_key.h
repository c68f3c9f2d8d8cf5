#pragma once

#include <string>

#include "text/cp932_text.h"

namespace velmora {

/**
 * The key under which a name is looked up for the exact comparison: the code page 932 bytes with
 * letters that have case (Latin of either width, Greek, Cyrillic) in upper case, character by
 * character. Two names have equal keys exactly when EqualsIgnoringCase holds for them, so an index
 * on the key finds every name the site's comparison accepts and nothing else.
 */
std::string ExactNameKey(Cp932View name);

}  // namespace velmora
