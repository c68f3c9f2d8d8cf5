#pragma once

#include <algorithm>
#include <concepts>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system_files.h"

namespace velmora::cli {

/** What the usage says of an option. */
struct OptionHelp {
    /** Every name that gives the option ("-h", "--help"). */
    std::vector<std::string_view> names;
    /** Its value's placeholder ("FILE"); empty for an option that takes no value. */
    std::string_view placeholder;
    /** Its lines in the usage, '\n' between them. */
    std::string_view description;
};

/** The option as the usage lists it: "-h, --help", "--list FILE". */
std::string OptionLabel(const OptionHelp& option);

/**
 * Takes an option's value (empty for an option that takes none) into `target`; `name` is the
 * name as written. The refusal's text, or empty when the value is taken.
 */
template <typename Target>
using OptionReader =
    std::function<std::string(Target& target, std::string_view name, const std::string& value)>;

/** One option of a verb, declared once: what the usage says of it and how its value is read. */
template <typename Target>
struct DeclaredOption {
    std::vector<std::string_view> names;
    std::string_view placeholder;
    std::string_view description;
    OptionReader<Target> read;

    OptionHelp Help() const { return {names, placeholder, description}; }
};

/** The words of a command line that are not options. */
template <typename Target>
struct DeclaredOperands {
    /** Their name in the usage ("FILE..."); empty for none. */
    std::string_view placeholder{};
    /**
     * Takes one into `target`: the refusal's text, or empty when it is taken. Without one, a
     * word that is not an option is refused as an unknown option.
     */
    std::function<std::string(Target& target, const std::string& word)> read{};
};

/** What every verb's options hold. */
struct CommonOptions {
    /** --data-dir: the data folder; the program's own places when empty. */
    std::filesystem::path dataDir;
    /** -h, --help: print the usage and do nothing else. */
    bool showHelp = false;
};

/** A verb's options and what its command line may hold besides them. */
template <typename Target>
struct OptionTable {
    std::vector<DeclaredOption<Target>> options{};
    DeclaredOperands<Target> operands{};
    /** "--" ends the options, so that a file name may start with "-". */
    bool optionsEnd = false;
    /**
     * "--flag=VALUE" of an option that takes no value counts as the flag, its value ignored,
     * instead of being refused as unknown (as the run has always read it).
     */
    bool flagIgnoresValue = false;
    /** What must hold once every argument is read, unless help was asked for: the refusal. */
    std::function<std::string(const Target&)> check{};
};

/** `Target` read from a command line, or why the command line is refused. */
template <typename Target>
struct ParsedOptions {
    std::optional<Target> options;
    std::string error;  // set when `options` is empty
};

/** "unknown option: --x", or "unknown option for import: --x" for a verb that has a word. */
std::string UnknownOptionText(std::string_view verbWord, std::string_view argument);

/**
 * `arguments` read by `table`, in order: the first refusal ends the reading. An option's value
 * follows it or is attached ("--list=a.csv"); a later value replaces an earlier one.
 * `verbWord` names the verb in the refusal of an unknown option.
 */
template <std::derived_from<CommonOptions> Target>
ParsedOptions<Target> ParseOptions(const OptionTable<Target>& table, std::string_view verbWord,
                                   const std::vector<std::string>& arguments) {
    Target target;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || !argument.starts_with("-") || argument == "-") {
            std::string error = table.operands.read ? table.operands.read(target, argument)
                                                    : UnknownOptionText(verbWord, argument);
            if (!error.empty()) return {std::nullopt, std::move(error)};
            continue;
        }
        if (table.optionsEnd && argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> value;
        if (const auto equals = name.find('='); name.starts_with("--") && equals != name.npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        const auto option =
            std::find_if(table.options.begin(), table.options.end(), [&name](const auto& declared) {
                return std::find(declared.names.begin(), declared.names.end(), name) !=
                       declared.names.end();
            });
        if (option == table.options.end()) {
            return {std::nullopt, UnknownOptionText(verbWord, argument)};
        }
        if (option->placeholder.empty()) {
            if (value && !table.flagIgnoresValue) {
                return {std::nullopt, UnknownOptionText(verbWord, argument)};
            }
            value = std::string();
        } else if (!value) {
            if (i + 1 >= arguments.size()) return {std::nullopt, name + " needs a value"};
            value = arguments[++i];
        }
        if (std::string error = option->read(target, name, *value); !error.empty()) {
            return {std::nullopt, std::move(error)};
        }
    }
    if (!target.showHelp && table.check) {
        if (std::string error = table.check(target); !error.empty()) {
            return {std::nullopt, std::move(error)};
        }
    }
    return {std::move(target), {}};
}

/** --data-dir DIR, which every verb that reads the data folder takes. */
const DeclaredOption<CommonOptions>& DataDirOption();
/** -h, --help, which every verb takes. */
const DeclaredOption<CommonOptions>& HelpOption();

/** An option declared on a base of the verb's options (`DataDirOption`), for the verb's table. */
template <typename Target, typename Base>
DeclaredOption<Target> Shared(const DeclaredOption<Base>& option) {
    static_assert(std::derived_from<Target, Base>);
    return {option.names, option.placeholder, option.description,
            [read = option.read](Target& target, std::string_view name, const std::string& value) {
                return read(target, name, value);
            }};
}

/** Reads the value as a path; arguments are UTF-8 on every system. */
template <typename Target>
OptionReader<Target> PathInto(std::filesystem::path Target::*member) {
    return [member](Target& target, std::string_view, const std::string& value) {
        target.*member = PathFromText(value);
        return std::string();
    };
}

/** Reads the value as text (into a string, or an optional one). */
template <typename Target, typename Text>
OptionReader<Target> TextInto(Text Target::*member) {
    return [member](Target& target, std::string_view, const std::string& value) {
        target.*member = value;
        return std::string();
    };
}

/**
 * Reads one of a few words with `parse` (giving an optional); any other is refused as
 * "--name takes ACCEPTED: value".
 */
template <typename Target, typename Value, typename Parse>
OptionReader<Target> ChoiceInto(Value Target::*member, Parse parse, std::string_view accepted) {
    return
        [member, parse, accepted](Target& target, std::string_view name, const std::string& value) {
            const auto choice = parse(value);
            if (!choice)
                return std::string(name) + " takes " + std::string(accepted) + ": " + value;
            target.*member = *choice;
            return std::string();
        };
}

/** The number that `text` holds in full, when it is one from 0. */
std::optional<int> ParseNonNegative(std::string_view text);

}  // namespace velmora::cli
