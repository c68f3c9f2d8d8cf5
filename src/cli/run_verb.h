#pragma once

#include "cli/verb.h"
#include "engine/data_folder.h"

namespace velmora::cli {

/**
 * The run, velmora-cli's default verb: looks up every row of a list and writes the output list.
 * Ctrl-C stops it after the current row.
 */
class RunVerb final : public Verb {
  public:
    /** `environment` gives VELMORA_CA_FILE, a CA to trust that --ca-file overrides. */
    explicit RunVerb(EnvironmentLookup environment);

    std::string_view Word() const override { return {}; }
    int Execute(std::vector<std::string> arguments, const VerbContext& context) const override;

  private:
    EnvironmentLookup environment_;
};

}  // namespace velmora::cli
