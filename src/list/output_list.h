#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "list/row_record.h"

namespace velmora {

/** `value` in quotes, inner quotes doubled, appended to `line`. */
void AppendQuotedValue(Cp932String& line, Cp932View value);

/** One data line appended to `text`: the four values, each quoted (inner quotes doubled), then
 * CR LF. */
void AppendOutputLine(const RowRecord& row, Cp932String& text);
/** The same without the CR LF, for a line that goes on. */
void AppendOutputValues(const RowRecord& row, Cp932String& text);

/** The header line "法人番号","会社名","住所","取得元URL" in code page 932, with its CR LF. */
const Cp932String& OutputHeaderLine();

/** The output list's text encoding: code page 932, or UTF-8 with a BOM on request. */
enum class OutputEncoding { Cp932, Utf8 };
/** "cp932" or "utf-8"; nothing for another text. */
std::optional<OutputEncoding> ParseOutputEncoding(std::string_view text);
std::string_view OutputEncodingName(OutputEncoding encoding);

/**
 * The output list of a run: created or truncated on Open, header first, one line per row.
 * Only whole lines ever reach the file, so a run killed at any point leaves a readable CSV;
 * lines wait in memory until `Flush`, which the owner calls at least once `NeedsFlush` says so
 * (a run keeps its output and report at the same rows that way).
 */
class OutputList {
  public:
    OutputList() = default;
    ~OutputList();
    OutputList(const OutputList&) = delete;
    OutputList& operator=(const OutputList&) = delete;

    /** Creates or truncates the file and writes the header to it; false when that fails. */
    bool Open(const std::filesystem::path& path, OutputEncoding encoding = OutputEncoding::Cp932);
    /** Open for another CSV of the run's: the same manners, its own header (with its CR LF). */
    bool Open(const std::filesystem::path& path, OutputEncoding encoding, Cp932View header);
    /** A whole line of that CSV, code page 932, with its CR LF. */
    bool WriteLine(Cp932View line);
    /** False once any write has failed. */
    bool Write(const RowRecord& row);
    /** Puts every waiting line in the file. */
    bool Flush();
    /** Enough lines wait to make a write worth it. */
    bool NeedsFlush() const;
    /** Bytes of whole lines known to be in the file. */
    std::uintmax_t WrittenBytes() const { return written_; }
    /**
     * Gives up the lines after the first `bytes` (a point `WrittenBytes` gave): the waiting ones
     * now, the written ones when the file closes. Later writes fail.
     */
    void KeepOnly(std::uintmax_t bytes);
    /** False when a write or the close failed, or lines were given up. */
    bool Close();

  private:
    bool Append(Cp932View line);
    bool WritePending();

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    OutputEncoding encoding_ = OutputEncoding::Cp932;
    std::string pending_;
    Cp932String line_;  // a line on its way to the file
    /** Bytes of whole lines known to be in the file. */
    std::uintmax_t written_ = 0;
    bool failed_ = false;
};

}  // namespace velmora
