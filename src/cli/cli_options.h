#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "list/list_file.h"
#include "list/output_list.h"
#include "list/row_record.h"
#include "lookup/lookup_source.h"
#include "matching/row_match.h"

namespace velmora::cli {

struct CliOptions {
    std::filesystem::path listPath;
    std::filesystem::path outputPath;
    ColumnAssociation columns;
    bool headerRow = true;
    ListEncoding listEncoding = ListEncoding::Auto;
    OutputEncoding outputEncoding = OutputEncoding::Cp932;
    std::string waitSetting = "1";
    DataSource source = DataSource::Site;
    MatchMode match = MatchMode::Exact;
    /** --report: the match report's file; none when empty. */
    std::filesystem::path reportPath;
    /** Text of --start-row, checked as the start-row box is; empty when not given. */
    std::optional<std::string> startRow;
    std::string siteUrl;
    /** Extra CA bundle for a test site (also VELMORA_CA_FILE); checks stay on. */
    std::string caFile;
    std::filesystem::path dataDir;
    bool showHelp = false;
};

struct ParseResult {
    std::optional<CliOptions> options;
    std::string error;  // set when `options` is empty
};

ParseResult ParseCliOptions(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace velmora::cli
