#include "text/strip_tags.h"

#include "text/cp932_text.h"

namespace velmora {

Cp932String StripTags(Cp932View cp932) {
    Cp932String result;
    result.reserve(cp932.size());
    std::size_t pos = 0;
    while (pos < cp932.size()) {
        const std::size_t open = FindCp932(cp932, "<", pos);
        // ">" is never the second byte of a character, so a plain byte search finds the tag's end.
        const std::size_t close = open == Cp932View::npos ? open : cp932.find('>', open + 1);
        if (close == Cp932View::npos) break;
        result.append(cp932.substr(pos, open - pos));
        pos = close + 1;
    }
    result.append(cp932.substr(pos));
    return result;
}

}  // namespace velmora
