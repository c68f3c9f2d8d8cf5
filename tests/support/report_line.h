#pragma once

#include <cstddef>
#include <string>

#include "support/test_files.h"

namespace velmora::test {

/** A match report line written out by hand from its values, given in UTF-8. */
inline std::string ReportLine(std::size_t lineNumber, const char* label, std::size_t candidates,
                              const std::string& number, const std::string& detail) {
    return Sjis("\"" + std::to_string(lineNumber) + "\",\"" + label + "\",\"" +
                std::to_string(candidates) + "\",\"" + number + "\",\"" + detail + "\"\r\n");
}

}  // namespace velmora::test
