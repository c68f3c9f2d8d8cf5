#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/stop.h"
#include "list/list_file.h"
#include "list/output_list.h"
#include "list/row_record.h"
#include "lookup/added_columns.h"
#include "lookup/lookup_source.h"
#include "lookup/run_host.h"
#include "matching/corporate_number.h"
#include "matching/match_report.h"

namespace velmora {

/** What a run needs, taken when it starts; nothing is read from a window while it runs. */
struct RunSettings {
    std::filesystem::path listPath;
    std::filesystem::path outputPath;
    /** The data folder: a source that keeps files for the run (the site's pages) keeps them there.
     */
    std::filesystem::path dataFolder;
    ListEncoding listEncoding = ListEncoding::Auto;
    OutputEncoding outputEncoding = OutputEncoding::Cp932;
    /** The list's first line holds column titles and is never processed. */
    bool headerRow = true;
    ColumnAssociation columns;
    /** The wait box's text: 1 or less, or not a number, pauses 300 ms; 2 to 9 that many seconds. */
    std::string waitSetting = "1";
    /** 1-based line of the file to begin at, title line counted; 0 when not set. */
    std::size_t startRow = 0;
    DataSource source = DataSource::Site;
    MatchMode match = MatchMode::Exact;
    /** Where the match report goes; none when empty. */
    std::filesystem::path reportPath;
    /** Each output line begins with the list row's own fields, the title line with its titles. */
    bool keepColumns = false;
    /** The register's official data follows the four columns. */
    bool details = false;
    /** Then the invoice registration on `asOf` (YYYY-MM-DD). */
    bool invoice = false;
    std::string asOf;
};

/** First line index to process and the number of lines from there on. */
struct RowRange {
    std::size_t firstRowIndex = 0;
    std::size_t totalRows = 0;
};
RowRange ComputeRowRange(std::size_t lineCount, bool headerRow, std::size_t startRow);

/**
 * One extraction run: reads the list, cleans each row, hands it to the lookup source and writes the
 * output list. `Execute` is the worker thread's body; `RequestStop` may come from any thread.
 *
 * A row whose lookup never got an answer is not written as if nothing had been found: after a
 * failed request the rows wait until the site answers again; when it does not, the run ends
 * without them and names the line to start again from.
 */
class ExtractionRun final : public RunControl {
  public:
    /** `added`, when given, writes the columns after the four. */
    ExtractionRun(RunSettings settings, LookupSource& source, RunHost& host, Sleeper& sleeper,
                  AddedColumns* added = nullptr);

    void Execute();
    void RequestStop() { stop_.request_stop(); }
    bool StopRequested() const { return stop_.stop_requested(); }
    std::stop_token StopToken() const override { return stop_.get_token(); }
    /** Set while `Execute` runs, cleared before the host hears of the end. */
    bool IsRunning() const { return running_.load(); }
    void WaitAfterRequest() override;
    void Pause(std::chrono::milliseconds duration) override;
    MatchMode NameMatching() const override { return settings_.match; }

  private:
    struct HeldRow {
        Cp932String line;
        std::size_t lineNumber;
        RowMatch match;
        RowFacts facts;
    };

    RunOutcome ProcessList();
    /** Fills the row record from a split line; false for a line without fields. */
    bool FillRow(Cp932View line);
    /** Runs the lookup the row calls for; false when it needs none or its number is unusable. */
    bool LookUpRow(LookupResult& result);
    /** The same by the name, address and number cells alone. */
    bool LookUpRowByItsCells(LookupResult& result);
    /** The output header: the list's titles when kept, the four, the added columns' titles. */
    Cp932String OutputHeader(ListEncoding listEncoding);
    /** The row's output line into `line_`; notes for the report go to `match`. */
    Result<void> ComposeLine(RowMatch& match, RowFacts& facts);
    /** Adds a row's output line and its report line to what waits for the files. */
    void WriteRow(Cp932View line, std::size_t lineNumber, const RowMatch& match,
                  const RowFacts& facts);
    /** The same for the rows held back after a failed request. */
    void WriteHeldRows();
    /**
     * Puts what waits in both files and remembers that point, whose next list line is
     * `resumeLine`; false when a write failed (`failedFile_` names the file).
     */
    bool SaveWritten(std::size_t resumeLine, std::size_t handledRows);

    /** Where the output and the report last held the same rows, both whole. */
    struct SavedPoint {
        std::uintmax_t outputBytes = 0;
        std::uintmax_t reportBytes = 0;
        MatchCounts counts;
        std::size_t handledRows = 0;
        std::size_t resumeLine = 0;
    };

    RunSettings settings_;
    LookupSource& source_;
    RunHost& host_;
    Sleeper& sleeper_;
    std::stop_source stop_;
    std::atomic<bool> running_{false};
    OutputList output_;
    MatchReport report_;
    bool reporting_ = false;
    SavedPoint saved_;
    std::filesystem::path failedFile_;
    MatchCounts counts_;
    AddedColumns* added_;
    /** Fields of the list's first line: every kept row is padded to as many. */
    std::size_t keptWidth_ = 0;
    RowRecord row_;
    Cp932String line_;  // the current row's output line
    /** The list's own cells before the lookup, for the added columns. */
    Cp932String listName_;
    Cp932String listAddress_;
    Cp932String invoiceCell_;
    NumberReading invoiceNumber_;
    std::vector<Cp932View> fields_;  // views of the current record or of unquoted_
    Cp932String unquoted_;
    std::vector<HeldRow> heldRows_;
};

}  // namespace velmora
