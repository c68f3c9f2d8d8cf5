#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp932_text.h"

namespace velmora::site {

/**
 * A response file as lines, split at CR LF, CR or LF, bytes unchanged (UTF-8 as the site sent
 * it). A missing file gives no lines.
 */
std::vector<std::string> LoadPageLines(const std::filesystem::path& responseFile);

/** The first three bytes of the trimmed line, for comparison with a marker such as "<dt". */
std::string_view LineHead(std::string_view line);

/** The line trimmed, converted to code page 932, stripped of tags and trimmed again. */
Cp932String CellText(std::string_view line);

}  // namespace velmora::site
