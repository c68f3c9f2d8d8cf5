/*
 * Runs the checks a start goes through, before and after the output is named, and builds the run's
 * settings from the request. LoadListPreview reads and splits the list's first lines, and
 * CheckBeforeOutput checks them. Once the output path is known, CheckOutput tests every file the
 * run will write before it removes any earlier one. CheckDataSource and CheckAddedData confirm
 * that the data the run reads is there, and AddedDataWarning only warns. ReportPathOf serves both
 * CheckOutput and BuildRunSettings, so both see the same report file.
 */
#include "engine/run_start.h"

#include <algorithm>

#include "area/reference_database.h"
#include "engine/register_service.h"
#include "matching/match_report.h"
#include "texts/run_messages.h"

namespace velmora {

ListPreviewLines LoadListPreview(const std::filesystem::path& listPath, ListEncoding encoding) {
    ListPreviewLines preview;
    const ListPreview head = ReadListPreview(listPath, kPreviewLinesRead, encoding);
    using Kind = ListReadError::Kind;
    // Four read errors carry a failure of their own through ToFailure; any other kind that is not
    // None becomes a generic ListUnreadable naming the path.
    switch (head.error.kind) {
        case Kind::None:
            break;
        case Kind::NotRegularFile:
        case Kind::Missing:
        case Kind::Locked:
        case Kind::Unreadable:
            preview.refusal = head.error.ToFailure(listPath);
            return preview;
        default:
            preview.refusal = Failure{FailureCode::ListUnreadable, PathText(listPath)};
            return preview;
    }
    // `opened` is set only after a successful read, so the early returns above leave it false.
    preview.opened = true;
    preview.cut = head.cut;
    for (const auto& line : head.lines) {
        preview.lines.push_back(SplitListLine(line));
        // The column count is the widest line: lines of 3, 5 and 2 fields give 5.
        preview.columnCount = std::max(preview.columnCount, preview.lines.back().size());
    }
    // A list that opened but gives no field, including one with no line read, is refused as
    // unusable while `opened` stays true.
    if (preview.columnCount == 0) preview.refusal = Failure{FailureCode::ListUnusable, {}};
    return preview;
}

StartVerdict CheckBeforeOutput(const RunRequest& request, const ListPreviewLines& preview,
                               const std::function<bool()>& confirmNumberColumn) {
    const auto refused = [](const Failure& failure) {
        return StartVerdict{StartVerdict::Kind::Refused, failure};
    };
    // The preview's refusal comes first, so nothing else is checked for a list that cannot be
    // used.
    if (preview.refusal) return refused(*preview.refusal);
    // The start row is checked against the list file itself, through its path and encoding, not
    // against the preview lines.
    if (request.startRowText) {
        if (auto refusal = CheckStartRow(ParseStartRow(*request.startRowText), request.listPath,
                                         request.listEncoding)) {
            return refused(*refusal);
        }
    }
    // -1 means that no number column is associated, and then both the check and the question are
    // skipped.
    if (request.columns.numberColumn != -1) {
        if (auto refusal =
                CheckNumberColumn(preview.lines, request.headerRow, request.columns.numberColumn)) {
            return refused(*refusal);
        }
        // Declining is not a refusal: no failure is given, so the caller ends without an error.
        if (!confirmNumberColumn()) return {StartVerdict::Kind::Declined, {}};
    }
    if (auto refusal = CheckAssociation(request.columns)) return refused(*refusal);
    // Passing every check gives the default verdict, Go.
    return {};
}

StartRefusal CheckOutput(const std::filesystem::path& outputPath, const RunRequest& request,
                         const DataFolder& folder) {
    // The list may have gone or been locked since its preview: found before any output is touched.
    if (const ListReadError opening = CheckListOpens(request.listPath);
        opening.kind != ListReadError::Kind::None) {
        return opening.ToFailure(request.listPath);
    }
    if (auto refusal = CheckOutputPath(outputPath, request.listPath)) return refusal;
    // Both the output and the list are refused when either one is among the program's own files.
    if (folder.HoldsProgramFile(outputPath) || folder.HoldsProgramFile(request.listPath)) {
        return Failure{FailureCode::ProgramFileChosen, {}};
    }
    const std::filesystem::path report = ReportPathOf(request, outputPath);
    if (!report.empty()) {
        if (auto refusal = CheckOutputPath(report, request.listPath)) return refusal;
        // The same test that keeps the output off the list keeps the report off the output.
        if (CheckOutputPath(report, outputPath)) return Failure{FailureCode::ReportIsOutput, {}};
        if (folder.HoldsProgramFile(report)) return Failure{FailureCode::ProgramFileChosen, {}};
    }
    // Every file the run writes is checked before the first earlier one is deleted.
    if (auto refusal = CheckOutputTarget(outputPath, false)) return refusal;
    if (!report.empty()) {
        if (auto refusal = CheckOutputTarget(report, true)) return refusal;
    }
    // Removal starts only after both targets have passed; if removing the output fails, the report
    // is left as it is.
    if (auto refusal = RemoveExistingOutput(outputPath)) return refusal;
    return report.empty() ? std::nullopt : RemoveExistingOutput(report);
}

std::filesystem::path ReportPathOf(const RunRequest& request,
                                   const std::filesystem::path& outputPath) {
    // An explicit report path wins over `reportBesideOutput`.
    if (!request.reportPath.empty()) return request.reportPath;
    return request.reportBesideOutput ? MatchReportPathFor(outputPath) : std::filesystem::path();
}

StartRefusal CheckDataSource(DataSource source, const DataFolder& folder) {
    // Found now, not as a failure at the first row that needs it.
    if (auto loaded = ReferenceDatabase(folder.ReferenceDatabaseFile()).Load(); !loaded) {
        return std::move(loaded).error();
    }
    // Only the register source needs more; every other source stops here, after the reference
    // database.
    if (source != DataSource::Register) return std::nullopt;
    auto status = RegisterStatusOf(folder);
    // An unreadable register is refused before any leftovers are removed.
    if (!status) return std::move(status).error();
    // A run is the next to find what a killed import left; an import running keeps its own.
    reg::RemoveLeftoversOfKilledImports({folder.RegisterFile(), folder.RegisterLockFile()});
    return std::nullopt;
}

StartRefusal CheckAddedData(const RunRequest& request, const DataFolder& folder) {
    if (request.details) {
        auto status = RegisterStatusOf(folder);
        if (!status) {
            // With details on, a missing register becomes DetailsWithoutRegister and keeps the
            // detail; any other error is returned unchanged.
            if (status.error().code == FailureCode::RegisterMissing) {
                return Failure{FailureCode::DetailsWithoutRegister, status.error().detail};
            }
            return std::move(status).error();
        }
    }
    if (request.invoice) {
        if (auto status = InvoiceStatusOf(folder); !status) return std::move(status).error();
    }
    return std::nullopt;
}

std::optional<std::string> AddedDataWarning(const RunRequest& request, const DataFolder& folder) {
    if (!request.invoice) return std::nullopt;
    const auto status = InvoiceStatusOf(folder);
    const std::string asOf = request.asOf.empty() ? TodayText() : request.asOf;
    // An unreadable invoice status gives no warning here. The dates are compared as text, and a
    // warning comes only when the reference date sorts after the data's date.
    if (!status || asOf <= status->dataDate) return std::nullopt;
    return messages::InvoiceDataOlderText(asOf, status->dataDate);
}

RunSettings BuildRunSettings(const RunRequest& request, const std::filesystem::path& outputPath,
                             const DataFolder& folder) {
    RunSettings settings;
    settings.listPath = request.listPath;
    settings.outputPath = outputPath;
    settings.dataFolder = folder.WorkFolder();
    settings.listEncoding = request.listEncoding;
    settings.outputEncoding = request.outputEncoding;
    settings.headerRow = request.headerRow;
    settings.columns = request.columns;
    settings.waitSetting = request.waitSetting;
    settings.source = request.source;
    settings.match = request.match;
    settings.reportPath = ReportPathOf(request, outputPath);
    settings.keepColumns = request.keepColumns;
    settings.details = request.details;
    settings.invoice = request.invoice;
    // Like AddedDataWarning, an empty `asOf` becomes today's text at the moment the settings are
    // built.
    settings.asOf = request.asOf.empty() ? TodayText() : request.asOf;
    // A negative start row becomes 0, so "-5" gives 0; with no start-row text the run starts at 0.
    settings.startRow =
        request.startRowText
            ? static_cast<std::size_t>(std::max(0L, ParseStartRow(*request.startRowText)))
            : 0;
    return settings;
}

}  // namespace velmora
