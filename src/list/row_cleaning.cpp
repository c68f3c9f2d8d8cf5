#include "list/row_cleaning.h"

#include "text/cp932_text.h"
#include "text/half_width.h"

namespace velmora {
namespace {

struct Brackets {
    Cp932View open;
    Cp932View close;
};
constexpr Brackets kNameBrackets{"\x81\x69", "\x81\x6A"};  // "（" and "）"
constexpr Brackets kAddressBrackets{"-", "-"};

// Cleans one field into `cleaned` byte by byte. Every byte a rule touches (CR, LF, quote, "?",
// "*", "+", brackets) lies below 0x40 and so is never part of a two-byte character, and no rule
// writes a byte another rule looks for: one pass does what the replacements one after the other
// did. The buffer is sized for the worst case, each byte a two-byte bracket.
class FieldCleaner {
  public:
    FieldCleaner(Cp932String& cleaned, std::size_t fieldBytes, const Brackets& brackets)
        : cleaned_(cleaned), brackets_(brackets) {
        cleaned_.resize(fieldBytes * 2);
        out_ = cleaned_.data();
    }

    void Put(char c) {
        // A quoted field may hold line breaks (Alt+Enter in Excel); CR LF, CR and LF each become
        // one space.
        const bool afterCr = afterCr_;
        afterCr_ = c == '\r';
        switch (c) {
            case '\n':
                if (!afterCr) *out_++ = ' ';
                break;
            case '\r':
                *out_++ = ' ';
                break;
            case '"':
            case '?':
            case '*':
            case '+':
                break;
            case '(':
                Write(brackets_.open);
                break;
            case ')':
                Write(brackets_.close);
                break;
            default:
                *out_++ = c;
        }
    }

    void Finish() {
        const std::size_t size = static_cast<std::size_t>(out_ - cleaned_.data());
        const Cp932View kept = TrimBlanks(Cp932View(cleaned_.data(), size));
        cleaned_.erase(0, static_cast<std::size_t>(kept.data() - cleaned_.data()));
        cleaned_.resize(kept.size());
    }

  private:
    void Write(Cp932View bytes) {
        for (const char b : bytes) *out_++ = b;
    }

    Cp932String& cleaned_;
    const Brackets& brackets_;
    char* out_ = nullptr;
    bool afterCr_ = false;
};

void Clean(Cp932View field, const Brackets& brackets, Cp932String& cleaned) {
    FieldCleaner cleaner(cleaned, field.size(), brackets);
    for (const char c : field) cleaner.Put(c);
    cleaner.Finish();
}

Cp932String Cleaned(Cp932View field, void (*clean)(Cp932View, Cp932String&)) {
    Cp932String cleaned;
    clean(field, cleaned);
    return cleaned;
}

}  // namespace

void CleanCompanyName(Cp932View field, Cp932String& cleaned) {
    Clean(field, kNameBrackets, cleaned);
}

void CleanAddress(Cp932View field, Cp932String& cleaned) {
    Clean(field, kAddressBrackets, cleaned);
}

void CleanCorporateNumber(Cp932View field, Cp932String& cleaned) {
    // Made half-width first, then cleaned as a name: each character's half-width form goes
    // straight on to the name's cleaning.
    FieldCleaner cleaner(cleaned, field.size(), kNameBrackets);
    for (std::size_t pos = 0; pos < field.size();) {
        const std::size_t length = CharLengthAt(field, pos);
        for (const char c : HalfWidthOf(field.substr(pos, length))) cleaner.Put(c);
        pos += length;
    }
    cleaner.Finish();
}

Cp932String CleanCompanyName(Cp932View field) { return Cleaned(field, CleanCompanyName); }

Cp932String CleanAddress(Cp932View field) { return Cleaned(field, CleanAddress); }

Cp932String CleanCorporateNumber(Cp932View field) { return Cleaned(field, CleanCorporateNumber); }

}  // namespace velmora
