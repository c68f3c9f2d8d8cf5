#pragma once

#include <filesystem>
#include <vector>

#include "cli/verb.h"
#include "register/download_file.h"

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
    /** --full or --diff: the kind of every file, whatever its name says. */
    reg::DownloadKind kind = reg::DownloadKind::Unknown;
};

/**
 * velmora-cli import: imports download files into the data folder's register (corporate files)
 * and invoice data (invoice files), told apart by their content; with --status prints what both
 * hold, with --verify checks the register for damage. Ctrl-C stops the import and leaves the data
 * as it was.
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
