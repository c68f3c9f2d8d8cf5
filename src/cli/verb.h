#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::cli {

/** Exit statuses of velmora-cli. */
enum ExitStatus : int {
    kExitCompleted = 0,
    kExitFailed = 1,
    kExitRefused = 2,
    kExitInterrupted = 130,
};

/** What a verb is handed besides its arguments. */
struct VerbContext {
    /** Raised from outside (Ctrl-C); a verb that can stop cleanly polls it. */
    const std::atomic<bool>& interrupted;
    /** The program's whole usage, which every verb's --help prints. */
    std::string_view usage;
};

/** One verb of velmora-cli: the run (the default), import or area. */
class Verb {
  public:
    virtual ~Verb() = default;

    /** The word that picks the verb, first on the command line; empty for the default verb. */
    virtual std::string_view Word() const = 0;

    /** Does what the arguments after the verb's word ask; the exit status. */
    virtual int Execute(std::vector<std::string> arguments, const VerbContext& context) const = 0;
};

}  // namespace velmora::cli
