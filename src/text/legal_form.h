#pragma once

#include <string>
#include <string_view>

namespace velmora {

/**
 * Writes bracketed legal-form abbreviations out in full where they stand (（株） becomes 株式会社)
 * and removes every space of either width; the result is trimmed.
 */
std::string ExpandLegalForm(std::string_view companyName);

}  // namespace velmora
