/*
 * Searches, replaces, compares and trims code page 932 bytes. Each walk steps by CharLengthAt, so
 * a match never starts on the trail byte of a two-byte character. MatchesAt adds letter folding
 * through FoldedChar, for ReplaceAllCp932 and EqualsIgnoringCase; FindCp932 compares bytes
 * exactly.
 */
#include "text/cp932_text.h"

#include <algorithm>

namespace velmora {
namespace {

// One character as a number with Latin letters of either width folded to upper case, so that
// "a", "A" compare equal and so do full-width "ａ" (82 81) and "Ａ" (82 60).
unsigned FoldedChar(Cp932View text, std::size_t pos, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    // Only ASCII a to z fold among single bytes. A two-byte character becomes its lead byte
    // shifted up with its folded trail below: 82 81 gives 0x8260.
    if (length == 1) return (lead >= 'a' && lead <= 'z') ? lead - 'a' + 'A' : lead;
    return (static_cast<unsigned>(lead) << 8) |
           UpperCaseTrail(lead, static_cast<unsigned char>(text[pos + 1]));
}

// Walks the pattern character by character; the text must have the same character at each step.
bool MatchesAt(Cp932View text, std::size_t pos, Cp932View pattern) {
    if (text.size() - pos < pattern.size()) return false;
    for (std::size_t i = 0; i < pattern.size();) {
        const std::size_t length = CharLengthAt(pattern, i);
        // Lengths must agree at each step, so a two-byte character in the pattern never matches a
        // lead byte that the text reads as one invalid byte.
        if (CharLengthAt(text, pos + i) != length) return false;
        if (FoldedChar(text, pos + i, length) != FoldedChar(pattern, i, length)) return false;
        i += length;
    }
    return true;
}

}  // namespace

std::size_t FindCp932(Cp932View text, Cp932View pattern, std::size_t from) {
    if (pattern.empty()) return Cp932View::npos;
    // Example: in bytes 83 5C 5C, a search for 5C steps from 0 to 2, skipping the 5C that closes
    // the first character, and returns 2.
    for (std::size_t pos = from; pos < text.size(); pos += CharLengthAt(text, pos)) {
        if (text.size() - pos < pattern.size()) break;
        if (text.compare(pos, pattern.size(), pattern) == 0) return pos;
    }
    return Cp932View::npos;
}

bool ContainsCp932(Cp932View text, Cp932View pattern) {
    return FindCp932(text, pattern) != Cp932View::npos;
}

Cp932String ReplaceAllCp932(Cp932View text, Cp932View from, Cp932View to) {
    if (from.empty()) return Cp932String(text);
    Cp932String result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (MatchesAt(text, pos, from)) {
            result.append(to);
            // A match spans exactly from.size() bytes, since each matched character had the
            // pattern's length.
            pos += from.size();
        } else {
            const std::size_t length = CharLengthAt(text, pos);
            result.append(text.substr(pos, length));
            pos += length;
        }
    }
    return result;
}

std::string_view TrimBlanks(std::string_view text) {
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
    // An empty or all-blank text gives an empty view, because first does not come before last.
    return first < last ? std::string_view(first, last) : std::string_view();
}

bool EqualsIgnoringCase(Cp932View a, Cp932View b) {
    // Equal sizes first; MatchesAt then covers every character of both.
    return a.size() == b.size() && MatchesAt(a, 0, b);
}

}  // namespace velmora
