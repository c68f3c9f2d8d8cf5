/*
 * Implements the area verb, a filter that prints how a run would resolve each address line into
 * prefecture and municipality. Execute reads the options, prepares the data folder and loads the
 * reference database before it reads any input. It then reads all of standard input, decides the
 * encoding from the whole text, and passes each line, converted to code page 932 and cleaned as a
 * list cell, through PrepareNameSearch with an AreaResolution over the database. Output is
 * collected in a buffer and written in blocks, and the first failure ends the run with its exit
 * status.
 */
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
#include "engine/data_folder.h"
#include "list/list_file.h"
#include "list/row_cleaning.h"
#include "matching/candidate_choice.h"
#include "platform/console.h"
#include "platform/program_folder.h"
#include "platform/system_files.h"
#include "text/encoding.h"
#include "texts/run_messages.h"

namespace velmora::cli {
namespace {

// Every operand is refused with this text, because the addresses come only from standard input.
std::string RefuseOperand(AreaOptions&, const std::string& word) {
    return "area reads the addresses from standard input, not " + word;
}

struct StandardInput {
    std::string text;
    // Set when reading stopped on a stream error rather than at the end of input.
    bool failed = false;
    std::size_t tooLongLine = 0;  // 1-based: the line over the list reader's limit, if any
};

// All of it, since its encoding is decided by the whole; a line is bounded as a list's record.
StandardInput ReadStandardInput() {
    StandardInput input;
    char block[65536];
    std::size_t read = 0;
    std::size_t lineStart = 0;
    std::size_t lines = 1;
    while ((read = std::fread(block, 1, sizeof block, stdin)) > 0) {
        const std::size_t before = input.text.size();
        input.text.append(block, read);
        // Only the bytes just appended are scanned, but lineStart and lines carry over between
        // blocks, so a line split across two reads is measured whole. For the text "ab\ncd", the
        // first newline moves lineStart to 3 and lines to 2.
        for (std::size_t i = before; i < input.text.size(); ++i) {
            if (input.text[i] != '\n') continue;
            // A finished line over the limit stops the scan with lineStart still at its start, so
            // the check below finds and reports that line.
            if (i - lineStart > kMaxListLineBytes) break;
            lineStart = i + 1;
            ++lines;
        }
        // Measures the line at lineStart, whether finished or not. An unfinished line that has
        // already grown past the limit stops reading at once instead of holding ever more input,
        // and lines is then its 1-based number.
        const std::size_t lineEnd = input.text.find('\n', lineStart);
        const std::size_t length =
            (lineEnd == std::string::npos ? input.text.size() : lineEnd) - lineStart;
        if (length > kMaxListLineBytes) {
            input.tooLongLine = lines;
            return input;
        }
    }
    // fread returned zero, either at the end of input or on an error, and only ferror tells the
    // two apart.
    input.failed = std::ferror(stdin) != 0;
    return input;
}

// A BOM, or valid UTF-8 holding more than ASCII, tells UTF-8; anything else is code page 932.
bool TakeUtf8(std::string_view& input) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (input.starts_with(kBom)) {
        input.remove_prefix(kBom.size());
        return true;
    }
    // Input of ASCII only, with no BOM, goes down the code page 932 path.
    const bool beyondAscii =
        std::any_of(input.begin(), input.end(), [](char c) { return (c & 0x80) != 0; });
    return beyondAscii && CheckUtf8(input).status == Utf8Check::Valid;
}

}  // namespace

const OptionTable<AreaOptions>& AreaVerb::Table() const {
    static const OptionTable<AreaOptions> table{
        .options =
            {
                Shared<AreaOptions>(DataDirOption()),
                Shared<AreaOptions>(HelpOption()),
            },
        .operands = {"", RefuseOperand},
    };
    return table;
}

VerbTexts AreaVerb::Texts() const {
    return {
        .forms = {"[--data-dir DIR] < ADDRESSES"},
        .heading = "Area (what a run makes of an address, from DIR/vlm_data.db):",
        .summary =
            "reads addresses from standard input, one a line (UTF-8 if it has a BOM\n"
            "or is valid UTF-8, else Shift-JIS), and writes a UTF-8 line for each:\n"
            "the address, prefecture, prefecture code, municipality and municipality\n"
            "code, tab separated, a field empty where nothing was found",
    };
}

int AreaVerb::Execute(std::vector<std::string> arguments, const VerbContext& context) const {
    // A filter stops at Ctrl-C at once, as any other: nothing it does needs finishing.
    RestoreDefaultInterrupt();

    // An int in place of options is the exit status, returned at once.
    const auto read = ReadOptions(arguments, context);
    if (const int* exitStatus = std::get_if<int>(&read)) return *exitStatus;
    const AreaOptions& options = std::get<AreaOptions>(read);
    auto prepared = PrepareDataFolder(options.dataDir);
    if (const int* exitStatus = std::get_if<int>(&prepared)) return *exitStatus;
    const DataFolder& folder = std::get<DataFolder>(prepared);
    ReferenceDatabase database(folder.ReferenceDatabaseFile());
    // Before any input is read, so that an unusable database gives no output at all.
    if (const auto loaded = database.Load(); !loaded.has_value()) {
        PrintMessage(messages::FailureText(loaded.error()));
        return kExitFailed;
    }

    const StandardInput input = ReadStandardInput();
    if (input.failed) {
        std::fprintf(stderr, "velmora-cli: cannot read standard input: %s\n", std::strerror(errno));
        return kExitFailed;
    }
    // Refused rather than failed, because the input itself is at fault; nothing has been written
    // to standard output yet.
    if (input.tooLongLine > 0) {
        PrintMessage(messages::InputLineTooLongText(input.tooLongLine));
        return kExitRefused;
    }
    std::string_view rest = input.text;
    // A BOM, if present, is dropped from rest, so it never becomes part of the first address.
    const bool utf8 = TakeUtf8(rest);

    AreaResolution area(database);
    RowRecord row;
    NameSearch search;
    std::string output;
    // Lines end at a newline. A last line without one is still handled, and a final newline adds
    // no empty line.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        // A CRLF line loses its carriage return, so the carriage return reaches neither the search
        // nor the echoed address.
        if (line.ends_with('\r')) line.remove_suffix(1);

        // UTF-8 input is converted to code page 932, which the lookups take. Other input is
        // already in code page 932 and is only viewed as such.
        const Cp932String cp932 = utf8 ? ToCp932(line) : Cp932String(AsCp932(line));
        // The address as a list cell holding it reaches a run's search.
        row.address = CleanAddress(cp932);
        // On failure, the lines already resolved are written out before the message, so the output
        // holds every line before the one that failed.
        if (const auto prepared = PrepareNameSearch(row, area, search); !prepared.has_value()) {
            std::fwrite(output.data(), 1, output.size(), stdout);
            std::fflush(stdout);
            PrintMessage(messages::FailureText(prepared.error()));
            return kExitFailed;
        }
        // The address is echoed as it was read, not as cleaned, so each output line starts with
        // its own input line.
        if (utf8) {
            output.append(line);
        } else {
            AppendCp932AsUtf8(line, output);
        }
        output.push_back('\t');
        // Fields follow the help text's order: address, prefecture, prefecture code, municipality,
        // municipality code.
        AppendAsUtf8(area.RowArea(), output);
        output.append("\t").append(BytesOf(search.areaCode)).append("\t");
        AppendAsUtf8(area.RowCity(), output);
        output.append("\t").append(BytesOf(search.cityCode)).append("\n");
        // The buffer is written out each time it reaches 65536 bytes, so it stays near that size
        // however many lines there are.
        if (output.size() >= (1u << 16)) {
            std::fwrite(output.data(), 1, output.size(), stdout);
            output.clear();
        }
    }
    std::fwrite(output.data(), 1, output.size(), stdout);
    // A write error may show only at the flush, so both the flush result and the stream's error
    // flag decide the exit status.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "velmora-cli: cannot write standard output: %s\n",
                     std::strerror(errno));
        return kExitFailed;
    }
    return kExitCompleted;
}

}  // namespace velmora::cli
