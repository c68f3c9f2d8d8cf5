#pragma once

#include "cli/verb.h"

namespace velmora::cli {

/**
 * velmora-cli import: imports download files into the data folder's register, or with --status
 * prints what the register holds. Ctrl-C stops the import and leaves the register as it was.
 */
class ImportVerb final : public Verb {
  public:
    std::string_view Word() const override { return "import"; }
    int Execute(std::vector<std::string> arguments, const VerbContext& context) const override;
};

}  // namespace velmora::cli
