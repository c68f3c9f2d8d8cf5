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
    const auto lead = static_cast<unsigned char>(rest[0]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length > rest.size()) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

// A surrogate pair is skipped whole (it is one character), anything else one unit at a time.
std::size_t Utf16CharLength(std::string_view rest, bool bigEndian) {
    if (rest.size() < 2) return 1;
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(rest[i]);
        const auto second = static_cast<unsigned char>(rest[i + 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    const unsigned unit = unitAt(0);
    if (unit >= 0xD800 && unit <= 0xDBFF && rest.size() >= 4) {
        const unsigned next = unitAt(2);
        if (next >= 0xDC00 && next <= 0xDFFF) return 4;
    }
    return 2;
}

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

std::string Cp932ToUtf8(std::string_view cp932) {
    std::string utf8;
    utf8.reserve(cp932.size() * 3 / 2 + 4);
    AppendCp932AsUtf8(cp932, utf8);
    return utf8;
}

void AppendCp932AsUtf8(std::string_view cp932, std::string& utf8) {
    thread_local CodePageConverter converter(TextForm::Utf8, TextForm::Cp932);
    converter.Reset();
    converter.Append(cp932, utf8, "\xEF\xBF\xBD", false);
}

std::string Utf8ToCp932(std::string_view utf8) {
    thread_local CodePageConverter converter(TextForm::Cp932, TextForm::Utf8);
    converter.Reset();
    std::string cp932;
    cp932.reserve(utf8.size() + 4);
    converter.Append(utf8, cp932, "?", false);
    return cp932;
}

UnicodeToCp932Stream::UnicodeToCp932Stream(UnicodeForm form)
    : converter_(std::make_unique<CodePageConverter>(TextForm::Cp932, FormOf(form))) {}

UnicodeToCp932Stream::~UnicodeToCp932Stream() = default;

void UnicodeToCp932Stream::Convert(std::string_view block, std::string& cp932) {
    std::string_view input = block;
    if (!carried_.empty()) {
        joined_.assign(carried_);
        joined_.append(block);
        input = joined_;
    }
    const std::size_t left = converter_->Append(input, cp932, "?", true);
    // `input` may be `joined_`, never `carried_`, so the cut-off tail can be copied straight over.
    carried_.assign(input.substr(input.size() - left));
}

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
        if (i + k == size) {
            *cut = true;
            return 0;
        }
        const unsigned char next = bytes[i + k];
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
        if (length == 0) return {i, cut ? Utf8Check::Incomplete : Utf8Check::Invalid};
        i += length;
    }
    return {size, Utf8Check::Valid};
}

}  // namespace velmora
