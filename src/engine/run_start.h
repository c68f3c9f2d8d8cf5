#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_folder.h"
#include "list/list_file.h"
#include "list/output_list.h"
#include "list/row_record.h"
#include "lookup/extraction_run.h"
#include "lookup/start_checks.h"

namespace velmora {

/** How many list lines are read for the preview and its checks. */
inline constexpr std::size_t kPreviewLinesRead = 10;

/** The first lines of a list, split, as the preview and the start checks see them. */
struct ListPreviewLines {
    std::vector<std::vector<Cp932String>> lines;  // up to kPreviewLinesRead
    std::size_t columnCount = 0;                  // the most fields of any line
    bool cut = false;                             // a line was too long to show whole
    /** Why the list cannot be used: unreadable, no regular file, or no field at all. */
    StartRefusal refusal;
    /** The list could be opened: a refusal then leaves the preview empty, not the old one. */
    bool opened = false;
};
ListPreviewLines LoadListPreview(const std::filesystem::path& listPath, ListEncoding encoding);

/** What the user chose for a run before naming its output: the same in the window and the CLI. */
struct RunRequest {
    std::filesystem::path listPath;
    ListEncoding listEncoding = ListEncoding::Auto;
    OutputEncoding outputEncoding = OutputEncoding::Cp932;
    bool headerRow = true;
    ColumnAssociation columns;
    /** The start-row text, when the start row is switched on. */
    std::optional<std::string> startRowText;
    std::string waitSetting = "1";
    DataSource source = DataSource::Site;
    MatchMode match = MatchMode::Exact;
    /** The match report's file; none when empty, unless `reportBesideOutput`. */
    std::filesystem::path reportPath;
    /** The report goes beside the output, named after it. */
    bool reportBesideOutput = false;
    /** The list's own columns lead each output line. */
    bool keepColumns = false;
    /** The register's official data follows the four columns. */
    bool details = false;
    /** Then the invoice registration on `asOf` (YYYY-MM-DD; empty: the day of the run). */
    bool invoice = false;
    std::string asOf;
};

/** Where the run's match report goes; empty when it writes none. */
std::filesystem::path ReportPathOf(const RunRequest& request,
                                   const std::filesystem::path& outputPath);

/** The outcome of the checks before the output is named. */
struct StartVerdict {
    enum class Kind { Go, Refused, Declined };
    Kind kind = Kind::Go;
    std::optional<Failure> failure;  // for `Refused`
};

/**
 * The start checks before the output is named, in their order: the start row, the number column
 * (then `confirmNumberColumn` is asked; declining ends the start quietly), the association.
 */
StartVerdict CheckBeforeOutput(const RunRequest& request, const ListPreviewLines& preview,
                               const std::function<bool()>& confirmNumberColumn);

/**
 * What the run reads can serve it: the reference database (every run resolves addresses) and,
 * for the register, that it is there and readable.
 */
StartRefusal CheckDataSource(DataSource source, const DataFolder& folder);

/**
 * The checks once the output is named, in their order: the list still opens; the output and then
 * the match report are not the list, no program file, and the report not the output; each can be
 * written (folder, kind of file); only then are earlier ones removed.
 */
StartRefusal CheckOutput(const std::filesystem::path& outputPath, const RunRequest& request,
                         const DataFolder& folder);

/**
 * The data the added columns read is there and readable: the register for the official data
 * (whatever the run's source), the invoice data for the registration.
 */
StartRefusal CheckAddedData(const RunRequest& request, const DataFolder& folder);

/**
 * What the user should know of the added columns' data without being refused: a reference date
 * after the invoice data's date.
 */
std::optional<std::string> AddedDataWarning(const RunRequest& request, const DataFolder& folder);

/** The settings a run takes from the request, its output and the data folder. */
RunSettings BuildRunSettings(const RunRequest& request, const std::filesystem::path& outputPath,
                             const DataFolder& folder);

}  // namespace velmora
