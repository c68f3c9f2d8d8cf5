#pragma once

#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cli/cli_common.h"
#include "cli/option_table.h"

namespace velmora::cli {

/** Exit statuses of velmora-cli. */
enum ExitStatus : int {
    kExitCompleted = 0,
    kExitFailed = 1,
    kExitRefused = 2,
    kExitDamaged = 3,  // import --verify found the register damaged
    kExitInterrupted = 130,
};

/** What a verb is handed besides its arguments. */
struct VerbContext {
    /** Requested from outside (Ctrl-C); a verb that can stop cleanly stops on it. */
    std::stop_token interrupted;
    /** The program's whole usage, which every verb's --help prints. */
    std::string_view usage;
};

/** A verb's part of the usage that is not about one option. */
struct VerbTexts {
    /** Its command lines after the program's name and the verb's word, for the usage's head. */
    std::vector<std::string_view> forms{};
    /** A paragraph before its list of options; empty for none. */
    std::string_view introduction{};
    /** The title of its list. */
    std::string_view heading{};
    /** What a verb with a word does: the list's first entry, beside the word and operands. */
    std::string_view summary{};
    /** A paragraph after its list; empty for none. */
    std::string_view notes{};
};

/** What the usage says of a verb. */
struct VerbUsage {
    VerbTexts texts;
    /** Its operands' name ("FILE..."); empty for none. */
    std::string_view operands;
    std::vector<OptionHelp> options;
};

/** One verb of velmora-cli: the run (the default), import or area. */
class Verb {
  public:
    virtual ~Verb() = default;

    /** The word that picks the verb, first on the command line; empty for the default verb. */
    virtual std::string_view Word() const = 0;

    /** Its part of the usage: its options as declared, and its texts. */
    virtual VerbUsage Usage() const = 0;

    /** Does what the arguments after the verb's word ask; the exit status. */
    virtual int Execute(std::vector<std::string> arguments, const VerbContext& context) const = 0;
};

/** A verb whose options are declared once, in its table. */
template <typename Options>
class VerbWithOptions : public Verb {
  public:
    VerbUsage Usage() const final {
        VerbUsage usage{Texts(), Table().operands.placeholder, {}};
        for (const DeclaredOption<Options>& option : Table().options) {
            usage.options.push_back(option.Help());
        }
        return usage;
    }

  protected:
    /** The verb's options and what else its command line holds. */
    virtual const OptionTable<Options>& Table() const = 0;
    /** Its part of the usage beyond what the table declares. */
    virtual VerbTexts Texts() const = 0;

    /**
     * The options that `arguments` give, or the exit status of a command line that was refused
     * or only asked for help, the answer printed.
     */
    std::variant<Options, int> ReadOptions(const std::vector<std::string>& arguments,
                                           const VerbContext& context) const {
        ParsedOptions<Options> parsed = ParseOptions(Table(), Word(), arguments);
        if (!parsed.options) {
            PrintUsageError(parsed.error);
            return kExitRefused;
        }
        if (parsed.options->showHelp) {
            PrintUsage(context.usage);
            return kExitCompleted;
        }
        return std::move(*parsed.options);
    }
};

}  // namespace velmora::cli
