#pragma once

#include <string>

#include "list/output_list.h"
#include "text/encoding.h"

namespace velmora {

/** One output line as the writer puts it in a code page 932 file, for comparing with what it
 * wrote. */
inline std::string FormatOutputLine(const RowRecord& row) {
    Cp932String line;
    AppendOutputLine(row, line);
    std::string bytes;
    AppendCp932FileBytes(line, bytes);
    return bytes;
}

/** The header line's bytes in a code page 932 file. */
inline std::string OutputHeaderBytes() { return std::string(BytesOf(OutputHeaderLine())); }

}  // namespace velmora
