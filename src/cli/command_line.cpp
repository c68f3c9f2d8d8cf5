#include "cli/command_line.h"

#include <set>
#include <string_view>
#include <utility>

#include "cli/area_verb.h"
#include "cli/cli_common.h"
#include "cli/import_verb.h"
#include "cli/run_verb.h"

namespace velmora::cli {
namespace {

const OptionHelp kVersionOption{{"--version"}, "", "the program's version"};

/** The end of the usage, about every verb. */
constexpr std::string_view kClosingText =
    "Exit status: 0 run completed, 1 run could not be done, 2 refused (bad options or\n"
    "start checks; for import: a file that is not download data, or another import running),\n"
    "130 stopped by Ctrl-C (the output holds every row handled; an import leaves the register as\n"
    "it was). area: 1 when the reference database cannot be read, 2 for bad options or no\n"
    "data folder.\n"
    "When a run ends early, the message names the --start-row that continues it: rows\n"
    "whose lookup never got an answer are left out, so the two outputs joined give the\n"
    "whole list.\n";

/** Where an entry's description starts, and the room a label needs to keep it on its line. */
constexpr std::size_t kDescriptionColumn = 25;
constexpr std::size_t kLabelGap = 3;

/** "  LABEL   description", the description's further lines under its first. */
void AppendEntry(std::string& usage, std::string_view label, std::string_view description) {
    std::string line = "  " + std::string(label);
    if (line.size() + kLabelGap > kDescriptionColumn) {
        usage.append(line).append("\n");
        line.clear();
    }
    line.resize(kDescriptionColumn, ' ');
    usage += line;
    for (std::size_t start = 0;;) {
        const std::size_t end = description.find('\n', start);
        usage.append(description.substr(start, end - start)).append("\n");
        if (end == std::string_view::npos) break;
        usage.append(kDescriptionColumn, ' ');
        start = end + 1;
    }
}

/** --version alone: the program's version, whatever the verbs. */
class VersionAnswer final : public Verb {
  public:
    std::string_view Word() const override { return kVersionOption.names.front(); }
    // Its line is in the default verb's list (kVersionOption).
    VerbUsage Usage() const override { return {}; }

    int Execute(std::vector<std::string>, const VerbContext&) const override {
        PrintVersion();
        return kExitCompleted;
    }
};

}  // namespace

CommandLine::CommandLine(const EnvironmentLookup& environment) {
    verbs_.push_back(std::make_unique<RunVerb>(environment));
    verbs_.push_back(std::make_unique<ImportVerb>());
    verbs_.push_back(std::make_unique<AreaVerb>());
}

const Verb& CommandLine::Pick(std::vector<std::string>& arguments) const {
    // Beside other arguments "--version" is the run's unknown option, as it has always been.
    static const VersionAnswer version;
    if (arguments.size() == 1 && arguments.front() == version.Word()) return version;
    for (const auto& verb : verbs_) {
        if (!verb->Word().empty() && !arguments.empty() && arguments.front() == verb->Word()) {
            arguments.erase(arguments.begin());
            return *verb;
        }
    }
    return *verbs_.front();
}

std::string CommandLine::UsageText() const {
    std::vector<std::pair<std::string_view, VerbUsage>> verbs;
    for (const auto& verb : verbs_) verbs.emplace_back(verb->Word(), verb->Usage());

    std::string usage;
    for (const auto& [word, verb] : verbs) {
        for (const std::string_view form : verb.texts.forms) {
            usage += usage.empty() ? "Usage: " : "   or: ";
            usage += "velmora-cli";
            if (!word.empty()) usage.append(" ").append(word);
            usage.append(" ").append(form).append("\n");
        }
    }
    // An option that several verbs take is described once, in the first list that holds it.
    std::set<std::string_view> described;
    for (const auto& [word, verb] : verbs) {
        if (!verb.texts.introduction.empty()) usage.append("\n").append(verb.texts.introduction);
        usage.append("\n").append(verb.texts.heading).append("\n");
        std::string prefix;
        if (!word.empty()) {
            prefix = std::string(word) + " ";
            std::string entry(word);
            if (!verb.operands.empty()) entry.append(" ").append(verb.operands);
            AppendEntry(usage, entry, verb.texts.summary);
        }
        std::vector<OptionHelp> options = verb.options;
        // The default verb's list also holds the program's own options.
        if (word.empty()) options.push_back(kVersionOption);
        for (const OptionHelp& option : options) {
            if (described.contains(option.names.front())) continue;
            described.insert(option.names.begin(), option.names.end());
            AppendEntry(usage, prefix + OptionLabel(option), option.description);
        }
        if (!verb.texts.notes.empty()) usage.append("\n").append(verb.texts.notes);
    }
    return usage.append("\n").append(kClosingText);
}

}  // namespace velmora::cli
