/*
 * Implements CodePageConverter with Win32's conversion functions, in two directions only: code
 * page 932 to UTF-8, and UTF-8 or UTF-16 to code page 932. Each direction walks its input one
 * character at a time under glibc's rules. Characters Win32 may convert are gathered into a run,
 * and the run is converted in one call. When that call fails, the run is converted again one
 * character at a time, so that each bad character gets its own replacement. Characters listed in
 * kCp932Differences bypass Win32 and take glibc's bytes. State holds no handle, so Reset has
 * nothing to forget.
 */
#include "platform/code_page_converter.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp932_differences.h"

// Win32 converts whole runs of text fast but tells only that something in a run failed, not
// where; so text is cut into characters here, with the same rules as glibc's iconv, and a run
// that fails is converted again one character at a time.
namespace velmora {
namespace {

constexpr UINT kCp932 = 932;

// Incomplete: the text ends inside a character whose bytes so far are right. Invalid: the bytes
// cannot start a character.
enum class Decoded { Valid, Invalid, Incomplete };

struct Character {
    Decoded status;
    std::size_t length;  // bytes
    char32_t codePoint;
};

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// As glibc reads UTF-8: a text that ends inside a character whose bytes so far are right is
// cut off, not invalid.
Character DecodeUtf8(std::string_view rest) {
    // `rest` is never empty, because its caller decodes only while bytes remain.
    const auto lead = static_cast<unsigned char>(rest[0]);
    if (lead < 0x80) return {Decoded::Valid, 1, lead};
    std::size_t length = 0;
    char32_t codePoint = 0;
    // C0 and C1 are left out because they could only start an overlong two-byte form; F5 and above
    // would go past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return {Decoded::Invalid, 1, 0};
    }
    // Only the bytes present are checked. So a character cut off at the end is Incomplete only
    // when every byte present continues it.
    const std::size_t present = std::min(length, rest.size());
    for (std::size_t i = 1; i < present; ++i) {
        const auto byte = static_cast<unsigned char>(rest[i]);
        // A byte that does not continue the sequence makes only the lead bad, so that byte is
        // decoded afresh as the next character.
        if (!IsContinuation(byte)) return {Decoded::Invalid, 1, 0};
        codePoint = codePoint << 6 | (byte & 0x3F);
    }
    if (present < length) return {Decoded::Incomplete, present, 0};
    // Overlong forms, values past U+10FFFF and surrogates are invalid. For example, ED A0 80 gives
    // (0xD << 12) | (0x20 << 6) = 0xD800, a surrogate.
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return {Decoded::Invalid, length, 0};
    }
    return {Decoded::Valid, length, codePoint};
}

Character DecodeUtf16(std::string_view rest, bool bigEndian) {
    // A single byte left over is half a UTF-16 unit.
    if (rest.size() < 2) return {Decoded::Incomplete, rest.size(), 0};
    const auto unitAt = [&](std::size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(rest[i]);
        const auto second = static_cast<unsigned char>(rest[i + 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    const char32_t unit = unitAt(0);
    // A low surrogate with no high one before it is invalid by itself, two bytes long.
    if (unit >= 0xDC00 && unit <= 0xDFFF) return {Decoded::Invalid, 2, 0};
    if (unit < 0xD800 || unit > 0xDBFF) return {Decoded::Valid, 2, unit};
    // A high surrogate needs the unit after it; with fewer than four bytes that unit is cut off.
    if (rest.size() < 4) return {Decoded::Incomplete, rest.size(), 0};
    const char32_t next = unitAt(2);
    if (next < 0xDC00 || next > 0xDFFF) return {Decoded::Invalid, 2, 0};
    // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return {Decoded::Valid, 4, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00)};
}

bool IsCp932LeadByte(unsigned char byte) {
    // These are the lead bytes of two-byte characters. The length is taken from the lead alone,
    // and Win32 then judges the trail byte.
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsByteOfNoCharacter(unsigned char byte) {
    return std::find(std::begin(kCp932BytesOfNoCharacter), std::end(kCp932BytesOfNoCharacter),
                     byte) != std::end(kCp932BytesOfNoCharacter);
}

// The bytes of the character at `i` that Win32 may convert: 0 for a byte of no character or a
// lead byte cut off at the end, which this side decides.
std::size_t Win32CharacterLength(std::string_view input, std::size_t i) {
    const auto byte = static_cast<unsigned char>(input[i]);
    const std::size_t length = IsCp932LeadByte(byte) ? 2 : 1;
    if (IsByteOfNoCharacter(byte) || i + length > input.size()) return 0;
    return length;
}

const Cp932Difference* DifferenceFor(char32_t codePoint) {
    if (codePoint < 0x80) return nullptr;  // most of every text; no difference there
    // A linear search, since the table has fourteen entries.
    for (const Cp932Difference& difference : kCp932Differences) {
        if (difference.codePoint == codePoint) return &difference;
    }
    return nullptr;
}

void AppendUtf16(char32_t codePoint, std::wstring& wide) {
    // Example: U+1F600 leaves 0xF600 after the subtraction. 0xF600 >> 10 = 0x3D gives D83D, and
    // 0xF600 & 0x3FF = 0x200 gives DE00.
    if (codePoint < 0x10000) {
        wide.push_back(static_cast<wchar_t>(codePoint));
        return;
    }
    codePoint -= 0x10000;
    wide.push_back(static_cast<wchar_t>(0xD800 + (codePoint >> 10)));
    wide.push_back(static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF)));
}

int ToInt(std::size_t size) {
    // Win32 takes lengths as int. A longer text throws length_error instead of being cut short.
    if (size > 0x7FFFFFFF) throw std::length_error("text too long to convert");
    return static_cast<int>(size);
}

void AppendUtf16AsUtf8(std::wstring_view wide, std::string& utf8) {
    if (wide.empty()) return;
    // The first call only measures. The second writes into the space the resize made at the end of
    // `utf8`.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), ToInt(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    const std::size_t start = utf8.size();
    utf8.resize(start + static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), ToInt(wide.size()), utf8.data() + start, size,
                        nullptr, nullptr);
}

// Code page 932 bytes to UTF-16; false when a byte does not form a character.
bool Cp932ToUtf16(std::string_view cp932, std::wstring& wide) {
    if (cp932.empty()) return true;
    // MB_ERR_INVALID_CHARS makes the call fail instead of writing U+FFFD for bytes that form no
    // character.
    const int size = MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, cp932.data(),
                                         ToInt(cp932.size()), nullptr, 0);
    if (size <= 0) return false;
    const std::size_t start = wide.size();
    wide.resize(start + static_cast<std::size_t>(size));
    MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, cp932.data(), ToInt(cp932.size()),
                        wide.data() + start, size);
    return true;
}

// UTF-16 to code page 932 bytes; false when a character has no byte (nothing is then written).
bool Utf16ToCp932(std::wstring_view wide, std::string& cp932) {
    if (wide.empty()) return true;
    BOOL usedDefault = FALSE;
    // WC_NO_BEST_FIT_CHARS stops Win32 from writing look-alike substitutes. If the default
    // character stood in anywhere, usedDefault is set, and that counts as failure.
    const int size = WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide.data(),
                                         ToInt(wide.size()), nullptr, 0, nullptr, &usedDefault);
    // A failed run appends nothing, so the caller can convert it again character by character
    // without undoing any output.
    if (size <= 0 || usedDefault) return false;
    const std::size_t start = cp932.size();
    cp932.resize(start + static_cast<std::size_t>(size));
    WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide.data(), ToInt(wide.size()),
                        cp932.data() + start, size, nullptr, nullptr);
    return true;
}

std::size_t Cp932ToUtf8(std::string_view input, std::string& output, const Replacement& replacement,
                        bool moreFollows) {
    std::wstring wide;
    // `wide` gathers converted text. It is flushed before anything is written straight to
    // `output`, which keeps the output in input order.
    const auto flush = [&] {
        AppendUtf16AsUtf8(wide, output);
        wide.clear();
    };
    std::size_t i = 0;
    while (i < input.size()) {
        // The longest run of characters that Win32 may convert on its own.
        std::size_t end = i;
        while (end < input.size()) {
            const std::size_t length = Win32CharacterLength(input, end);
            if (length == 0) break;
            end += length;
        }
        // When the run fails, nothing was added to `wide`, so the one-at-a-time pass starts from
        // the same place.
        if (end > i && !Cp932ToUtf16(input.substr(i, end - i), wide)) {
            // One character at a time; a bad one costs a single byte, as in glibc.
            while (i < end) {
                const std::size_t length = Win32CharacterLength(input, i);
                if (length == 0) break;
                if (Cp932ToUtf16(input.substr(i, length), wide)) {
                    i += length;
                } else {
                    flush();
                    // Only the lead byte is replaced; the second byte is read again as the start
                    // of the next character. Example: 81 20 fails as a pair, then 20 converts as a
                    // space.
                    replacement.Write(input.substr(i, 1), output);
                    i += 1;
                }
            }
            // Goes back to the outer loop, which builds the next run from `i`.
            continue;
        }
        i = end;
        // From here on, input[i] is either a byte of no character or a lead byte with no second
        // byte.
        if (i == input.size()) break;
        const auto byte = static_cast<unsigned char>(input[i]);
        flush();
        if (IsByteOfNoCharacter(byte)) {
            replacement.Write(input.substr(i, 1), output);
            ++i;
            continue;
        }
        // A lead byte at the very end.
        if (moreFollows) return input.size() - i;
        replacement.Write(input.substr(i), output);
        break;
    }
    flush();
    return 0;
}

std::size_t UnicodeToCp932(TextForm from, std::string_view input, std::string& output,
                           const Replacement& replacement, bool moreFollows) {
    std::wstring run;
    std::vector<std::size_t> ends;          // where each character of `run` ends in it
    std::vector<std::string_view> sources;  // each character of `run` as `input` holds it
    const auto flush = [&] {
        // The whole run is tried in one call. On failure each character is tried alone, and only
        // the ones with no byte are replaced, each with its own input bytes.
        if (!Utf16ToCp932(run, output)) {
            std::size_t start = 0;
            for (std::size_t k = 0; k < ends.size(); ++k) {
                if (!Utf16ToCp932(std::wstring_view(run).substr(start, ends[k] - start), output)) {
                    replacement.Write(sources[k], output);
                }
                start = ends[k];
            }
        }
        run.clear();
        ends.clear();
        sources.clear();
    };
    std::size_t i = 0;
    while (i < input.size()) {
        const std::string_view rest = input.substr(i);
        const Character character = from == TextForm::Utf8
                                        ? DecodeUtf8(rest)
                                        : DecodeUtf16(rest, from == TextForm::Utf16Be);
        // Flushing before the return writes out the characters before the cut-off one.
        if (character.status == Decoded::Incomplete) {
            flush();
            if (moreFollows) return rest.size();
            replacement.Write(rest, output);
            break;
        }
        if (character.status == Decoded::Invalid) {
            flush();
            // The min keeps the skip within the bytes left.
            const std::size_t skip = std::min(rest.size(), BadCharacterLength(from, rest));
            replacement.Write(rest.substr(0, skip), output);
            i += skip;
            continue;
        }
        // A listed character ends the current run: the run is flushed first, so its bytes come
        // before this character's.
        if (const Cp932Difference* difference = DifferenceFor(character.codePoint)) {
            flush();
            if (difference->cp932.empty()) {
                replacement.Write(rest.substr(0, character.length), output);
            } else {
                output.append(difference->cp932);
            }
        } else {
            AppendUtf16(character.codePoint, run);
            // `ends` and `sources` grow together with `run`, so entry k of each describes the same
            // character.
            ends.push_back(run.size());
            sources.push_back(rest.substr(0, character.length));
        }
        i += character.length;
    }
    flush();
    return 0;
}

}  // namespace

struct CodePageConverter::State {
    TextForm to;
    TextForm from;
    std::string failure;
};

CodePageConverter::CodePageConverter(TextForm to, TextForm from)
    : state_(std::make_unique<State>(State{to, from, {}})) {
    // Any other pair, or a system without code page 932, sets a failure; Append then writes only
    // replacements.
    const bool supported = (to == TextForm::Utf8 && from == TextForm::Cp932) ||
                           (to == TextForm::Cp932 && from != TextForm::Cp932);
    if (!supported || !IsValidCodePage(kCp932)) {
        state_->failure = "Windows cannot convert code page 932 here";
    }
}

CodePageConverter::~CodePageConverter() = default;

const std::string& CodePageConverter::OpenFailure() const { return state_->failure; }

// Win32's conversions keep no state between calls.
void CodePageConverter::Reset() {}

std::size_t CodePageConverter::Append(std::string_view input, std::string& output,
                                      const Replacement& replacement, bool moreFollows) {
    if (!state_->failure.empty()) {
        return AppendUnconverted(state_->from, input, output, replacement);
    }
    // Under the supported pairs, a source of Cp932 always means the target is UTF-8.
    if (state_->from == TextForm::Cp932) {
        return Cp932ToUtf8(input, output, replacement, moreFollows);
    }
    return UnicodeToCp932(state_->from, input, output, replacement, moreFollows);
}

}  // namespace velmora
