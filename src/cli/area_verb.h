#pragma once

#include "cli/verb.h"

namespace velmora::cli {

/** What an area command line asks for: the common options only. */
struct AreaOptions : CommonOptions {};

/**
 * velmora-cli area: reads addresses from standard input, one a line, and writes for each a line
 * of the address, its prefecture, the prefecture's code, its municipality and the municipality's
 * code, tab separated, in UTF-8, as a run resolves them.
 */
class AreaVerb final : public VerbWithOptions<AreaOptions> {
  public:
    std::string_view Word() const override { return "area"; }
    int Execute(std::vector<std::string> arguments, const VerbContext& context) const override;

  protected:
    const OptionTable<AreaOptions>& Table() const override;
    VerbTexts Texts() const override;
};

}  // namespace velmora::cli
