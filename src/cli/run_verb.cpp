#include "cli/run_verb.h"

#include <cstdio>
#include <thread>
#include <utility>

#include "cli/cli_common.h"
#include "cli/cli_options.h"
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

void PrintResumeHint(std::size_t resumeLine) {
    if (resumeLine == 0) return;
    PrintMessage(messages::ResumeText(resumeLine) + " (--start-row " + std::to_string(resumeLine) +
                 ")");
}

RunRequest RequestOf(const CliOptions& options) {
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
    return request;
}

}  // namespace

RunVerb::RunVerb(EnvironmentLookup environment) : environment_(std::move(environment)) {}

int RunVerb::Execute(std::vector<std::string> arguments, const VerbContext& context) const {
    // The environment's CA file comes first so that --ca-file, later, wins.
    if (const std::string caFile = environment_("VELMORA_CA_FILE"); !caFile.empty()) {
        arguments.insert(arguments.begin(), {"--ca-file", caFile});
    }
    const ParseResult parsed = ParseCliOptions(arguments);
    if (const auto exitStatus = UsageExit(parsed, context.usage)) return *exitStatus;
    const CliOptions& options = *parsed.options;
    auto prepared = PrepareDataFolder(options.dataDir);
    if (const int* exitStatus = std::get_if<int>(&prepared)) return *exitStatus;
    const DataFolder& folder = std::get<DataFolder>(prepared);
    const RunRequest request = RequestOf(options);
    // A headless run takes the number column as confirmed: there is nobody to ask.
    const StartVerdict verdict = CheckBeforeOutput(
        request, LoadListPreview(request.listPath, request.listEncoding), [] { return true; });
    if (verdict.kind != StartVerdict::Kind::Go) {
        if (verdict.failure) PrintMessage(messages::FailureText(*verdict.failure));
        return kExitRefused;
    }
    if (const auto refusal = CheckDataSource(request.source, folder)) {
        PrintMessage(messages::FailureText(*refusal));
        return kExitRefused;
    }
    if (const auto refusal = CheckOutput(options.outputPath, request, folder)) {
        PrintMessage(messages::FailureText(*refusal));
        return kExitRefused;
    }

    site::HttpOptions httpOptions;
    httpOptions.caFile = options.caFile;
    ProgramSession session(
        folder, options.siteUrl.empty() ? std::string(site::kDefaultSiteBase) : options.siteUrl,
        httpOptions);
    TerminalProgress progress(stderr, IsTerminal(stderr));
    const std::unique_ptr<EngineRun> run =
        session.CreateRun(BuildRunSettings(request, options.outputPath, folder), progress);
    bool stopSent = false;
    const auto forwardInterrupt = [&] {
        if (context.interrupted && !stopSent) {
            run->RequestStop();
            stopSent = true;
        }
    };
    // A Ctrl-C during the start checks stops the run before its first row.
    forwardInterrupt();
    std::thread worker([&run] { run->Execute(); });
    do {
        forwardInterrupt();
    } while (!progress.WaitFinished(std::chrono::milliseconds(100)));
    worker.join();

    const RunOutcome& outcome = progress.Outcome();
    // Rows the output left out are not counted: a run that kept none has nothing to sum up.
    if (outcome.counts.Total() > 0) PrintMessage(messages::MatchSummaryText(outcome.counts));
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
    if (!stopSent) return kExitCompleted;
    PrintMessage(messages::kStopped);
    PrintResumeHint(outcome.resumeLine);
    return kExitInterrupted;
}

}  // namespace velmora::cli
