#include "platform/profile_parse_options.h"

#include <ini.h>

namespace velmora {

// The Windows build compiles inih itself, with its parse options fixed at compile time
// (scripts/windows_deps.sh); they must be the ones the Linux build sets at run time.
static_assert(INI_ALLOW_MULTILINE == 0 && INI_ALLOW_INLINE_COMMENTS == 0 &&
                  INI_ALLOW_NO_VALUE == 1 && INI_USE_STACK == 0 && INI_ALLOW_REALLOC == 1 &&
                  INI_MAX_LINE == kLongestProfileLine,
              "inih was built with other parse options than the settings file needs");

void SetProfileParseOptions() {}

}  // namespace velmora
