#include "cli/command_line.h"

#include "cli/area_verb.h"
#include "cli/cli_common.h"
#include "cli/cli_options.h"
#include "cli/import_verb.h"
#include "cli/run_verb.h"

namespace velmora::cli {
namespace {

/** --version alone: the program's version, whatever the verbs. */
class VersionAnswer final : public Verb {
  public:
    std::string_view Word() const override { return "--version"; }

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

std::string CommandLine::UsageText() const { return cli::UsageText(); }

}  // namespace velmora::cli
