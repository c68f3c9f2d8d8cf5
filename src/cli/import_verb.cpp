/*
 * Reads the import verb's command line into ImportOptions through a static option table whose
 * readers set flags, the file kind and the file list, then checks the whole combination with
 * CheckFiles. Execute takes one of three paths once the data folder is prepared: --status prints
 * both stores' status, --verify runs the register's quick check, and otherwise ImportDownloadData
 * imports the files. During the import, ImportBar redraws progress on stderr. ReportRegister and
 * ReportInvoices then print each store's outcome, and WorseExit merges their exit statuses into
 * one.
 */
#include "cli/import_verb.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/cli_common.h"
#include "cli/terminal_progress.h"
#include "engine/data_folder.h"
#include "engine/register_service.h"
#include "platform/program_folder.h"
#include "platform/system_files.h"
#include "text/encoding.h"
#include "texts/run_messages.h"

namespace velmora::cli {
namespace {

// Each operand becomes one file path, kept in the order given and with any repeats kept; the empty
// return means the word is accepted.
std::string ReadFile(ImportOptions& options, const std::string& word) {
    options.files.push_back(PathFromText(word));
    return {};
}

std::string ReadStatus(ImportOptions& options, std::string_view, const std::string&) {
    options.status = true;
    return {};
}

std::string ReadForce(ImportOptions& options, std::string_view, const std::string&) {
    options.force = true;
    return {};
}

std::string ReadVerify(ImportOptions& options, std::string_view, const std::string&) {
    options.verify = true;
    return {};
}

std::string ReadFull(ImportOptions& options, std::string_view, const std::string&) {
    // Repeating --full is accepted because kind is already Full, not Diff, but "--diff --full" is
    // refused here whichever comes first.
    if (options.kind == reg::DownloadKind::Diff) return "import takes --full or --diff, not both";
    options.kind = reg::DownloadKind::Full;
    return {};
}

std::string ReadDiff(ImportOptions& options, std::string_view, const std::string&) {
    if (options.kind == reg::DownloadKind::Full) return "import takes --full or --diff, not both";
    options.kind = reg::DownloadKind::Diff;
    return {};
}

// Runs after every argument is read, so option order does not matter; the first rule broken is the
// one reported.
std::string CheckFiles(const ImportOptions& options) {
    if (options.status && options.verify) return "import takes --status or --verify, not both";
    const bool kindGiven = options.kind != reg::DownloadKind::Unknown;
    // The same three refusals apply to whichever of --status and --verify is set, in a fixed
    // order: "--status --force a.zip" is reported as taking no files, not as taking no --force.
    for (const auto& [given, word] :
         {std::pair{options.status, "--status"}, std::pair{options.verify, "--verify"}}) {
        if (!given) continue;
        if (!options.files.empty()) return std::string("import ") + word + " takes no files";
        if (options.force) return std::string("import ") + word + " takes no --force";
        if (kindGiven) return std::string("import ") + word + " takes no --full or --diff";
    }
    // A plain import with no operands is refused here rather than reaching the import with an
    // empty list.
    if (!options.status && !options.verify && options.files.empty()) {
        return "import needs the download files to read";
    }
    return {};
}

/** The import's progress bar on a terminal: records and megabytes read, redrawn a few times a
 * second. */
class ImportBar {
  public:
    ImportBar(std::FILE* stream, bool isTerminal) : stream_(stream), isTerminal_(isTerminal) {}

    // Draws nothing when stderr is not a terminal, so redirected output gets no carriage returns
    // or escape codes.
    void Show(const reg::ImportProgress& progress) {
        if (!isTerminal_) return;
        const auto now = std::chrono::steady_clock::now();
        // The first draw is immediate; later ones wait 100 ms since the last, so calls at 0, 40
        // and 120 ms draw at 0 and 120 only.
        if (drawn_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
        lastDraw_ = now;
        drawn_ = true;
        std::string status;
        switch (progress.stage) {
            case reg::ImportProgress::Stage::Copying:
                status =
                    progress.invoices ? messages::kInvoiceImportCopying : messages::kImportCopying;
                break;
            case reg::ImportProgress::Stage::Indexing:
                status = messages::kImportIndexing;
                break;
            case reg::ImportProgress::Stage::Compacting:
                status = messages::kImportCompacting;
                break;
            case reg::ImportProgress::Stage::Checking:
                status =
                    progress.invoices ? messages::kInvoiceChecking : messages::kRegisterChecking;
                break;
            case reg::ImportProgress::Stage::Reading:
                status = messages::ImportProgressText(progress.records, progress.bytesRead,
                                                      progress.totalBytes);
                break;
        }
        // "\r" returns to the line's start and "\x1b[K" erases what is left of the line, so a
        // shorter status leaves none of the longer one behind.
        std::fprintf(stream_, "\r[%s] %s\x1b[K",
                     ProgressBar(progress.bytesRead, progress.totalBytes).c_str(), status.c_str());
        std::fflush(stream_);
    }

    /** Ends the bar's line, so that the last message starts on a line of its own. */
    void End() {
        // Resetting drawn_ makes a second End print nothing and lets the next Show draw at once.
        if (drawn_) std::fputc('\n', stream_);
        drawn_ = false;
    }

  private:
    std::FILE* stream_;
    bool isTerminal_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

// A refusal or failure of either import; a name that told no kind learns of --full and --diff.
void PrintImportFailure(const Failure& failure) {
    std::string text = messages::FailureText(failure);
    // Only the unknown-kind refusal gets the extra line naming --full and --diff.
    if (failure.code == FailureCode::DownloadFileKindUnknown) {
        text += "\n" + std::string(messages::kImportKindOption);
    }
    PrintMessage(text);
}

// Of two imports' exit statuses, the one that says more: a stop, then a failure, then a refusal.
int WorseExit(int one, int other) {
    // Equal ranks keep `one`; a status not listed ranks like completion. Example:
    // WorseExit(kExitRefused, kExitFailed) ranks 1 against 2 and gives kExitFailed.
    const auto rank = [](int status) {
        return status == kExitInterrupted ? 3
               : status == kExitFailed    ? 2
               : status == kExitRefused   ? 1
                                          : 0;
    };
    return rank(other) > rank(one) ? other : one;
}

// Stopped, and any value outside the listed ends, falls through to kExitInterrupted.
int ExitOf(reg::ImportOutcome::End end) {
    switch (end) {
        case reg::ImportOutcome::End::Completed:
            return kExitCompleted;
        case reg::ImportOutcome::End::Refused:
            return kExitRefused;
        case reg::ImportOutcome::End::Failed:
            return kExitFailed;
        case reg::ImportOutcome::End::Stopped:
            break;
    }
    return kExitInterrupted;
}

int ReportRegister(const reg::ImportOutcome& outcome) {
    switch (outcome.end) {
        case reg::ImportOutcome::End::Completed:
            PrintMessage(messages::ImportDoneText(outcome.records, outcome.registerRows,
                                                  outcome.dataDate, outcome.seconds,
                                                  outcome.badNumbers, outcome.olderRecords));
            break;
        case reg::ImportOutcome::End::Stopped:
            PrintMessage(messages::kImportStopped);
            break;
        case reg::ImportOutcome::End::Refused:
        case reg::ImportOutcome::End::Failed:
            // A shrink refusal shows the previous and new row counts and the --force hint instead
            // of the generic failure text; a refusal without a failure prints nothing but still
            // gives its exit status.
            if (outcome.failure && outcome.failure->code == FailureCode::RegisterWouldShrink) {
                PrintMessage(messages::ShrinkText(outcome.previousRows, outcome.registerRows) +
                             messages::kShrinkForce);
            } else if (outcome.failure) {
                PrintImportFailure(*outcome.failure);
            }
            break;
    }
    return ExitOf(outcome.end);
}

int ReportInvoices(const reg::InvoiceImportOutcome& outcome) {
    switch (outcome.end) {
        case reg::ImportOutcome::End::Completed:
            PrintMessage(messages::InvoiceImportDoneText(
                {outcome.records, outcome.individualRows, outcome.corporationRows, outcome.dataDate,
                 outcome.badNumbers, outcome.olderRecords, outcome.historyRecords},
                outcome.seconds));
            break;
        case reg::ImportOutcome::End::Stopped:
            PrintMessage(messages::kInvoiceImportStopped);
            break;
        case reg::ImportOutcome::End::Refused:
        case reg::ImportOutcome::End::Failed:
            // For invoice data the generic failure text comes first, and the --force hint follows
            // as a message of its own.
            if (!outcome.failure) break;
            PrintImportFailure(*outcome.failure);
            if (outcome.failure->code == FailureCode::InvoiceWouldShrink) {
                PrintMessage(messages::kInvoiceShrinkForce);
            }
            break;
    }
    return ExitOf(outcome.end);
}

// The register's status as before, then the invoice data's when there is any; refused only when
// neither can be read.
int PrintStatus(const DataFolder& folder) {
    // Both statuses are read before anything is printed, so that missing invoice data can be told
    // apart from invoice data that cannot be read.
    const auto register_ = RegisterStatusOf(folder);
    const auto invoices = InvoiceStatusOf(folder);
    // Missing invoice data is not an error: its section is left out. Any other invoice failure
    // refuses even when the register printed.
    const bool noInvoices = !invoices && invoices.error().code == FailureCode::InvoiceDataMissing;
    if (register_) {
        std::fputs(messages::RegisterStatusText(register_->dataDate, register_->rows,
                                                register_->files, register_->importedAt)
                       .c_str(),
                   stdout);
    } else {
        PrintMessage(messages::FailureText(register_.error()));
    }
    if (invoices) {
        // A blank line separates the two sections only when both are printed.
        if (register_) std::fputs("\n", stdout);
        std::fputs(messages::InvoiceStatusText(
                       {invoices->dataDate, invoices->rows, invoices->individualRows,
                        invoices->corporationRows, invoices->individualsFull,
                        invoices->corporationsFull, invoices->files, invoices->importedAt})
                       .c_str(),
                   stdout);
    } else if (!noInvoices) {
        PrintMessage(messages::FailureText(invoices.error()));
        return kExitRefused;
    }
    // Register readable with no invoice data gives completed; register unreadable with no invoice
    // data gives refused.
    return register_ || invoices ? kExitCompleted : kExitRefused;
}

}  // namespace

// Built once on first use. optionsEnd lets "--" come before file names starting with "-", and
// since flagIgnoresValue stays false, "--force=yes" is refused as unknown.
const OptionTable<ImportOptions>& ImportVerb::Table() const {
    static const OptionTable<ImportOptions> table{
        .options =
            {
                {{"--status"},
                 "",
                 "prints the register's and the invoice data's date, rows, import time and files",
                 ReadStatus},
                {{"--force"},
                 "",
                 "lets full files replace data even when they hold under half its rows",
                 ReadForce},
                {{"--full"},
                 "",
                 "takes every file for a full file, whatever its name says",
                 ReadFull},
                {{"--diff"},
                 "",
                 "takes every file for a diff file, whatever its name says",
                 ReadDiff},
                {{"--verify"},
                 "",
                 "checks the register for damage (SQLite's quick check); exit 3 when damaged",
                 ReadVerify},
                Shared<ImportOptions>(DataDirOption()),
                Shared<ImportOptions>(HelpOption()),
            },
        .operands = {"FILE...", ReadFile},
        .optionsEnd = true,
        .check = CheckFiles,
    };
    return table;
}

VerbTexts ImportVerb::Texts() const {
    return {
        .forms = {"[--data-dir DIR] [--full|--diff] [--force] FILE...",
                  "--status | --verify [--data-dir DIR]"},
        .heading = "Import (the local register that --source register reads):",
        .summary =
            "reads the agency's download files (zip or csv, UTF-8 or Shift-JIS) into\n"
            "DIR/corporations.db. Full files (\"..._all_...\", one or several) build a\n"
            "new register; diff files (\"diff_...\") after them, or alone, update it.\n"
            "Keep the agency's file names: they tell the two kinds apart. The old\n"
            "register stays in place until the new one is complete. A full file with\n"
            "no record, or one listing a corporation twice, is refused, and full files\n"
            "that would leave under half the register's rows replace it only with\n"
            "--force. Each new register passes SQLite's quick check before it replaces\n"
            "the old one; --verify runs the same check on the register in place.\n"
            "The invoice publication site's files (24 columns, \"T\" numbers) are told\n"
            "apart by their content and go to DIR/invoices.db: full files replace the\n"
            "kinds of person they hold (individuals, corporations), diffs update it.\n"
            "For files whose names tell neither kind, --full or --diff says which.",
    };
}

int ImportVerb::Execute(std::vector<std::string> arguments, const VerbContext& context) const {
    const auto read = ReadOptions(arguments, context);
    // An int in the result means the reading has already settled the exit status, and nothing else
    // runs.
    if (const int* exitStatus = std::get_if<int>(&read)) return *exitStatus;
    const ImportOptions& options = std::get<ImportOptions>(read);
    auto prepared = PrepareDataFolder(options.dataDir);
    if (const int* exitStatus = std::get_if<int>(&prepared)) return *exitStatus;
    const DataFolder& folder = std::get<DataFolder>(prepared);

    // CheckFiles has refused --status with --verify, so at most one of these branches can run.
    if (options.status) return PrintStatus(folder);

    if (options.verify) {
        // The checking note is written only to a terminal and is erased afterwards with "\r" and
        // erase-line, so the result message takes its place.
        if (IsTerminal(stderr)) {
            std::fprintf(stderr, "%s", messages::kRegisterChecking);
            std::fflush(stderr);
        }
        const RegisterCheckOutcome checked = CheckRegister(folder, context.interrupted);
        if (IsTerminal(stderr)) std::fputs("\r\x1b[K", stderr);
        switch (checked.end) {
            case RegisterCheckOutcome::End::Sound:
                PrintMessage(
                    messages::RegisterSoundText(checked.status.dataDate, checked.status.rows));
                return kExitCompleted;
            case RegisterCheckOutcome::End::Stopped:
                PrintMessage(messages::kRegisterCheckStopped);
                return kExitInterrupted;
            case RegisterCheckOutcome::End::Damaged:
                PrintMessage(messages::FailureText(*checked.failure));
                // Damage has its own exit status, distinct from failure and refusal.
                return kExitDamaged;
            case RegisterCheckOutcome::End::Failed:
                break;
        }
        PrintMessage(messages::FailureText(*checked.failure));
        // Only an unreadable register counts as a failure; every other reason for not checking is
        // a refusal.
        return checked.failure->code == FailureCode::RegisterUnreadable ? kExitFailed
                                                                        : kExitRefused;
    }

    ImportBar bar(stderr, IsTerminal(stderr));
    // The variadic lambda ignores whatever the shrink questions pass and answers every one of
    // them, for both the register and the invoice data, with --force.
    const auto force = [&options](auto...) { return options.force; };
    const DownloadImportOutcome outcome =
        ImportDownloadData(folder, options.files, options.kind,
                           [&bar](const reg::ImportProgress& progress) { bar.Show(progress); },
                           context.interrupted, {.register_ = force, .invoices = force});
    // The bar's line is ended before any report, so that each report starts on its own line.
    bar.End();
    // A refusal of the whole import comes before either store's outcome and ends with
    // kExitRefused.
    if (outcome.refused) {
        PrintImportFailure(*outcome.refused);
        return kExitRefused;
    }
    // Both stores may report; their statuses merge, so a completed register with a failed invoice
    // import exits with kExitFailed.
    int exitStatus = kExitCompleted;
    if (outcome.register_) exitStatus = WorseExit(exitStatus, ReportRegister(*outcome.register_));
    if (outcome.invoices) exitStatus = WorseExit(exitStatus, ReportInvoices(*outcome.invoices));
    return exitStatus;
}

}  // namespace velmora::cli
