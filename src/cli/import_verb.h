#pragma once

#include <filesystem>
#include <vector>

#include "cli/verb.h"

namespace velmora::cli {

/** What an import's command line asks for. */
struct ImportOptions : CommonOptions {
    std::vector<std::filesystem::path> files;
    /** --status: print what the register holds instead of importing. */
    bool status = false;
    /** --force: full files replace the register even with under half its rows. */
    bool force = false;
    /** --verify: check the register for damage instead of importing. */
    bool verify = false;
};

/**
 * velmora-cli import: imports download files into the data folder's register, with --status
 * prints what the register holds, with --verify checks it for damage. Ctrl-C stops the import and
 * leaves the register as it was.
 */
class ImportVerb final : public VerbWithOptions<ImportOptions> {
  public:
    std::string_view Word() const override { return "import"; }
    int Execute(std::vector<std::string> arguments, const VerbContext& context) const override;

  protected:
    const OptionTable<ImportOptions>& Table() const override;
    VerbTexts Texts() const override;
};

}  // namespace velmora::cli
