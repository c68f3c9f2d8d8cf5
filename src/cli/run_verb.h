#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/verb.h"
#include "engine/data_folder.h"
#include "list/list_file.h"
#include "list/output_list.h"
#include "list/row_record.h"
#include "lookup/lookup_source.h"
#include "matching/row_match.h"

namespace velmora::cli {

/** What a run's command line asks for. */
struct RunOptions : CommonOptions {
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
    bool keepColumns = false;
    bool details = false;
    bool invoice = false;
    /** --as-of: the invoice registration's reference date; empty for the day of the run. */
    std::string asOf;
};

/**
 * The run, velmora-cli's default verb: looks up every row of a list and writes the output list.
 * Ctrl-C stops it after the current row.
 */
class RunVerb final : public VerbWithOptions<RunOptions> {
  public:
    /** `environment` gives VELMORA_CA_FILE, a CA to trust that --ca-file overrides. */
    explicit RunVerb(EnvironmentLookup environment);

    std::string_view Word() const override { return {}; }
    int Execute(std::vector<std::string> arguments, const VerbContext& context) const override;

  protected:
    const OptionTable<RunOptions>& Table() const override;
    VerbTexts Texts() const override;

  private:
    EnvironmentLookup environment_;
};

}  // namespace velmora::cli
