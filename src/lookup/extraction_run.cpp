#include "lookup/extraction_run.h"

#include <charconv>
#include <system_error>

#include "list/list_file.h"
#include "list/row_cleaning.h"
#include "matching/corporate_number.h"
#include "platform/system_files.h"
#include "text/cp932_text.h"
#include "texts/report_texts.h"
#include "texts/run_messages.h"

namespace velmora {
namespace {

using std::chrono::milliseconds;

// The wait box's text as a number; anything that is not an integer counts as 1.
int ParseWaitSetting(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return (error == std::errc() && end == text.data() + text.size()) ? value : 1;
}

// The field of a role's column; a role without a column, or a column the row lacks, reads empty.
Cp932View FieldAt(const std::vector<Cp932View>& fields, int column) {
    if (column < 0 || static_cast<std::size_t>(column) >= fields.size()) return {};
    return fields[static_cast<std::size_t>(column)];
}

using messages::kNoteNumberRewritten;

std::string_view NumberProblemNote(const NumberReading& reading) {
    switch (reading.problem) {
        case NumberProblem::None:
            break;
        case NumberProblem::ExponentForm:
            return messages::kNoteExponentForm;
        case NumberProblem::NotThirteenDigits:
            return messages::kNoteNotThirteenDigits;
        case NumberProblem::CheckDigit:
            return messages::kNoteCheckDigit;
    }
    return {};
}

}  // namespace

RowRange ComputeRowRange(std::size_t lineCount, bool headerRow, std::size_t startRow) {
    std::size_t first = headerRow ? 1 : 0;
    if (startRow > 0) first = std::max(first, startRow - 1);
    return {first, lineCount > first ? lineCount - first : 0};
}

ExtractionRun::ExtractionRun(RunSettings settings, LookupSource& source, RunHost& host,
                             Sleeper& sleeper, AddedColumns* added)
    : settings_(std::move(settings)),
      source_(source),
      host_(host),
      sleeper_(sleeper),
      added_(added) {
    counts_.detailsCounted = added_ != nullptr && settings_.details;
    counts_.invoiceCounted = added_ != nullptr && settings_.invoice;
}

void ExtractionRun::Execute() {
    running_ = true;
    RunOutcome outcome = ProcessList();
    source_.End();
    running_ = false;
    stop_.request_stop();
    host_.NotifyFinished(outcome);
}

void ExtractionRun::WaitAfterRequest() {
    if (StopRequested()) return;
    const int seconds = ParseWaitSetting(settings_.waitSetting);
    if (seconds <= 1) {
        Pause(milliseconds(300));
        return;
    }
    for (int i = 0; i < seconds; ++i) {
        if (!sleeper_.SleepFor(milliseconds(1000), StopToken()) || StopRequested()) return;
    }
}

void ExtractionRun::Pause(milliseconds duration) {
    if (!StopRequested()) sleeper_.SleepFor(duration, StopToken());
}

bool ExtractionRun::FillRow(Cp932View line) {
    // Each value is overwritten, not the record replaced: the buffers serve every row.
    row_.sourceUrl.clear();
    SplitListLine(TrimBlanks(line), fields_, unquoted_);
    const ColumnAssociation& columns = settings_.columns;
    CleanCompanyName(FieldAt(fields_, columns.nameColumn), row_.companyName);
    CleanAddress(FieldAt(fields_, columns.addressColumn), row_.address);
    CleanCorporateNumber(FieldAt(fields_, columns.numberColumn), row_.corporateNumber);
    if (added_ != nullptr) {
        listName_ = row_.companyName;
        listAddress_ = row_.address;
    }
    invoiceNumber_ = {};
    if (columns.invoiceNumberColumn >= 0) {
        CleanCorporateNumber(FieldAt(fields_, columns.invoiceNumberColumn), invoiceCell_);
        // Read as leniently as a number cell in tolerant mode: "T" in front, hyphens between.
        if (!invoiceCell_.empty()) invoiceNumber_ = ReadCorporateNumber(invoiceCell_, true);
    }
    return !fields_.empty();
}

Cp932String ExtractionRun::OutputHeader(ListEncoding listEncoding) {
    const Cp932String& four = OutputHeaderLine();
    if (!settings_.keepColumns && added_ == nullptr) return four;
    Cp932String header;
    if (settings_.keepColumns) {
        ListLineReader reader;
        Cp932String first;
        if (reader.Open(settings_.listPath, listEncoding) && reader.Next(first)) {
            SplitListLine(TrimBlanks(first), fields_, unquoted_);
            keptWidth_ = fields_.size();
            for (const Cp932View title : fields_) {
                // Without a title line the first row sets the width, not the titles.
                AppendQuotedValue(header, settings_.headerRow ? title : Cp932View());
                header.push_back(',');
            }
        }
    }
    header.append(Cp932View(four).substr(0, four.size() - 2));  // without its CR LF
    if (added_ != nullptr) added_->AppendTitles(header);
    header.append(AsCp932("\r\n"));
    return header;
}

Result<void> ExtractionRun::ComposeLine(RowMatch& match, RowFacts& facts) {
    line_.clear();
    if (settings_.keepColumns) {
        for (std::size_t i = 0; i < std::max(fields_.size(), keptWidth_); ++i) {
            AppendQuotedValue(line_, i < fields_.size() ? fields_[i] : Cp932View());
            line_.push_back(',');
        }
        // Kept whole: dropping a field would lose the user's data, so the line stands out instead.
        if (fields_.size() > keptWidth_) AppendNote(match.detail, messages::kNoteMoreColumns);
    }
    if (added_ == nullptr) {
        AppendOutputLine(row_, line_);
        return Done();
    }
    AppendOutputValues(row_, line_);
    const std::string_view invoiceNumber = invoiceNumber_.problem == NumberProblem::None
                                               ? std::string_view(invoiceNumber_.number)
                                               : std::string_view();
    if (auto added = added_->AppendValues({row_, listName_, listAddress_, invoiceNumber}, line_,
                                          match, facts);
        !added) {
        return added;
    }
    line_.append(AsCp932("\r\n"));
    return Done();
}

bool ExtractionRun::LookUpRow(LookupResult& result) {
    const bool searchable = !row_.companyName.empty() && !row_.address.empty();
    const bool badInvoiceNumber =
        !invoiceCell_.empty() && invoiceNumber_.problem != NumberProblem::None;
    if (badInvoiceNumber && !searchable && row_.corporateNumber.empty()) {
        // The registration number was all the row had: looked up nowhere.
        std::string note(messages::kNoteBadInvoiceNumber);
        note += NumberProblemNote(invoiceNumber_);
        result.match = {MatchResult::BadNumber, 0, {}, std::move(note)};
        return false;
    }
    // A corporation's registration number is its corporate number behind a "T".
    if (!invoiceCell_.empty() && !badInvoiceNumber && row_.corporateNumber.empty() &&
        (added_ == nullptr || added_->IsCorporationsNumber(invoiceNumber_.number))) {
        row_.corporateNumber = AsCp932(invoiceNumber_.number);
    }
    const bool lookedUp = LookUpRowByItsCells(result);
    if (badInvoiceNumber) {
        std::string note(messages::kNoteBadInvoiceNumber);
        note += NumberProblemNote(invoiceNumber_);
        AppendNote(result.match.detail, note);
    }
    return lookedUp;
}

bool ExtractionRun::LookUpRowByItsCells(LookupResult& result) {
    // The search wins whenever it can run, even when the row also has a number.
    if (!row_.companyName.empty() && !row_.address.empty()) {
        result = source_.SearchByName(row_, *this);
        return true;
    }
    if (!row_.corporateNumber.empty()) {
        // A number that cannot be a corporation's is never asked for: the row keeps its values.
        const NumberReading reading =
            ReadCorporateNumber(row_.corporateNumber, settings_.match == MatchMode::Tolerant);
        if (reading.problem != NumberProblem::None) {
            result.match = {MatchResult::BadNumber, 0, {}, std::string(NumberProblemNote(reading))};
            return false;
        }
        row_.corporateNumber = AsCp932(reading.number);  // digits: the same bytes
        result = source_.ReadDetailPage(row_, *this);
        if (reading.rewritten && result.match.result == MatchResult::Match) {
            result.match.result = MatchResult::TolerantMatch;
            // What made the number readable comes first, then what the lookup says.
            std::string detail(kNoteNumberRewritten);
            AppendNote(detail, result.match.detail);
            result.match.detail = std::move(detail);
        }
        return true;
    }
    result.match = {MatchResult::NothingToLookUp, 0, {}, {}};
    return false;
}

void ExtractionRun::WriteRow(Cp932View line, std::size_t lineNumber, const RowMatch& match,
                             const RowFacts& facts) {
    counts_.Add(match.result);
    counts_.Add(facts);
    output_.WriteLine(line);
    if (reporting_) report_.Write(lineNumber, match);
}

void ExtractionRun::WriteHeldRows() {
    for (const HeldRow& held : heldRows_) {
        WriteRow(held.line, held.lineNumber, held.match, held.facts);
    }
    heldRows_.clear();
}

bool ExtractionRun::SaveWritten(std::size_t resumeLine, std::size_t handledRows) {
    if (!output_.Flush()) {
        failedFile_ = settings_.outputPath;
        return false;
    }
    if (reporting_ && !report_.Flush()) {
        failedFile_ = settings_.reportPath;
        return false;
    }
    saved_ = {output_.WrittenBytes(), reporting_ ? report_.WrittenBytes() : 0, counts_, handledRows,
              resumeLine};
    return true;
}

RunOutcome ExtractionRun::ProcessList() {
    RunOutcome outcome;
    const auto fail = [&outcome](Failure failure) {
        outcome.end = RunEnd::Failed;
        outcome.failure = std::move(failure);
        return outcome;
    };
    if (auto begun = source_.Begin(); !begun.has_value()) return fail(std::move(begun).error());
    if (added_ != nullptr) {
        if (auto begun = added_->Begin(); !begun.has_value()) {
            return fail(std::move(begun).error());
        }
    }

    // The whole list is read once before any row: a list that cannot be read to its end is
    // refused with the header alone in the output (the start checks found it could be opened).
    const ListCount count = CountListLines(settings_.listPath, settings_.listEncoding, StopToken());
    if (!output_.Open(settings_.outputPath, settings_.outputEncoding,
                      OutputHeader(count.encoding))) {
        return fail({FailureCode::OutputNotCreated, PathText(settings_.outputPath)});
    }
    reporting_ = !settings_.reportPath.empty();
    if (reporting_ && !report_.Open(settings_.reportPath)) {
        output_.Close();
        return fail({FailureCode::OutputNotCreated, PathText(settings_.reportPath)});
    }
    const RowRange range = ComputeRowRange(count.lines, settings_.headerRow, settings_.startRow);
    if (count.error.kind == ListReadError::Kind::Stopped) {
        outcome.end = RunEnd::Stopped;
        outcome.resumeLine = range.firstRowIndex + 1;
        return outcome;
    }
    if (count.error.kind != ListReadError::Kind::None) {
        return fail(count.error.ToFailure(settings_.listPath));
    }
    outcome.totalRows = range.totalRows;
    host_.ShowPreparing(range.totalRows);
    // The headers are in both files: a run that cannot write a row resumes at its first.
    saved_ = {output_.WrittenBytes(), reporting_ ? report_.WrittenBytes() : 0, counts_, 0,
              range.firstRowIndex + 1};

    ListLineReader reader;
    Cp932View line;
    // As the count read it: an unmarked list is not read through a second time to decide.
    bool readable = range.totalRows == 0 || reader.Open(settings_.listPath, count.encoding);
    for (std::size_t index = 0; readable && index < range.firstRowIndex; ++index) {
        readable = reader.Next(line);
    }
    bool written = true;
    while (written && outcome.end == RunEnd::Completed && outcome.handledRows < range.totalRows) {
        if (!readable || !reader.Next(line)) {
            // The list changed or broke since it was counted.
            fail(reader.Error().ToFailure(settings_.listPath));
            outcome.resumeLine = range.firstRowIndex + outcome.handledRows + 1;
            break;
        }
        const std::size_t lineNumber = reader.LineNumber();
        LookupResult work;
        const bool hasFields = FillRow(line);
        const bool wentToSite = hasFields && LookUpRow(work);
        using Status = LookupResult::Status;
        if (work.status == Status::RequestFailed) work.match = {MatchResult::Failed, 0, {}, {}};
        RowFacts facts;
        if (hasFields && (work.status == Status::Done || work.status == Status::RequestFailed)) {
            if (auto composed = ComposeLine(work.match, facts); !composed) {
                fail(std::move(composed).error());
                outcome.resumeLine = heldRows_.empty() ? lineNumber : heldRows_.front().lineNumber;
                heldRows_.clear();
                break;
            }
        }
        switch (work.status) {
            case Status::Done:
                if (!hasFields) {
                    // A line without fields gives no output line.
                } else if (wentToSite) {
                    // The site answers again: the rows held back were isolated failures.
                    WriteHeldRows();
                    WriteRow(line_, lineNumber, work.match, facts);
                } else if (!heldRows_.empty()) {
                    heldRows_.push_back({line_, lineNumber, work.match, facts});
                } else {
                    WriteRow(line_, lineNumber, work.match, facts);
                }
                break;
            case Status::RequestFailed:
                heldRows_.push_back({line_, lineNumber, work.match, facts});
                break;
            case Status::SiteUnreachable:
                // Never looked up: written blank, these rows would read as "not found".
                outcome.end = RunEnd::SiteUnreachable;
                outcome.failure = Failure{FailureCode::SiteUnreachable, {}};
                outcome.resumeLine = heldRows_.empty() ? lineNumber : heldRows_.front().lineNumber;
                heldRows_.clear();
                break;
            case Status::Stopped:
                outcome.end = RunEnd::Stopped;
                outcome.resumeLine = lineNumber;
                break;
            case Status::Failed:
                fail(work.failure.value_or(Failure{FailureCode::ListReadFailed, {}}));
                outcome.resumeLine = lineNumber;
                break;
        }
        if (outcome.end != RunEnd::Completed) break;
        ++outcome.handledRows;
        // Every row up to this line is written once none is held back. A site's answer is kept
        // at once, so a kill loses little of what the site was asked.
        if (heldRows_.empty() &&
            (wentToSite || output_.NeedsFlush() || (reporting_ && report_.NeedsFlush()))) {
            written = SaveWritten(lineNumber + 1, outcome.handledRows);
        }
        host_.ShowProgress(outcome.handledRows, range.totalRows);
        if (StopRequested()) {
            outcome.end = RunEnd::Stopped;
            if (outcome.handledRows < range.totalRows) outcome.resumeLine = lineNumber + 1;
        }
    }

    // Rows held back after a failed request that the run's end did not condemn keep their values.
    WriteHeldRows();
    written = written && SaveWritten(outcome.resumeLine, outcome.handledRows);
    if (!written) {
        // A full disk: both files go back to the last rows they both held whole, and the run
        // counts and resumes from there.
        output_.KeepOnly(saved_.outputBytes);
        report_.KeepOnly(saved_.reportBytes);
        counts_ = saved_.counts;
        outcome.handledRows = saved_.handledRows;
        fail({FailureCode::OutputWriteFailed, PathText(failedFile_)});
        outcome.resumeLine = saved_.resumeLine;
    }
    if (!output_.Close() && written) {
        fail({FailureCode::OutputWriteFailed, PathText(settings_.outputPath)});
    } else if (reporting_ && !report_.Close() && written) {
        fail({FailureCode::OutputWriteFailed, PathText(settings_.reportPath)});
    }
    outcome.counts = counts_;
    return outcome;
}

}  // namespace velmora
