#include "text/half_width.h"

#include <array>
#include <optional>
#include <utility>

#include "text/cp932_text.h"

namespace velmora {
namespace {

constexpr std::array<std::pair<Cp932View, Cp932View>, 16> kReplacements{{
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

// Where a character's form is kept: a one-byte character at its byte, a two-byte one with lead
// byte 81 or 82 after those. No other character can have a form.
constexpr std::optional<std::size_t> FormSlot(Cp932View character) {
    const auto byte = [character](std::size_t i) {
        return static_cast<unsigned char>(character[i]);
    };
    if (character.size() == 1) return byte(0);
    if (character.size() == 2 && (byte(0) == 0x81 || byte(0) == 0x82)) {
        return (byte(0) - 0x80u) * 256u + byte(1);
    }
    return std::nullopt;
}

// The table by slot, so that a character's form is found in one step; NUL marks no form.
// ToHalfWidth makes one pass only because every form is one byte below 0x40: a table that breaks
// that does not compile.
constexpr auto kForms = [] {
    std::array<char, 3 * 256> forms{};
    for (const auto& [from, to] : kReplacements) {
        if (!FormSlot(from) || to.size() != 1 || to[0] == '\0' ||
            static_cast<unsigned char>(to[0]) >= 0x40) {
            throw "a replacement ToHalfWidth cannot make in one pass";
        }
        forms[*FormSlot(from)] = to[0];
    }
    return forms;
}();

}  // namespace

Cp932View HalfWidthOf(Cp932View character) {
    const std::optional<std::size_t> slot = FormSlot(character);
    if (!slot || kForms[*slot] == '\0') return character;
    return Cp932View(&kForms[*slot], 1);
}

Cp932String ToHalfWidth(Cp932View cp932) {
    // Every form is one byte below 0x40, neither a lead nor a trail byte: a replacement moves no
    // character boundary and makes no new match, so one pass over the characters does what the
    // replacements one after the other would.
    Cp932String text;
    text.reserve(cp932.size());
    for (std::size_t pos = 0; pos < cp932.size();) {
        const std::size_t length = CharLengthAt(cp932, pos);
        text.append(HalfWidthOf(cp932.substr(pos, length)));
        pos += length;
    }
    return text;
}

}  // namespace velmora
