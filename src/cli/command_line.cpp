#include "cli/command_line.h"

#include "cli/area_verb.h"
#include "cli/cli_common.h"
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

std::string CommandLine::UsageText() const {
    return R"(Usage: velmora-cli --list LIST.csv --output OUT.csv [options]
   or: velmora-cli import [--data-dir DIR] FILE...
   or: velmora-cli import --status [--data-dir DIR]
   or: velmora-cli area [--data-dir DIR] < ADDRESSES

Looks up every row of a company list (CSV, Shift-JIS or with a UTF-8/UTF-16 BOM) on the Corporate Number
Publication Site and writes OUT.csv with the columns
"法人番号","会社名","住所","取得元URL".

Options:
  --list FILE            the company list (CSV); never modified
  --output FILE          the output list; replaced if it exists
  --list-encoding E      auto (default: a BOM tells UTF-8 or UTF-16, else Shift-JIS),
                         cp932 or utf-8
  --output-encoding E    cp932 (default, "?" for what it cannot hold) or utf-8 (with BOM)
  --name-column N        0-based column of the company name   (as 【000】 in the window)
  --address-column N     0-based column of the address
  --number-column N      0-based column of the corporate number
  --header, --no-header
                         the list's first line holds titles (default: --header)
  --wait N               pause between site requests: 1 = 300 ms, 2-9 = seconds (default 1)
  --source site|register
                         look rows up on the site (default) or in the local register
                         imported with 'velmora-cli import': no pauses, no network
  --match exact|tolerant
                         compare names as the site does (default), or also as people write
                         them (width, old kanji, ヶ/ケ, (株) and ｶ), the legal form's place...):
                         a row is filled only when one corporation alone fits
  --report FILE          also write a line per row saying what was found ("照合結果")
  --start-row N          begin at line N of the file, title line counted
  --site URL             the site's base address (default https://www.houjin-bangou.nta.go.jp/)
  --data-dir DIR         folder of vlm.ini, vlm_data.db, the register and the work files
                         (default: db/ beside the program; installed: the XDG folders)
  --ca-file FILE         also trust this CA (a test site's own; or VELMORA_CA_FILE)
  -h, --help             this text
  --version              the program's version

A row with a name and an address is searched by name and area; a row with only
a corporate number gets its name and address from the number's detail page.
Requests follow the usual proxy variables (https_proxy, no_proxy, ...).

Import (the local register that --source register reads):
  import FILE...         reads the agency's download files (zip or csv, UTF-8 or Shift-JIS) into
                         DIR/corporations.db. Full files ("..._all_...", one or several) build a
                         new register; diff files ("diff_...") after them, or alone, update it.
                         Keep the agency's file names: they tell the two kinds apart. The old
                         register stays in place until the new one is complete.
  import --status        prints the register's data date, rows, import time and files

Area (what a run makes of an address, from DIR/vlm_data.db):
  area                   reads addresses from standard input, one a line (UTF-8 if it has a BOM
                         or is valid UTF-8, else Shift-JIS), and writes a UTF-8 line for each:
                         the address, prefecture, prefecture code, municipality and municipality
                         code, tab separated, a field empty where nothing was found

Exit status: 0 run completed, 1 run could not be done, 2 refused (bad options or
start checks; for import: a file that is not download data, or another import running),
130 stopped by Ctrl-C (the output holds every row handled; an import leaves the register as
it was). area: 1 when the reference database cannot be read, 2 for bad options or no
data folder.
When a run ends early, the message names the --start-row that continues it: rows
whose lookup never got an answer are left out, so the two outputs joined give the
whole list.
)";
}

}  // namespace velmora::cli
