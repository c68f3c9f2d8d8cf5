#include "platform/profile_parse_options.h"

#include <ini.h>

namespace velmora {

// Debian's inih takes its parse options at run time, as globals. Set once, before any parse,
// so that concurrent loads only read them.
void SetProfileParseOptions() {
    static const bool configured = [] {
        ini_allow_multiline = false;
        ini_allow_inline_comments = false;
        ini_allow_no_value = true;
        ini_use_stack = false;
        ini_allow_realloc = true;
        ini_max_line = kLongestProfileLine;
        return true;
    }();
    (void)configured;
}

}  // namespace velmora
