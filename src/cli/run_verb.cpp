/*
 * Implements the default command-line verb, which reads a run's options from one declared table,
 * checks them and drives a single lookup run of a company list to its end. Execute first puts the
 * environment's CA file ahead of the arguments, then parses the options and prepares the data
 * folder. It builds a RunRequest and passes it through the start checks, any of which refuses with
 * kExitRefused. The engine run then works on a worker thread while the main thread waits on
 * TerminalProgress in 100 ms slices, and a Ctrl-C is forwarded as a stop request. The run's
 * outcome decides the summary, the resume hint and the exit status.
 */
#include "cli/run_verb.h"

#include <cstdio>
#include <thread>
#include <utility>

#include "cli/cli_common.h"
#include "cli/terminal_progress.h"
#include "engine/program_session.h"
#include "engine/run_start.h"
#include "platform/program_folder.h"
#include "platform/system_files.h"
#include "site/site_constants.h"
#include "text/encoding.h"
#include "texts/run_messages.h"

namespace velmora::cli {
namespace {

// Prints where to begin again, as text and as the option to pass. A resume line of 0 means there
// is none, so nothing is printed; 57 prints the text followed by "(--start-row 57)".
void PrintResumeHint(std::size_t resumeLine) {
    if (resumeLine == 0) return;
    PrintMessage(messages::ResumeText(resumeLine) + " (--start-row " + std::to_string(resumeLine) +
                 ")");
}

// One reader for all four column options: the pointer to member picks which field of
// options.columns receives the number. Text that is not a non-negative number returns an error
// text, and success returns an empty string.
OptionReader<RunOptions> ColumnInto(int ColumnAssociation::*column) {
    return [column](RunOptions& options, std::string_view, const std::string& value) {
        const auto number = ParseNonNegative(value);
        if (!number) return "a column must be a number from 0: " + value;
        options.columns.*column = *number;
        return std::string();
    };
}

// Only 1 to 9 pass, so "0" and "10" are refused with the option's own name. The text itself is
// stored, not the parsed number, because the request carries waitSetting as text.
std::string ReadWait(RunOptions& options, std::string_view name, const std::string& value) {
    const auto number = ParseNonNegative(value);
    if (!number || *number < 1 || *number > 9) return std::string(name) + " takes 1 to 9: " + value;
    options.waitSetting = value;
    return {};
}

// Serves both --header and --no-header. The option's name, not any value, decides: "--header" sets
// true and the other name sets false.
std::string ReadHeader(RunOptions& options, std::string_view name, const std::string&) {
    options.headerRow = name == "--header";
    return {};
}

// Sets the chosen flag to true. No option in the table sets one back to false.
OptionReader<RunOptions> FlagInto(bool RunOptions::*flag) {
    return [flag](RunOptions& options, std::string_view, const std::string&) {
        options.*flag = true;
        return std::string();
    };
}

// Stores only a value that IsCalendarDate accepts. When --as-of is absent, asOf stays empty, which
// the options type reads as the day of the run.
std::string ReadDate(RunOptions& options, std::string_view name, const std::string& value) {
    if (!IsCalendarDate(value)) return std::string(name) + " takes a date YYYY-MM-DD: " + value;
    options.asOf = value;
    return {};
}

// Returns the first problem found, or an empty string when the options are accepted. --as-of is
// refused without --invoice because the date only concerns the invoice registration.
std::string CheckRequired(const RunOptions& options) {
    if (options.listPath.empty()) return "--list is required";
    if (options.outputPath.empty()) return "--output is required";
    if (!options.asOf.empty() && !options.invoice) return "--as-of goes with --invoice";
    return {};
}

// Copies what the engine run needs. The output path, site address, CA file and data folder are not
// copied; they reach CheckOutput, BuildRunSettings, ProgramSession and PrepareDataFolder directly
// from the options.
RunRequest RequestOf(const RunOptions& options) {
    RunRequest request;
    request.listPath = options.listPath;
    request.listEncoding = options.listEncoding;
    request.outputEncoding = options.outputEncoding;
    request.headerRow = options.headerRow;
    request.columns = options.columns;
    request.startRowText = options.startRow;
    request.waitSetting = options.waitSetting;
    request.source = options.source;
    request.match = options.match;
    request.reportPath = options.reportPath;
    request.keepColumns = options.keepColumns;
    request.details = options.details;
    request.invoice = options.invoice;
    request.asOf = options.asOf;
    return request;
}

}  // namespace

// Built once as a function-local static. Usage() reads the same entries, so the help text and the
// parsing cannot drift apart. Each entry gives the names, the placeholder, the help text and the
// reader that stores the value.
const OptionTable<RunOptions>& RunVerb::Table() const {
    static const OptionTable<RunOptions> table{
        .options =
            {
                {{"--list"},
                 "FILE",
                 "the company list (CSV); never modified",
                 PathInto(&RunOptions::listPath)},
                {{"--output"},
                 "FILE",
                 "the output list; replaced if it exists",
                 PathInto(&RunOptions::outputPath)},
                {{"--list-encoding"},
                 "E",
                 "auto (default: a BOM tells UTF-8 or UTF-16; without one, a\n"
                 "file of valid UTF-8 beyond ASCII is UTF-8, else Shift-JIS),\n"
                 "cp932 or utf-8",
                 ChoiceInto(&RunOptions::listEncoding, ParseListEncoding, "auto, cp932 or utf-8")},
                {{"--output-encoding"},
                 "E",
                 "cp932 (default, \"?\" for what it cannot hold) or utf-8 (with BOM)",
                 ChoiceInto(&RunOptions::outputEncoding, ParseOutputEncoding, "cp932 or utf-8")},
                {{"--name-column"},
                 "N",
                 "0-based column of the company name   (as 【000】 in the window)",
                 ColumnInto(&ColumnAssociation::nameColumn)},
                {{"--address-column"},
                 "N",
                 "0-based column of the address",
                 ColumnInto(&ColumnAssociation::addressColumn)},
                {{"--number-column"},
                 "N",
                 "0-based column of the corporate number",
                 ColumnInto(&ColumnAssociation::numberColumn)},
                {{"--invoice-number-column"},
                 "N",
                 "0-based column of the invoice registration number (\"T\" and 13\n"
                 "digits); a corporation's also serves as its corporate number",
                 ColumnInto(&ColumnAssociation::invoiceNumberColumn)},
                {{"--header", "--no-header"},
                 "",
                 "the list's first line holds titles (default: --header)",
                 ReadHeader},
                {{"--wait"},
                 "N",
                 "pause between site requests: 1 = 300 ms, 2-9 = seconds (default 1)",
                 ReadWait},
                {{"--source"},
                 "site|register",
                 "look rows up on the site (default) or in the local register\n"
                 "imported with 'velmora-cli import': no pauses, no network",
                 ChoiceInto(&RunOptions::source, ParseDataSource, "site or register")},
                {{"--match"},
                 "exact|tolerant",
                 "compare names as the site does (default), or also as people write\n"
                 "them (width, old kanji, ヶ/ケ, (株) and ｶ), the legal form's place...):\n"
                 "a row is filled only when one corporation alone fits",
                 ChoiceInto(&RunOptions::match, ParseMatchMode, "exact or tolerant")},
                {{"--report"},
                 "FILE",
                 "also write a line per row saying what was found (\"照合結果\")",
                 PathInto(&RunOptions::reportPath)},
                {{"--details"},
                 "",
                 "add the register's official data after the four columns: name,\n"
                 "address, postcode, kind, open or closed, successor, what differs\n"
                 "from the list (needs the register imported)",
                 FlagInto(&RunOptions::details)},
                {{"--invoice"},
                 "",
                 "add the invoice registration (登録番号, state on --as-of, dates)\n"
                 "(needs the invoice data imported)",
                 FlagInto(&RunOptions::invoice)},
                {{"--as-of"},
                 "DATE",
                 "the date the invoice registration is judged on (default: today)",
                 ReadDate},
                {{"--keep-columns"},
                 "",
                 "begin each output line with the list row's own columns",
                 FlagInto(&RunOptions::keepColumns)},
                {{"--start-row"},
                 "N",
                 "begin at line N of the file, title line counted",
                 TextInto(&RunOptions::startRow)},
                {{"--site"},
                 "URL",
                 "the site's base address (default https://www.houjin-bangou.nta.go.jp/)",
                 TextInto(&RunOptions::siteUrl)},
                Shared<RunOptions>(DataDirOption()),
                {{"--ca-file"},
                 "FILE",
                 "also trust this CA (a test site's own; or VELMORA_CA_FILE)",
                 TextInto(&RunOptions::caFile)},
                Shared<RunOptions>(HelpOption()),
            },
        // --header=VALUE and --help=VALUE have always been read as the flags.
        .flagIgnoresValue = true,
        .check = CheckRequired,
    };
    return table;
}

// The usage text placed around the option list: command form, introduction, heading and closing
// notes.
VerbTexts RunVerb::Texts() const {
    return {
        .forms = {"--list LIST.csv --output OUT.csv [options]"},
        .introduction =
            "Looks up every row of a company list (CSV, Shift-JIS or with a UTF-8/UTF-16 BOM) on "
            "the Corporate Number\n"
            "Publication Site and writes OUT.csv with the columns\n"
            "\"法人番号\",\"会社名\",\"住所\",\"取得元URL\".\n",
        .heading = "Options:",
        .notes =
            "A row with a name and an address is searched by name and area; a row with only\n"
            "a corporate number gets its name and address from the number's detail page.\n"
            "Requests follow the usual proxy variables (https_proxy, no_proxy, ...).\n",
    };
}

// The lookup is kept and consulted only in Execute, once per call.
RunVerb::RunVerb(EnvironmentLookup environment) : environment_(std::move(environment)) {}

int RunVerb::Execute(std::vector<std::string> arguments, const VerbContext& context) const {
    // The environment's CA file comes first so that --ca-file, later, wins.
    if (const std::string caFile = environment_("VELMORA_CA_FILE"); !caFile.empty()) {
        // An empty or unset variable adds nothing.
        arguments.insert(arguments.begin(), {"--ca-file", caFile});
    }
    // A refused command line or a --help request comes back as an exit status and ends the verb
    // here, its message already printed.
    const auto read = ReadOptions(arguments, context);
    if (const int* exitStatus = std::get_if<int>(&read)) return *exitStatus;
    const RunOptions& options = std::get<RunOptions>(read);
    // Like the options, this yields either the folder or the exit status to return.
    auto prepared = PrepareDataFolder(options.dataDir);
    if (const int* exitStatus = std::get_if<int>(&prepared)) return *exitStatus;
    const DataFolder& folder = std::get<DataFolder>(prepared);
    const RunRequest request = RequestOf(options);
    // A headless run takes the number column as confirmed: there is nobody to ask.
    const StartVerdict verdict = CheckBeforeOutput(
        request, LoadListPreview(request.listPath, request.listEncoding), [] { return true; });
    // Any verdict other than Go refuses. A verdict that carries no failure refuses without
    // printing anything.
    if (verdict.kind != StartVerdict::Kind::Go) {
        if (verdict.failure) PrintMessage(messages::FailureText(*verdict.failure));
        return kExitRefused;
    }
    // CheckAddedData runs only when CheckDataSource found nothing, so `refusal` holds whichever
    // check failed first.
    if (auto refusal = CheckDataSource(request.source, folder);
        refusal || (refusal = CheckAddedData(request, folder))) {
        PrintMessage(messages::FailureText(*refusal));
        return kExitRefused;
    }
    // Checked against the output path, which the request does not carry.
    if (const auto refusal = CheckOutput(options.outputPath, request, folder)) {
        PrintMessage(messages::FailureText(*refusal));
        return kExitRefused;
    }
    // A warning is printed and the run goes on.
    if (const auto warning = AddedDataWarning(request, folder)) PrintMessage(*warning);

    site::HttpOptions httpOptions;
    httpOptions.caFile = options.caFile;
    // An empty --site means the default site base.
    ProgramSession session(
        folder, options.siteUrl.empty() ? std::string(site::kDefaultSiteBase) : options.siteUrl,
        httpOptions);
    // The bar is drawn only when stderr is a terminal; the outcome is handed over either way.
    TerminalProgress progress(stderr, IsTerminal(stderr));
    // `run` is declared after `progress`, its host, so the run is destroyed first and never
    // outlives the object it reports to.
    const std::unique_ptr<EngineRun> run =
        session.CreateRun(BuildRunSettings(request, options.outputPath, folder), progress);
    // A Ctrl-C, also one during the start checks, stops the run after its current row.
    const std::stop_callback forwardInterrupt(context.interrupted, [&run] { run->RequestStop(); });
    std::thread worker([&run] { run->Execute(); });
    // Returns only once NotifyFinished has set the finished flag.
    while (!progress.WaitFinished(std::chrono::milliseconds(100))) {
    }
    // Joining guarantees Execute has returned before the outcome is read and before `run` is
    // destroyed.
    worker.join();

    // Safe to read without the lock now: NotifyFinished wrote it under the mutex, and the worker
    // has been joined.
    const RunOutcome& outcome = progress.Outcome();
    // Rows the output left out are not counted: a run that kept none has nothing to sum up.
    if (outcome.counts.Total() > 0) PrintMessage(messages::MatchSummaryText(outcome.counts));
    // Failed and SiteUnreachable share exit status 1, printing the failure if there is one and
    // then the resume hint.
    switch (outcome.end) {
        case RunEnd::Failed:
        case RunEnd::SiteUnreachable:
            if (outcome.failure) PrintMessage(messages::FailureText(*outcome.failure));
            PrintResumeHint(outcome.resumeLine);
            return kExitFailed;
        case RunEnd::Stopped:
        case RunEnd::Completed:
            break;
    }
    // The exit status follows the Ctrl-C, not the end kind. With no interrupt, both Stopped and
    // Completed give kExitCompleted; with one, both print kStopped and the resume hint and give
    // kExitInterrupted.
    if (!context.interrupted.stop_requested()) return kExitCompleted;
    PrintMessage(messages::kStopped);
    PrintResumeHint(outcome.resumeLine);
    return kExitInterrupted;
}

}  // namespace velmora::cli
