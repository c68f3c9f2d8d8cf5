/*
 * Carries out one extraction on the worker thread: it opens the output, works out which list lines
 * to handle, and then reads, cleans, looks up and writes one row at a time. Progress and the
 * outcome go to the host. The waits between site requests sleep through the sleeper with the stop
 * signal, so a stop cuts a wait short. The row record and the field buffer are reused for every
 * line.
 */
#include "worker/extraction_run.h"

#include <charconv>
#include <system_error>

#include "text/cp932_text.h"
#include "text/list_file.h"
#include "text/row_cleaning.h"
#include "worker/run_messages.h"

namespace velmora {
namespace {

using std::chrono::milliseconds;

// The wait box's text as a number; anything that is not an integer counts as 1.
int ParseWaitSetting(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both the parse and the whole text must succeed: "" and "3x" give 1, and "-2" gives -2, which
    // the wait treats as 1 or less.
    return (error == std::errc() && end == text.data() + text.size()) ? value : 1;
}

const std::string* FieldAt(const std::vector<std::string>& fields, int column) {
    // A role with column -1, or a column past the line's last field, has no field, so that value
    // stays empty.
    if (column < 0 || static_cast<std::size_t>(column) >= fields.size()) return nullptr;
    return &fields[static_cast<std::size_t>(column)];
}

}  // namespace

RowRange ComputeRowRange(std::size_t lineCount, bool headerRow, std::size_t startRow) {
    std::size_t first = headerRow ? 1 : 0;
    // A header line is skipped even when startRow points at it. With 10 lines and a header:
    // startRow 0 gives first 1 and 9 rows; startRow 1 gives first max(1, 0) = 1; startRow 5 gives
    // first 4 and 6 rows.
    if (startRow > 0) first = std::max(first, startRow - 1);
    // A start past the end gives 0 rows instead of wrapping around.
    return {first, lineCount > first ? lineCount - first : 0};
}

ExtractionRun::ExtractionRun(RunSettings settings, SiteWork& siteWork, RunHost& host,
                             Sleeper& sleeper)
    : settings_(std::move(settings)), siteWork_(siteWork), host_(host), sleeper_(sleeper) {}

void ExtractionRun::Execute() {
    running_ = true;
    RunOutcome outcome = ProcessList();
    std::error_code ignored;
    // The work file is removed whatever the outcome, and an error from the removal is ignored.
    std::filesystem::remove(settings_.responseFilePath, ignored);
    running_ = false;
    // Raising the stop after the end makes any later `StopRequested` check see a stop.
    stop_.Request();
    host_.NotifyFinished(outcome);
}

void ExtractionRun::WaitAfterRequest() {
    if (StopRequested()) return;
    const int seconds = ParseWaitSetting(settings_.waitSetting);
    if (seconds <= 1) {
        Pause(milliseconds(300));
        return;
    }
    // Sleeps in one-second steps. For example, "3" gives three sleeps with a stop check after
    // each, and a false from `SleepFor` ends the wait.
    for (int i = 0; i < seconds; ++i) {
        if (!sleeper_.SleepFor(milliseconds(1000), stop_) || StopRequested()) return;
    }
}

void ExtractionRun::Pause(milliseconds duration) {
    if (!StopRequested()) sleeper_.SleepFor(duration, stop_);
}

bool ExtractionRun::FillRow(const std::string& line) {
    // Cleared first so that nothing from the previous row, such as its source URL, is carried into
    // this one.
    row_ = RowRecord{};
    SplitListLine(TrimBlanks(line), fields_);
    if (fields_.empty()) return false;
    const ColumnAssociation& columns = settings_.columns;
    if (const auto* name = FieldAt(fields_, columns.nameColumn)) {
        row_.companyName = CleanCompanyName(*name);
    }
    if (const auto* address = FieldAt(fields_, columns.addressColumn)) {
        row_.address = CleanAddress(*address);
    }
    if (const auto* number = FieldAt(fields_, columns.numberColumn)) {
        row_.corporateNumber = CleanCorporateNumber(*number);
    }
    return true;
}

bool ExtractionRun::RunSiteWork(SiteWorkResult& result) {
    // The search wins whenever it can run, even when the row also has a number.
    if (!row_.companyName.empty() && !row_.address.empty()) {
        result = siteWork_.SearchByName(row_, *this);
        return true;
    }
    if (!row_.corporateNumber.empty()) {
        result = siteWork_.ReadDetailPage(row_, *this);
        return true;
    }
    return false;
}

RunOutcome ExtractionRun::ProcessList() {
    RunOutcome outcome;
    OutputList output;
    if (!output.Open(settings_.outputPath)) {
        outcome.end = RunEnd::Failed;
        outcome.message = messages::kOutputNotCreated + settings_.outputPath.string();
        return outcome;
    }

    // A list that can no longer be read gives a run of no rows: the header alone.
    const std::size_t lineCount = CountListLines(settings_.listPath).value_or(0);
    const RowRange range = ComputeRowRange(lineCount, settings_.headerRow, settings_.startRow);
    outcome.totalRows = range.totalRows;
    host_.ShowPreparing(range.totalRows);

    ListLineReader reader;
    std::string line;
    bool readable = range.totalRows > 0 && reader.Open(settings_.listPath);
    for (std::size_t index = 0; readable && index < range.firstRowIndex; ++index) {
        readable = reader.Next(line);
    }
    // The loop also ends when the reader has no more lines, even if fewer than `totalRows` were
    // handled.
    while (readable && outcome.handledRows < range.totalRows && reader.Next(line)) {
        SiteWorkResult work;
        bool written = true;
        if (FillRow(line)) {
            const bool wentToSite = RunSiteWork(work);
            written = output.Write(row_);
            // A row that went to the site took a pause anyway: put it on disk at once.
            if (written && wentToSite) written = output.Flush();
        }
        // Lines without fields and lines that go to no site are still counted and written.
        ++outcome.handledRows;
        host_.ShowProgress(outcome.handledRows, range.totalRows);
        // A failed write leaves the outcome as it is here; `Close` then reports the failure,
        // because the output's failed state persists.
        if (!written) break;
        if (work.status == SiteWorkResult::Status::SiteUnreachable) {
            outcome.end = RunEnd::SiteUnreachable;
            outcome.message = messages::kSiteUnreachable;
            break;
        }
        if (work.status == SiteWorkResult::Status::Failed) {
            outcome.end = RunEnd::Failed;
            outcome.message = work.message;
            break;
        }
        if (StopRequested()) {
            outcome.end = RunEnd::Stopped;
            break;
        }
    }

    // A close failure does not replace a failure message that is already set.
    if (!output.Close() && outcome.end != RunEnd::Failed) {
        outcome.end = RunEnd::Failed;
        outcome.message = messages::kOutputWriteFailed + settings_.outputPath.string();
    }
    return outcome;
}

}  // namespace velmora
