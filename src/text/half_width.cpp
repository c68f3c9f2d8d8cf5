#include "text/half_width.h"

#include <array>
#include <utility>

#include "text/cp932_text.h"

namespace velmora {

std::string ToHalfWidth(std::string_view cp932) {
    // Applied in this order; each pass sees the result of the ones before.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kReplacements{{
        {"\x81\x40", " "},  // ideographic space
        {"\x81\x7C", "-"},  // full-width hyphen-minus
        {"\x81\x5D", "-"},  // hyphen
        {"?", "-"},
        {"\x81\x69", "("},
        {"\x81\x6A", ")"},
        {"\x82\x50", "1"},
        {"\x82\x51", "2"},
        {"\x82\x52", "3"},
        {"\x82\x53", "4"},
        {"\x82\x54", "5"},
        {"\x82\x55", "6"},
        {"\x82\x56", "7"},
        {"\x82\x57", "8"},
        {"\x82\x58", "9"},
        {"\x82\x4F", "0"},
    }};
    std::string text(cp932);
    for (const auto& [from, to] : kReplacements) text = ReplaceAllCp932(text, from, to);
    return text;
}

}  // namespace velmora
