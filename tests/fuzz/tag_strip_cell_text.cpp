// Arbitrary bytes as a code page 932 text through the tag stripper, and as a page line (UTF-8)
// through the cell text that the page scans compare.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "site/page_lines.h"
#include "text/strip_tags.h"

using velmora::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view page = velmora::fuzz::AsText(data, size);
    const velmora::Cp932View text = velmora::AsCp932(page);

    const velmora::Cp932String stripped = velmora::StripTags(text);
    Require(stripped.size() <= text.size(), "stripping never adds bytes");
    // Only a span from "<" to a later ">" goes, so a text lacking either byte stays whole.
    if (text.find('<') == velmora::Cp932View::npos || text.find('>') == velmora::Cp932View::npos) {
        Require(stripped == text, "a text without a tag stays as it is");
    }

    // Converts, strips and decodes references: watched by the sanitizers alone.
    velmora::site::CellText(page);
    return 0;
}
