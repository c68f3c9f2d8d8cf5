#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "worker/row_record.h"

namespace velmora {

/** One data line: the four values, each quoted (inner quotes doubled), then CR LF. */
std::string FormatOutputLine(const RowRecord& row);

/** The header line "法人番号","会社名","住所","取得元URL" in code page 932, with its CR LF. */
const std::string& OutputHeaderLine();

/**
 * The output list of a run: created or truncated on Open, header first, one line per row.
 * Lines are written whole, so a file cut short by a stop still reads as CSV.
 */
class OutputList {
  public:
    OutputList() = default;
    ~OutputList();
    OutputList(const OutputList&) = delete;
    OutputList& operator=(const OutputList&) = delete;

    /** Creates or truncates the file and writes the header; false when that fails. */
    bool Open(const std::filesystem::path& path);
    /** False once any write has failed. */
    bool Write(const RowRecord& row);
    /** Pushes buffered lines to the file. */
    bool Flush();
    /** False when a write or the close failed. */
    bool Close();

  private:
    bool WriteText(const std::string& text);

    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

}  // namespace velmora
