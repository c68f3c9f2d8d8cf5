#include "cli/area_verb.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "area/area_resolution.h"
#include "area/reference_database.h"
#include "cli/cli_common.h"
#include "cli/cli_options.h"
#include "engine/data_folder.h"
#include "list/row_cleaning.h"
#include "matching/candidate_choice.h"
#include "platform/console.h"
#include "platform/program_folder.h"
#include "platform/system_files.h"
#include "text/encoding.h"
#include "texts/run_messages.h"

namespace velmora::cli {
namespace {

struct AreaOptions {
    std::filesystem::path dataDir;
    bool showHelp = false;
};

struct AreaParse {
    std::optional<AreaOptions> options;
    std::string error;
};

AreaParse ParseAreaOptions(const std::vector<std::string>& arguments) {
    AreaOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-h" || argument == "--help") {
            options.showHelp = true;
        } else if (argument == "--data-dir") {
            if (i + 1 >= arguments.size()) return {std::nullopt, "--data-dir needs a value"};
            options.dataDir = PathFromText(arguments[++i]);
        } else if (argument.starts_with("--data-dir=")) {
            options.dataDir = PathFromText(argument.substr(std::string_view("--data-dir=").size()));
        } else if (argument.starts_with("-") && argument != "-") {
            return {std::nullopt, "unknown option for area: " + argument};
        } else {
            return {std::nullopt, "area reads the addresses from standard input, not " + argument};
        }
    }
    return {options, {}};
}

std::optional<std::string> ReadStandardInput() {
    std::string input;
    char block[65536];
    std::size_t read = 0;
    while ((read = std::fread(block, 1, sizeof block, stdin)) > 0) input.append(block, read);
    if (std::ferror(stdin)) return std::nullopt;
    return input;
}

// A BOM, or valid UTF-8 holding more than ASCII, tells UTF-8; anything else is code page 932.
bool TakeUtf8(std::string_view& input) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (input.starts_with(kBom)) {
        input.remove_prefix(kBom.size());
        return true;
    }
    const bool beyondAscii =
        std::any_of(input.begin(), input.end(), [](char c) { return (c & 0x80) != 0; });
    return beyondAscii && CheckUtf8(input).status == Utf8Check::Valid;
}

}  // namespace

int AreaVerb::Execute(std::vector<std::string> arguments, const VerbContext& context) const {
    // A filter stops at Ctrl-C at once, as any other: nothing it does needs finishing.
    RestoreDefaultInterrupt();

    const AreaParse parsed = ParseAreaOptions(arguments);
    if (const auto exitStatus = UsageExit(parsed, context.usage)) return *exitStatus;
    const AreaOptions& options = *parsed.options;
    auto prepared = PrepareDataFolder(options.dataDir);
    if (const int* exitStatus = std::get_if<int>(&prepared)) return *exitStatus;
    const DataFolder& folder = std::get<DataFolder>(prepared);
    ReferenceDatabase database(folder.ReferenceDatabaseFile());
    // Before any input is read, so that an unusable database gives no output at all.
    if (const auto failure = database.Load()) {
        PrintMessage(messages::FailureText(*failure));
        return kExitFailed;
    }

    const std::optional<std::string> input = ReadStandardInput();
    if (!input) {
        std::fprintf(stderr, "velmora-cli: cannot read standard input: %s\n", std::strerror(errno));
        return kExitFailed;
    }
    std::string_view rest = *input;
    const bool utf8 = TakeUtf8(rest);

    AreaResolution area(database);
    RowRecord row;
    NameSearch search;
    std::string output;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);

        const std::string cp932 = utf8 ? Utf8ToCp932(line) : std::string(line);
        // The address as a list cell holding it reaches a run's search.
        row.address = CleanAddress(cp932);
        if (const auto failure = PrepareNameSearch(row, area, search)) {
            std::fwrite(output.data(), 1, output.size(), stdout);
            std::fflush(stdout);
            PrintMessage(messages::FailureText(*failure));
            return kExitFailed;
        }
        if (utf8) {
            output.append(line);
        } else {
            AppendCp932AsUtf8(line, output);
        }
        output.push_back('\t');
        AppendCp932AsUtf8(area.RowArea(), output);
        output.append("\t").append(search.areaCode).append("\t");
        AppendCp932AsUtf8(area.RowCity(), output);
        output.append("\t").append(search.cityCode).append("\n");
        if (output.size() >= (1u << 16)) {
            std::fwrite(output.data(), 1, output.size(), stdout);
            output.clear();
        }
    }
    std::fwrite(output.data(), 1, output.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "velmora-cli: cannot write standard output: %s\n",
                     std::strerror(errno));
        return kExitFailed;
    }
    return kExitCompleted;
}

}  // namespace velmora::cli
