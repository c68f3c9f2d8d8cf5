#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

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
inline std::size_t CharLengthAt(std::string_view text, std::size_t pos) {
    return (IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() &&
            IsTrailByte(static_cast<unsigned char>(text[pos + 1])))
               ? 2
               : 1;
}

/**
 * First occurrence of `pattern` at or after `from` that starts on a character boundary; `from` must
 * itself be a boundary. Bytes compare exactly. Returns npos when absent or when `pattern` is empty.
 */
std::size_t FindCp932(std::string_view text, std::string_view pattern, std::size_t from = 0);

/** True when `pattern` occurs in `text` starting on a character boundary. */
bool ContainsCp932(std::string_view text, std::string_view pattern);

/**
 * Replaces every occurrence of `from` by `to`, scanning left to right on character boundaries and
 * continuing behind each replaced occurrence (a replacement is never searched again). Latin letters
 * of either width compare without regard to case; other characters compare exactly.
 */
std::string ReplaceAllCp932(std::string_view text, std::string_view from, std::string_view to);

/** Drops leading and trailing bytes 00-20 (the full-width space stays). */
std::string_view TrimBlanks(std::string_view text);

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
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace velmora
