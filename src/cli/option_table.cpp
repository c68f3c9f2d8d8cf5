/*
 * Helpers for the option tables: an option's usage label, the unknown-option refusal, the two
 * options every verb shares, and a strict non-negative number parse.
 */
#include "cli/option_table.h"

#include <charconv>

namespace velmora::cli {

std::string OptionLabel(const OptionHelp& option) {
    std::string label;
    // The names are joined with ", ", so {"-h", "--help"} gives "-h, --help", and a placeholder is
    // added after one space.
    for (const std::string_view name : option.names) {
        if (!label.empty()) label += ", ";
        label += name;
    }
    if (!option.placeholder.empty()) label.append(" ").append(option.placeholder);
    return label;
}

std::string UnknownOptionText(std::string_view verbWord, std::string_view argument) {
    std::string text = "unknown option";
    if (!verbWord.empty()) text.append(" for ").append(verbWord);
    return text.append(": ").append(argument);
}

const DeclaredOption<CommonOptions>& DataDirOption() {
    static const DeclaredOption<CommonOptions> option{
        {"--data-dir"},
        "DIR",
        "folder of vlm.ini, vlm_data.db, the register and the work files\n"
        "(default: db/ beside the program; installed: the XDG folders)",
        PathInto(&CommonOptions::dataDir)};
    return option;
}

const DeclaredOption<CommonOptions>& HelpOption() {
    static const DeclaredOption<CommonOptions> option{
        {"-h", "--help"}, "", "this text", [](CommonOptions& options, std::string_view, auto&) {
            options.showHelp = true;
            return std::string();
        }};
    return option;
}

std::optional<int> ParseNonNegative(std::string_view text) {
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits that fit an int: "12" gives 12, while "12x", "-3", "+5", ""
    // and overflowing text give nothing.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

}  // namespace velmora::cli
