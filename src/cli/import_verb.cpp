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

std::string CheckFiles(const ImportOptions& options) {
    if (options.status && options.verify) return "import takes --status or --verify, not both";
    for (const auto& [given, word] :
         {std::pair{options.status, "--status"}, std::pair{options.verify, "--verify"}}) {
        if (!given) continue;
        if (!options.files.empty()) return std::string("import ") + word + " takes no files";
        if (options.force) return std::string("import ") + word + " takes no --force";
    }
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

    void Show(const reg::ImportProgress& progress) {
        if (!isTerminal_) return;
        const auto now = std::chrono::steady_clock::now();
        if (drawn_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
        lastDraw_ = now;
        drawn_ = true;
        std::string status;
        switch (progress.stage) {
            case reg::ImportProgress::Stage::Copying:
                status = messages::kImportCopying;
                break;
            case reg::ImportProgress::Stage::Indexing:
                status = messages::kImportIndexing;
                break;
            case reg::ImportProgress::Stage::Compacting:
                status = messages::kImportCompacting;
                break;
            case reg::ImportProgress::Stage::Checking:
                status = messages::kRegisterChecking;
                break;
            case reg::ImportProgress::Stage::Reading:
                status = messages::ImportProgressText(progress.records, progress.bytesRead,
                                                      progress.totalBytes);
                break;
        }
        std::fprintf(stream_, "\r[%s] %s\x1b[K",
                     ProgressBar(progress.bytesRead, progress.totalBytes).c_str(), status.c_str());
        std::fflush(stream_);
    }

    /** Ends the bar's line, so that the last message starts on a line of its own. */
    void End() {
        if (drawn_) std::fputc('\n', stream_);
        drawn_ = false;
    }

  private:
    std::FILE* stream_;
    bool isTerminal_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace

const OptionTable<ImportOptions>& ImportVerb::Table() const {
    static const OptionTable<ImportOptions> table{
        .options =
            {
                {{"--status"},
                 "",
                 "prints the register's data date, rows, import time and files",
                 ReadStatus},
                {{"--force"},
                 "",
                 "lets full files replace a register even when they hold under half its rows",
                 ReadForce},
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
        .forms = {"[--data-dir DIR] [--force] FILE...", "--status | --verify [--data-dir DIR]"},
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
            "the old one; --verify runs the same check on the register in place.",
    };
}

int ImportVerb::Execute(std::vector<std::string> arguments, const VerbContext& context) const {
    const auto read = ReadOptions(arguments, context);
    if (const int* exitStatus = std::get_if<int>(&read)) return *exitStatus;
    const ImportOptions& options = std::get<ImportOptions>(read);
    auto prepared = PrepareDataFolder(options.dataDir);
    if (const int* exitStatus = std::get_if<int>(&prepared)) return *exitStatus;
    const DataFolder& folder = std::get<DataFolder>(prepared);

    if (options.status) {
        const auto status = RegisterStatusOf(folder);
        if (!status) {
            PrintMessage(messages::FailureText(status.error()));
            return kExitRefused;
        }
        const reg::RegisterStatus& register_ = *status;
        std::fputs(messages::RegisterStatusText(register_.dataDate, register_.rows, register_.files,
                                                register_.importedAt)
                       .c_str(),
                   stdout);
        return kExitCompleted;
    }

    if (options.verify) {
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
                return kExitDamaged;
            case RegisterCheckOutcome::End::Failed:
                break;
        }
        PrintMessage(messages::FailureText(*checked.failure));
        return checked.failure->code == FailureCode::RegisterUnreadable ? kExitFailed
                                                                        : kExitRefused;
    }

    ImportBar bar(stderr, IsTerminal(stderr));
    const reg::ImportOutcome outcome = ImportIntoRegister(
        folder, options.files, [&bar](const reg::ImportProgress& progress) { bar.Show(progress); },
        context.interrupted, [&options](std::uint64_t, std::uint64_t) { return options.force; });
    bar.End();
    switch (outcome.end) {
        case reg::ImportOutcome::End::Completed:
            PrintMessage(messages::ImportDoneText(outcome.records, outcome.registerRows,
                                                  outcome.dataDate, outcome.seconds,
                                                  outcome.badNumbers, outcome.olderRecords));
            return kExitCompleted;
        case reg::ImportOutcome::End::Stopped:
            PrintMessage(messages::kImportStopped);
            return kExitInterrupted;
        case reg::ImportOutcome::End::Refused:
        case reg::ImportOutcome::End::Failed:
            break;
    }
    if (outcome.failure && outcome.failure->code == FailureCode::RegisterWouldShrink) {
        PrintMessage(messages::ShrinkText(outcome.previousRows, outcome.registerRows) +
                     messages::kShrinkForce);
    } else if (outcome.failure) {
        PrintMessage(messages::FailureText(*outcome.failure));
    }
    return outcome.end == reg::ImportOutcome::End::Refused ? kExitRefused : kExitFailed;
}

}  // namespace velmora::cli
