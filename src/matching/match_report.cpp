/*
 * Turns one row's RowMatch into a CSV line of the report and derives where the report goes. The
 * line holds the line number, result label, candidate count, number and detail, in that order.
 * Each value is converted to code page 932 and quoted, and the line ends in CR LF.
 */
#include "matching/match_report.h"

#include "platform/system_files.h"
#include "text/encoding.h"
#include "texts/report_texts.h"

namespace velmora {

const Cp932String& MatchReportHeaderLine() {
    static const Cp932String header = ToCp932(messages::kReportHeader);
    return header;
}

Cp932String FormatMatchReportLine(std::size_t lineNumber, const RowMatch& match) {
    Cp932String line;
    AppendQuotedValue(line, ToCp932(std::to_string(lineNumber)));
    line.push_back(',');
    AppendQuotedValue(line, ToCp932(MatchResultLabel(match.result)));
    line.push_back(',');
    AppendQuotedValue(line, ToCp932(std::to_string(match.candidates)));
    line.push_back(',');
    AppendQuotedValue(line, ToCp932(match.number));
    line.push_back(',');
    AppendQuotedValue(line, ToCp932(match.detail));
    line.append("\r\n");
    return line;
}

std::filesystem::path MatchReportPathFor(const std::filesystem::path& outputPath) {
    std::filesystem::path report = outputPath;
    // Keeps the output's directory and stem and swaps only the file name. For out.csv, the report
    // is named out followed by the report suffix text, which replaces the extension.
    report.replace_filename(
        PathFromText(PathText(outputPath.stem()) + std::string(messages::kReportFileSuffix)));
    return report;
}

}  // namespace velmora
