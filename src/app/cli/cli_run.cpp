/*
 * Runs one headless extraction from parsed command-line options. It first checks the data folder
 * and the list, then builds the run's HTTP session, reference database, site client and terminal
 * progress, and starts the run on a worker thread. The calling thread polls the shared interrupt
 * flag and turns it into a single stop request. The run's outcome becomes the exit status.
 */
#include "app/cli/cli_run.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

#include "app/cli/cli_options.h"
#include "app/cli/terminal_progress.h"
#include "app/program_folder.h"
#include "site/site_client.h"
#include "site/site_constants.h"
#include "worker/extraction_run.h"
#include "worker/run_messages.h"
#include "worker/start_checks.h"

namespace velmora::cli {
namespace {

// Messages carry the window's CR LF line breaks; a terminal wants plain LF.
void PrintMessage(const std::string& message) {
    std::string text;
    for (const char c : message) {
        // Every CR is dropped, not only those before an LF.
        if (c != '\r') text.push_back(c);
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

void PrintResumeHint(std::size_t resumeLine) {
    // 0 means no row to resume from.
    if (resumeLine == 0) return;
    PrintMessage(messages::ResumeText(resumeLine) + " (--start-row " + std::to_string(resumeLine) +
                 ")");
}

// The checks a list passes before the window would let a run start; the first refusal wins.
StartRefusal CheckBeforeStart(const CliOptions& options, const std::filesystem::path& dataDir) {
    // Order matters: the first refusal returned is the one printed, and RemoveExistingOutput runs
    // last, so an existing output is deleted only after every other check has passed.
    const ListPreviewLines preview = LoadListPreview(options.listPath, options.listEncoding);
    if (preview.refusal) return preview.refusal;
    if (options.startRow) {
        if (auto refusal = CheckStartRow(ParseStartRow(*options.startRow), options.listPath,
                                         options.listEncoding)) {
            return refusal;
        }
    }
    // A headless run takes the number column as confirmed: there is nobody to ask.
    if (options.columns.numberColumn != -1) {
        if (auto refusal =
                CheckNumberColumn(preview.lines, options.headerRow, options.columns.numberColumn)) {
            return refusal;
        }
    }
    if (auto refusal = CheckAssociation(options.columns)) return refusal;
    if (auto refusal = CheckOutputPath(options.outputPath, options.listPath)) return refusal;
    if (auto refusal = CheckProgramFiles(options.outputPath, options.listPath, dataDir)) {
        return refusal;
    }
    return RemoveExistingOutput(options.outputPath);
}

}  // namespace

int RunCli(const std::vector<std::string>& arguments, const std::atomic<bool>& interrupted) {
    const ParseResult parsed = ParseCliOptions(arguments);
    if (!parsed.options) {
        std::fprintf(stderr, "velmora-cli: %s\n\n%s", parsed.error.c_str(), UsageText().c_str());
        return kExitRefused;
    }
    const CliOptions& options = *parsed.options;
    if (options.showHelp) {
        std::fputs(UsageText().c_str(), stdout);
        return kExitCompleted;
    }
    const std::filesystem::path dataDir =
        options.dataDir.empty() ? ProgramFolder() / "db" : options.dataDir;
    if (!std::filesystem::is_directory(dataDir)) {
        PrintMessage("データフォルダが見つかりません: " + dataDir.string());
        return kExitRefused;
    }
    if (const auto refusal = CheckBeforeStart(options, dataDir)) {
        PrintMessage(*refusal);
        return kExitRefused;
    }

    RunSettings settings;
    settings.listPath = options.listPath;
    settings.outputPath = options.outputPath;
    settings.dataFolder = dataDir;
    settings.listEncoding = options.listEncoding;
    settings.outputEncoding = options.outputEncoding;
    settings.headerRow = options.headerRow;
    settings.columns = options.columns;
    settings.waitSetting = options.waitSetting;
    // 0 means the option was not given.
    settings.startRow = options.startRow ? ParseStartRow(*options.startRow) : 0;

    site::HttpOptions httpOptions;
    httpOptions.caFile = options.caFile;
    site::HttpSession http(
        options.siteUrl.empty() ? std::string(site::kDefaultSiteBase) : options.siteUrl,
        httpOptions);
    std::string cookieText;
    ReferenceDatabase database(dataDir / "vlm_data.db");
    site::SiteClient siteWork(http, cookieText, database);
    StopAwareSleeper sleeper;
    TerminalProgress progress(stderr, isatty(fileno(stderr)) == 1);
    ExtractionRun run(settings, siteWork, progress, sleeper);
    // Sends RequestStop at most once, and records whether an interrupt, rather than the run
    // itself, caused the stop.
    bool stopSent = false;
    const auto forwardInterrupt = [&] {
        if (interrupted && !stopSent) {
            run.RequestStop();
            stopSent = true;
        }
    };
    // A Ctrl-C during the start checks stops the run before its first row.
    forwardInterrupt();
    // Objects captured by reference stay alive because the thread is joined before they go out of
    // scope.
    std::thread worker([&run] { run.Execute(); });
    do {
        forwardInterrupt();
    } while (!progress.WaitFinished(std::chrono::milliseconds(100)));
    worker.join();

    const RunOutcome& outcome = progress.Outcome();
    switch (outcome.end) {
        case RunEnd::Failed:
        case RunEnd::SiteUnreachable:
            PrintMessage(outcome.message);
            PrintResumeHint(outcome.resumeLine);
            return kExitFailed;
        case RunEnd::Stopped:
        case RunEnd::Completed:
            break;
    }
    // A Stopped run with no interrupt sent ends as completed; only a forwarded interrupt gives
    // kExitInterrupted.
    if (!stopSent) return kExitCompleted;
    PrintMessage(messages::kStopped);
    PrintResumeHint(outcome.resumeLine);
    return kExitInterrupted;
}

}  // namespace velmora::cli
