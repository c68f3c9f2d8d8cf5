#pragma once

#include <string>
#include <vector>

namespace velmora::cli {

/**
 * velmora-cli area: `arguments` are those after the word "area". Reads addresses from standard
 * input, one a line, and writes for each a line of the address, its prefecture, the prefecture's
 * code, its municipality and the municipality's code, tab separated, in UTF-8, as a run resolves
 * them. Returns the exit status.
 */
int RunArea(const std::vector<std::string>& arguments);

}  // namespace velmora::cli
