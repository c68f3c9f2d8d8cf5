#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

/**
 * Code page 932 text is its own type, apart from UTF-8 (plain std::string): the list's rules count
 * and compare its bytes, and passing one for the other does not compile. Conversions live in
 * text/encoding.h; a character that code page 932 lacks rides along as an escape (see there).
 */
struct Cp932Traits : std::char_traits<char> {};
using Cp932String = std::basic_string<char, Cp932Traits>;
using Cp932View = std::basic_string_view<char, Cp932Traits>;

/** Bytes known to be code page 932: a code page 932 file's, or a test's. */
inline Cp932View AsCp932(std::string_view bytes) { return {bytes.data(), bytes.size()}; }

/** A text's bytes as they are, for a file, a hash or SQLite; never to be read as UTF-8. */
inline std::string_view BytesOf(Cp932View text) { return {text.data(), text.size()}; }

/** True for a byte that opens a two-byte character in code page 932 (81-9F, E0-FC). */
constexpr bool IsLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

/** True for a byte that can close a two-byte character in code page 932 (40-7E, 80-FC). */
constexpr bool IsTrailByte(unsigned char byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

/**
 * Bytes of the character that starts at `pos`: 2 for a lead byte followed by a trail byte, else 1
 * (a lead byte cut off at the end, or followed by a byte that cannot close it, such as a comma or a
 * quote, is one invalid byte and leaves that byte to be read on its own).
 */
inline std::size_t CharLengthAt(Cp932View text, std::size_t pos) {
    return (IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() &&
            IsTrailByte(static_cast<unsigned char>(text[pos + 1])))
               ? 2
               : 1;
}

/**
 * First occurrence of `pattern` at or after `from` that starts on a character boundary; `from` must
 * itself be a boundary. Bytes compare exactly. Returns npos when absent or when `pattern` is empty.
 */
std::size_t FindCp932(Cp932View text, Cp932View pattern, std::size_t from = 0);

/** True when `pattern` occurs in `text` starting on a character boundary. */
bool ContainsCp932(Cp932View text, Cp932View pattern);

/**
 * Replaces every occurrence of `from` by `to`, scanning left to right on character boundaries and
 * continuing behind each replaced occurrence (a replacement is never searched again). Latin letters
 * of either width compare without regard to case; other characters compare exactly.
 */
Cp932String ReplaceAllCp932(Cp932View text, Cp932View from, Cp932View to);

/** Drops leading and trailing bytes 00-20 (the full-width space stays); either encoding. */
std::string_view TrimBlanks(std::string_view text);
inline Cp932View TrimBlanks(Cp932View text) { return AsCp932(TrimBlanks(BytesOf(text))); }

/**
 * The trail byte of a double-byte character's upper-case form: the letters of code page 932 that
 * have case, full-width Latin (82 81-9A), Greek (83 BF-D6) and Cyrillic (84 70-91, no 7F), fold
 * to their capitals, as a case-blind comparison under the user's locale does. The lead byte
 * stays, so a folded text splits into characters where the original does.
 */
constexpr unsigned char UpperCaseTrail(unsigned char lead, unsigned char trail) {
    if (lead == 0x82 && trail >= 0x81 && trail <= 0x9A) return trail - 0x21;
    if (lead == 0x83 && trail >= 0xBF && trail <= 0xD6) return trail - 0x20;
    if (lead == 0x84 && trail >= 0x70 && trail <= 0x7E) return trail - 0x30;
    if (lead == 0x84 && trail >= 0x80 && trail <= 0x91) return trail - 0x31;
    return trail;
}

/** True when both texts are equal, letters compared without regard to case (see UpperCaseTrail). */
bool EqualsIgnoringCase(Cp932View a, Cp932View b);

}  // namespace velmora

template <>
struct std::hash<velmora::Cp932String> {
    std::size_t operator()(const velmora::Cp932String& text) const noexcept {
        return std::hash<std::string_view>()(velmora::BytesOf(text));
    }
};

template <>
struct std::hash<velmora::Cp932View> {
    std::size_t operator()(velmora::Cp932View text) const noexcept {
        return std::hash<std::string_view>()(velmora::BytesOf(text));
    }
};
