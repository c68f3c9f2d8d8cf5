#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "list/output_list.h"
#include "matching/row_match.h"

namespace velmora {

/** The header "行番号","照合結果","候補数","法人番号","詳細" in code page 932, with its CR LF. */
const Cp932String& MatchReportHeaderLine();

/** One report line in code page 932: every value quoted, CR LF. */
Cp932String FormatMatchReportLine(std::size_t lineNumber, const RowMatch& match);

/** Where the window puts a run's report: "<output name>_照合結果.csv" beside the output. */
std::filesystem::path MatchReportPathFor(const std::filesystem::path& outputPath);

/** The match report of a run: code page 932, a line per row the output got, in the same order. */
class MatchReport {
  public:
    bool Open(const std::filesystem::path& path) {
        return lines_.Open(path, OutputEncoding::Cp932, MatchReportHeaderLine());
    }
    bool Write(std::size_t lineNumber, const RowMatch& match) {
        return lines_.WriteLine(FormatMatchReportLine(lineNumber, match));
    }
    bool Flush() { return lines_.Flush(); }
    bool NeedsFlush() const { return lines_.NeedsFlush(); }
    std::uintmax_t WrittenBytes() const { return lines_.WrittenBytes(); }
    void KeepOnly(std::uintmax_t bytes) { lines_.KeepOnly(bytes); }
    bool Close() { return lines_.Close(); }

  private:
    OutputList lines_;
};

}  // namespace velmora
