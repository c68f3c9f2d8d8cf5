#pragma once

#include <string>

#include "list/output_list.h"

namespace velmora {

/** One output line as the writer puts it in the file, for comparing with what it wrote. */
inline std::string FormatOutputLine(const RowRecord& row) {
    std::string line;
    AppendOutputLine(row, line);
    return line;
}

}  // namespace velmora
