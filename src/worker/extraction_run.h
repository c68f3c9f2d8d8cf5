#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "worker/output_list.h"
#include "worker/row_record.h"
#include "worker/run_host.h"
#include "worker/site_work.h"
#include "worker/stop_signal.h"

namespace velmora {

/** What a run needs, taken when it starts; nothing is read from a window while it runs. */
struct RunSettings {
    std::filesystem::path listPath;
    std::filesystem::path outputPath;
    /** Work file for site pages; deleted when the run ends. */
    std::filesystem::path responseFilePath;
    /** The list's first line holds column titles and is never processed. */
    bool headerRow = true;
    ColumnAssociation columns;
    /** The wait box's text: 1 or less, or not a number, pauses 300 ms; 2 to 9 that many seconds. */
    std::string waitSetting = "1";
    /** 1-based line of the file to begin at, title line counted; 0 when not set. */
    std::size_t startRow = 0;
};

/** First line index to process and the number of lines from there on. */
struct RowRange {
    std::size_t firstRowIndex = 0;
    std::size_t totalRows = 0;
};
RowRange ComputeRowRange(std::size_t lineCount, bool headerRow, std::size_t startRow);

/**
 * One extraction run: reads the list, cleans each row, hands it to the site work and writes the
 * output list. `Execute` is the worker thread's body; `RequestStop` may come from any thread.
 */
class ExtractionRun final : public RunControl {
  public:
    ExtractionRun(RunSettings settings, SiteWork& siteWork, RunHost& host, Sleeper& sleeper);

    void Execute();
    void RequestStop() { stop_.Request(); }
    bool StopRequested() const override { return stop_.Requested(); }
    /** Set while `Execute` runs, cleared before the host hears of the end. */
    bool IsRunning() const { return running_.load(); }
    void WaitAfterRequest() override;
    void Pause(std::chrono::milliseconds duration) override;

  private:
    RunOutcome ProcessList();
    /** Fills the row record from a split line; false for a line without fields. */
    bool FillRow(const std::string& line);
    /** Runs the lookup the row calls for; false when it needs none. */
    bool RunSiteWork(SiteWorkResult& result);

    RunSettings settings_;
    SiteWork& siteWork_;
    RunHost& host_;
    Sleeper& sleeper_;
    StopSignal stop_;
    std::atomic<bool> running_{false};
    RowRecord row_;
    std::vector<std::string> fields_;
};

}  // namespace velmora
