#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/verb.h"
#include "engine/data_folder.h"

namespace velmora::cli {

/** velmora-cli's verbs, the run (the default) first, and the usage that describes them. */
class CommandLine {
  public:
    /** `environment` is the one the run reads VELMORA_CA_FILE from. */
    explicit CommandLine(const EnvironmentLookup& environment);

    /**
     * The verb that `arguments` ask for: the one whose word comes first, the word taken off
     * them, else the run. "--version" alone asks for the program's version.
     */
    const Verb& Pick(std::vector<std::string>& arguments) const;

    /** What --help prints. */
    std::string UsageText() const;

    const std::vector<std::unique_ptr<Verb>>& Verbs() const { return verbs_; }

  private:
    std::vector<std::unique_ptr<Verb>> verbs_;
};

}  // namespace velmora::cli
