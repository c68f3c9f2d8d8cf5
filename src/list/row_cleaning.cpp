#include "list/row_cleaning.h"

#include "text/cp932_text.h"
#include "text/half_width.h"

namespace velmora {
namespace {

struct Brackets {
    std::string_view open;
    std::string_view close;
};
constexpr Brackets kNameBrackets{"\x81\x69", "\x81\x6A"};  // "（" and "）"
constexpr Brackets kAddressBrackets{"-", "-"};

// Cleans one field into `cleaned` byte by byte. Every byte a rule touches (CR, LF, quote, "?",
// "*", "+", brackets) lies below 0x40 and so is never part of a two-byte character, and no rule
// writes a byte another rule looks for: one pass does what the replacements one after the other
// did. The buffer is sized for the worst case, each byte a two-byte bracket.
class FieldCleaner {
  public:
    FieldCleaner(std::string& cleaned, std::size_t fieldBytes, const Brackets& brackets)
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
        const std::string_view kept = TrimBlanks(std::string_view(cleaned_.data(), size));
        cleaned_.erase(0, static_cast<std::size_t>(kept.data() - cleaned_.data()));
        cleaned_.resize(kept.size());
    }

  private:
    void Write(std::string_view bytes) {
        for (const char b : bytes) *out_++ = b;
    }

    std::string& cleaned_;
    const Brackets& brackets_;
    char* out_ = nullptr;
    bool afterCr_ = false;
};

void Clean(std::string_view field, const Brackets& brackets, std::string& cleaned) {
    FieldCleaner cleaner(cleaned, field.size(), brackets);
    for (const char c : field) cleaner.Put(c);
    cleaner.Finish();
}

std::string Cleaned(std::string_view field, void (*clean)(std::string_view, std::string&)) {
    std::string cleaned;
    clean(field, cleaned);
    return cleaned;
}

}  // namespace

void CleanCompanyName(std::string_view field, std::string& cleaned) {
    Clean(field, kNameBrackets, cleaned);
}

void CleanAddress(std::string_view field, std::string& cleaned) {
    Clean(field, kAddressBrackets, cleaned);
}

void CleanCorporateNumber(std::string_view field, std::string& cleaned) {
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

std::string CleanCompanyName(std::string_view field) { return Cleaned(field, CleanCompanyName); }

std::string CleanAddress(std::string_view field) { return Cleaned(field, CleanAddress); }

std::string CleanCorporateNumber(std::string_view field) {
    return Cleaned(field, CleanCorporateNumber);
}

}  // namespace velmora
