#include "matching/match_report.h"

#include "platform/system_files.h"
#include "text/encoding.h"
#include "texts/report_texts.h"

namespace velmora {

const std::string& MatchReportHeaderLine() {
    static const std::string header = Utf8ToCp932(messages::kReportHeader);
    return header;
}

std::string FormatMatchReportLine(std::size_t lineNumber, const RowMatch& match) {
    std::string line;
    AppendQuotedValue(line, std::to_string(lineNumber));
    line.push_back(',');
    AppendQuotedValue(line, Utf8ToCp932(MatchResultLabel(match.result)));
    line.push_back(',');
    AppendQuotedValue(line, std::to_string(match.candidates));
    line.push_back(',');
    AppendQuotedValue(line, match.number);
    line.push_back(',');
    AppendQuotedValue(line, Utf8ToCp932(match.detail));
    line.append("\r\n");
    return line;
}

std::filesystem::path MatchReportPathFor(const std::filesystem::path& outputPath) {
    std::filesystem::path report = outputPath;
    report.replace_filename(
        PathFromText(PathText(outputPath.stem()) + std::string(messages::kReportFileSuffix)));
    return report;
}

}  // namespace velmora
