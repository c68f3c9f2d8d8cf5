/*
 * Converts between code page 932 and UTF-8 or UTF-16 through CodePageConverter, and carries
 * characters that code page 932 lacks as six-byte escapes. On the way to code page 932, the
 * converter is given a Replacement that calls EscapeMissing. EscapeMissing turns a decodable
 * character into 85 40 followed by two user-defined characters, and anything else into "?". On the
 * way back, SplitAtEscapes walks the text one character at a time: plain stretches go to one
 * callback and escaped code points to another. UnicodeToCp932Stream holds back the bytes of a
 * character cut at a block end and puts them in front of the next block. CheckUtf8 validates
 * strictly, with fast paths for ASCII and common three-byte characters.
 */
#include "text/encoding.h"

#include "platform/code_page_converter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace velmora {

namespace {

// A character that code page 932 lacks is skipped whole; a broken sequence one byte at a time.
std::size_t Utf8CharLength(std::string_view rest) {
    // `rest` must hold at least one byte. A lead outside the ranges below (ASCII, a continuation
    // byte, C0, C1, F5 and up) keeps length 1; E3, for example, gives 3.
    const auto lead = static_cast<unsigned char>(rest[0]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    // A sequence cut off by the end of `rest` counts as broken, so only its first byte is skipped.
    if (length > rest.size()) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

// A surrogate pair is skipped whole (it is one character), anything else one unit at a time.
std::size_t Utf16CharLength(std::string_view rest, bool bigEndian) {
    // A lone last byte is skipped by itself.
    if (rest.size() < 2) return 1;
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(rest[i]);
        const auto second = static_cast<unsigned char>(rest[i + 1]);
        // For example, bytes 3D D8 read little-endian give 0xD83D, a high surrogate.
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    const unsigned unit = unitAt(0);
    // Only a high surrogate followed by a low one makes four bytes; a lone surrogate of either
    // kind falls through to two.
    if (unit >= 0xD800 && unit <= 0xDBFF && rest.size() >= 4) {
        const unsigned next = unitAt(2);
        if (next >= 0xDC00 && next <= 0xDFFF) return 4;
    }
    return 2;
}

// Utf8 is also the result for any value outside the three listed.
TextForm FormOf(UnicodeForm form) {
    switch (form) {
        case UnicodeForm::Utf16Le:
            return TextForm::Utf16Le;
        case UnicodeForm::Utf16Be:
            return TextForm::Utf16Be;
        case UnicodeForm::Utf8:
            break;
    }
    return TextForm::Utf8;
}

}  // namespace

// Chooses by `from` how many bytes at the start of `rest` make up one bad character; Cp932 gives
// 1.
std::size_t BadCharacterLength(TextForm from, std::string_view rest) {
    switch (from) {
        case TextForm::Utf8:
            return Utf8CharLength(rest);
        case TextForm::Utf16Le:
            return Utf16CharLength(rest, false);
        case TextForm::Utf16Be:
            return Utf16CharLength(rest, true);
        case TextForm::Cp932:
            break;
    }
    return 1;
}

// Opens one converter each way between UTF-8 and code page 932 and reports the first open failure
// as TextConversionMissing.
Result<void> CheckTextConversions() {
    for (const auto& [to, from] :
         {std::pair{TextForm::Utf8, TextForm::Cp932}, std::pair{TextForm::Cp932, TextForm::Utf8}}) {
        const CodePageConverter converter(to, from);
        if (!converter.OpenFailure().empty()) {
            return Failure{FailureCode::TextConversionMissing, converter.OpenFailure()};
        }
    }
    return Done();
}

namespace {

// The escape of a character code page 932 lacks: 85 40, then two user-defined characters.
constexpr unsigned char kEscapeLead = 0x85;
constexpr unsigned char kEscapeTrail = 0x40;
// The lead pair plus two double-byte user-defined characters.
constexpr std::size_t kEscapeLength = 6;
// 1880 × 1880 = 3,534,400 exceeds 0x10FFFF, so every code point splits into a high and a low index
// below 1880.
constexpr unsigned kUserDefinedCount = 1880;  // F040-F9FC: ten lead bytes of 188 trail bytes

// Takes `index` in 0..1879. The lead is F0 + index / 188; the first 63 trail values map to 40-7E
// and the rest to 80-FC, so 7F is skipped. For example, 200 gives F1 4C.
void AppendUserDefined(unsigned index, std::string& cp932) {
    const unsigned trail = index % 188;
    cp932.push_back(static_cast<char>(0xF0 + index / 188));
    cp932.push_back(static_cast<char>(trail < 63 ? 0x40 + trail : 0x80 + trail - 63));
}

// The index of the user-defined character at `pos`, or -1.
int UserDefinedAt(std::string_view text, std::size_t pos) {
    // Reads two bytes, so pos + 1 must lie inside `text`; EscapeAt checks that six bytes remain
    // before calling.
    const auto lead = static_cast<unsigned char>(text[pos]);
    const auto trail = static_cast<unsigned char>(text[pos + 1]);
    if (lead < 0xF0 || lead > 0xF9 || trail < 0x40 || trail == 0x7F || trail > 0xFC) return -1;
    // Reverses AppendUserDefined: F1 4C gives 1 × 188 + 12 = 200.
    return static_cast<int>((lead - 0xF0) * 188 +
                            (trail < 0x80 ? trail - 0x40 : trail - 0x80 + 63));
}

// Worked example: U+20BB7 (133047) splits into high 70 and low 1447, written as 85 40 F0 87 F7 C4.
void AppendEscape(char32_t codePoint, std::string& cp932) {
    cp932.push_back(static_cast<char>(kEscapeLead));
    cp932.push_back(static_cast<char>(kEscapeTrail));
    AppendUserDefined(codePoint / kUserDefinedCount, cp932);
    AppendUserDefined(codePoint % kUserDefinedCount, cp932);
}

// The character escaped at `pos`, a character boundary; 0 when none starts there.
char32_t EscapeAt(std::string_view text, std::size_t pos) {
    // `pos` is below text.size() when called from SplitAtEscapes, so the subtraction cannot wrap.
    if (text.size() - pos < kEscapeLength || static_cast<unsigned char>(text[pos]) != kEscapeLead ||
        static_cast<unsigned char>(text[pos + 1]) != kEscapeTrail) {
        return 0;
    }
    const int high = UserDefinedAt(text, pos + 2);
    const int low = UserDefinedAt(text, pos + 4);
    if (high < 0 || low < 0) return 0;
    const char32_t codePoint = static_cast<char32_t>(high) * kUserDefinedCount + low;
    // Zero, values past U+10FFFF and surrogates are rejected, so those bytes stay plain text. That
    // also keeps 0 free to mean "no escape".
    if (codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return codePoint;
}

// Calls `plain` for each stretch without escapes and `escaped` for each escaped character.
template <typename Plain, typename Escaped>
void SplitAtEscapes(std::string_view text, Plain plain, Escaped escaped) {
    // If no 85 byte appears anywhere, the whole text is one plain stretch.
    if (text.find(static_cast<char>(kEscapeLead)) == std::string_view::npos) {
        plain(text);
        return;
    }
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Escapes are looked for only at character boundaries, so an 85 byte in a trail position
        // is never taken for an escape.
        if (const char32_t codePoint = EscapeAt(text, pos)) {
            plain(text.substr(start, pos - start));
            escaped(codePoint);
            pos += kEscapeLength;
            start = pos;
        } else {
            // A position without an escape advances by one code page 932 character, which keeps
            // the next check on a boundary.
            pos += CharLengthAt(AsCp932(text), pos);
        }
    }
    plain(text.substr(start));
}

// One whole, valid character of `form` as its code point; 0 for anything else.
char32_t CodePointOf(std::string_view bad, UnicodeForm form) {
    const auto byte = [&bad](std::size_t i) { return static_cast<unsigned char>(bad[i]); };
    if (form == UnicodeForm::Utf8) {
        // The lead mask is chosen by bad.size(), so `bad` is read as one character of that many
        // bytes. CheckUtf8 has already rejected overlong, surrogate and out-of-range forms.
        if (bad.empty() || CheckUtf8(bad).status != Utf8Check::Valid) return 0;
        static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        if (bad.size() > 4) return 0;
        // For example, E3 81 82 gives 0x03, then 0xC1, then 0x3042.
        char32_t codePoint = byte(0) & kLeadMask[bad.size()];
        for (std::size_t i = 1; i < bad.size(); ++i) codePoint = codePoint << 6 | (byte(i) & 0x3F);
        return codePoint;
    }
    const bool bigEndian = form == UnicodeForm::Utf16Be;
    const auto unit = [&](std::size_t i) -> char32_t {
        return bigEndian ? (byte(i) << 8 | byte(i + 1)) : (byte(i + 1) << 8 | byte(i));
    };
    // A single unit outside the surrogate range is the code point itself.
    if (bad.size() == 2) {
        const char32_t single = unit(0);
        return single >= 0xD800 && single <= 0xDFFF ? 0 : single;
    }
    if (bad.size() == 4) {
        const char32_t high = unit(0);
        const char32_t low = unit(2);
        if (high < 0xD800 || high > 0xDBFF || low < 0xDC00 || low > 0xDFFF) return 0;
        // For example, D842 DFB7 gives 0x10000 + 0x10800 + 0x3B7 = 0x20BB7.
        return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
    }
    return 0;
}

// Passed through Replacement to Append: a decodable character becomes an escape, and anything else
// a single "?".
template <UnicodeForm form>
void EscapeMissing(std::string_view bad, std::string& cp932) {
    if (const char32_t codePoint = CodePointOf(bad, form)) {
        AppendEscape(codePoint, cp932);
    } else {
        cp932.push_back('?');
    }
}

using EscapeFunction = void (*)(std::string_view, std::string&);

// Chosen once in the stream's constructor, so that Convert needs no switch on the form.
EscapeFunction EscapeFor(UnicodeForm form) {
    switch (form) {
        case UnicodeForm::Utf16Le:
            return EscapeMissing<UnicodeForm::Utf16Le>;
        case UnicodeForm::Utf16Be:
            return EscapeMissing<UnicodeForm::Utf16Be>;
        case UnicodeForm::Utf8:
            break;
    }
    return EscapeMissing<UnicodeForm::Utf8>;
}

}  // namespace

// Does not check its input; the caller must pass a valid code point. For example, U+3042 gives E3
// 81 82.
void AppendCodePointAsUtf8(char32_t codePoint, std::string& utf8) {
    if (codePoint < 0x80) {
        utf8.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        utf8.push_back(static_cast<char>(0xC0 | codePoint >> 6));
        utf8.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        utf8.push_back(static_cast<char>(0xE0 | codePoint >> 12));
        utf8.push_back(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        utf8.push_back(static_cast<char>(0xF0 | codePoint >> 18));
        utf8.push_back(static_cast<char>(0x80 | (codePoint >> 12 & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

std::string Cp932ToUtf8(std::string_view cp932) {
    std::string utf8;
    // The reserve assumes about 1.5 output bytes per input byte, plus a little.
    utf8.reserve(cp932.size() * 3 / 2 + 4);
    AppendCp932AsUtf8(cp932, utf8);
    return utf8;
}

void AppendCp932AsUtf8(std::string_view cp932, std::string& utf8) {
    // One converter per thread, reused across calls; Reset runs before each use because the
    // converter outlives a single call.
    thread_local CodePageConverter converter(TextForm::Utf8, TextForm::Cp932);
    converter.Reset();
    // Bytes that form no character become U+FFFD, written here as its UTF-8 bytes EF BF BD.
    converter.Append(cp932, utf8, "\xEF\xBF\xBD", false);
}

std::string Utf8ToCp932(std::string_view utf8) {
    thread_local CodePageConverter converter(TextForm::Cp932, TextForm::Utf8);
    converter.Reset();
    std::string cp932;
    cp932.reserve(utf8.size() + 4);
    // Unlike ToCp932, a character code page 932 lacks becomes a plain "?" here, not an escape.
    converter.Append(utf8, cp932, "?", false);
    return cp932;
}

Cp932String ToCp932(std::string_view utf8) {
    thread_local CodePageConverter converter(TextForm::Cp932, TextForm::Utf8);
    // The buffer is thread_local as well, so its capacity is reused across calls; it is cleared
    // before each use.
    thread_local std::string bytes;
    converter.Reset();
    bytes.clear();
    converter.Append(utf8, bytes, Replacement("?", EscapeMissing<UnicodeForm::Utf8>), false);
    return Cp932String(bytes.data(), bytes.size());
}

std::string ToUtf8(Cp932View text) {
    std::string utf8;
    utf8.reserve(text.size() * 3 / 2 + 4);
    AppendAsUtf8(text, utf8);
    return utf8;
}

// Plain stretches go through the code page 932 converter; escaped code points are written straight
// as UTF-8.
void AppendAsUtf8(Cp932View text, std::string& utf8) {
    SplitAtEscapes(
        BytesOf(text), [&utf8](std::string_view plain) { AppendCp932AsUtf8(plain, utf8); },
        [&utf8](char32_t codePoint) { AppendCodePointAsUtf8(codePoint, utf8); });
}

// Plain stretches are passed through byte for byte, and each escape becomes "?".
void AppendCp932FileBytes(Cp932View text, std::string& bytes) {
    SplitAtEscapes(
        BytesOf(text), [&bytes](std::string_view plain) { bytes.append(plain); },
        [&bytes](char32_t) { bytes.push_back('?'); });
}

// Scans the whole text, even after the first escape is found.
bool HoldsEscape(Cp932View text) {
    bool found = false;
    SplitAtEscapes(
        BytesOf(text), [](std::string_view) {}, [&found](char32_t) { found = true; });
    return found;
}

Cp932String WithEscapesAsQuestionMarks(Cp932View text) {
    Cp932String result;
    result.reserve(text.size());
    SplitAtEscapes(
        BytesOf(text),
        [&result](std::string_view plain) { result.append(plain.data(), plain.size()); },
        [&result](char32_t) { result.push_back('?'); });
    return result;
}

// `escape_` is fixed by `form`, so bad characters are decoded with that form's byte layout.
UnicodeToCp932Stream::UnicodeToCp932Stream(UnicodeForm form)
    : converter_(std::make_unique<CodePageConverter>(TextForm::Cp932, FormOf(form))),
      escape_(EscapeFor(form)) {}

UnicodeToCp932Stream::~UnicodeToCp932Stream() = default;

void UnicodeToCp932Stream::Convert(std::string_view block, std::string& cp932) {
    std::string_view input = block;
    // With nothing carried over, the block is converted where it is, without being copied into
    // joined_.
    if (!carried_.empty()) {
        joined_.assign(carried_);
        joined_.append(block);
        input = joined_;
    }
    // Append returns how many bytes at the end of `input` it left unconverted; those bytes become
    // carried_ for the next block.
    const std::size_t left = converter_->Append(input, cp932, Replacement("?", escape_), true);
    // `input` may be `joined_`, never `carried_`, so the cut-off tail can be copied straight over.
    carried_.assign(input.substr(input.size() - left));
}

// Leftover bytes of a cut-off character become one "?". Reset then readies the converter for a new
// text.
void UnicodeToCp932Stream::Finish(std::string& cp932) {
    if (!carried_.empty()) cp932.push_back('?');
    carried_.clear();
    converter_->Reset();
}

namespace {

// Checks one character that starts with a byte of 80 or over at `i`; its length, or 0 when it is
// invalid or cut off (`*cut` then tells which).
std::size_t CheckUtf8Character(const unsigned char* bytes, std::size_t size, std::size_t i,
                               bool* cut) {
    // Called only with a lead byte of 80 or over.
    const unsigned char lead = bytes[i];
    // Overlong forms, surrogates and code points past U+10FFFF are invalid: the range of the
    // second byte rules them out.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would be overlong. After ED the limit 9F excludes
        // surrogates. F0 needs 90 or more, and F4 allows at most 8F, which stops at U+10FFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        *cut = false;
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        // Running out inside a character is reported as cut, not invalid, so the caller can wait
        // for more bytes.
        if (i + k == size) {
            *cut = true;
            return 0;
        }
        const unsigned char next = bytes[i + k];
        // Only the second byte uses the narrowed range; the later bytes only need to be 80-BF.
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
            *cut = false;
            return 0;
        }
    }
    return length;
}

}  // namespace

Utf8Check CheckUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            // After an ASCII byte, eight bytes are checked at once while none has its high bit
            // set; memcpy avoids an unaligned read. A break leaves `i` at the first such word,
            // which is then checked byte by byte.
            for (std::uint64_t word; i + 8 <= size; i += 8) {
                std::memcpy(&word, bytes + i, 8);
                if ((word & 0x8080808080808080ull) != 0) break;
            }
            continue;
        }
        // Japanese text is nearly all three-byte characters without a special second byte.
        if (lead >= 0xE1 && lead != 0xED && lead <= 0xEF && i + 2 < size &&
            (bytes[i + 1] & 0xC0) == 0x80 && (bytes[i + 2] & 0xC0) == 0x80) {
            i += 3;
            continue;
        }
        bool cut = false;
        const std::size_t length = CheckUtf8Character(bytes, size, i, &cut);
        // validEnd is where the bad or cut character starts.
        if (length == 0) return {i, cut ? Utf8Check::Incomplete : Utf8Check::Invalid};
        i += length;
    }
    return {size, Utf8Check::Valid};
}

}  // namespace velmora
