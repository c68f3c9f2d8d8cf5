#include "matching/corporate_number.h"

namespace velmora {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "7.01E+12", "7E+12", "7.01e12": what a spreadsheet shows for a 13-digit number it took for a
// quantity. The digits beyond the shown ones are gone, so the number cannot be rebuilt.
bool IsExponentForm(std::string_view text) {
    std::size_t pos = 0;
    if (pos >= text.size() || !IsDigit(text[pos])) return false;
    ++pos;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && IsDigit(text[pos])) ++pos;
    }
    if (pos >= text.size() || (text[pos] != 'E' && text[pos] != 'e')) return false;
    ++pos;
    if (pos < text.size() && text[pos] == '+') ++pos;
    const std::size_t exponent = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    return pos > exponent && pos == text.size();
}

// The letter of a qualified invoice issuer number, in either width and case (code page 932).
constexpr std::string_view kLatinT = "T";
constexpr std::string_view kLatinSmallT = "t";
constexpr std::string_view kWideT = "\x82\x73";
constexpr std::string_view kWideSmallT = "\x82\x94";

// The bytes of a separator people type between digit groups at the start of `text`, 0 for none:
// hyphen, space, and their full-width forms with the dashes often typed for them.
std::size_t SeparatorLength(std::string_view text) {
    if (text.empty()) return 0;
    if (text[0] == '-' || text[0] == ' ') return 1;
    for (const std::string_view wide :
         {"\x81\x40", "\x81\x7C", "\x81\x5B", "\x81\x5C", "\x81\x5D"}) {
        if (text.starts_with(wide)) return wide.size();
    }
    return 0;
}

}  // namespace

bool IsValidCorporateNumber(std::string_view number) {
    if (number.size() != 13) return false;
    for (const char c : number) {
        if (!IsDigit(c)) return false;
    }
    int sum = 0;
    for (int n = 1; n <= 12; ++n) {
        const int digit = number[13 - n] - '0';
        sum += digit * (n % 2 == 1 ? 1 : 2);
    }
    return number[0] - '0' == 9 - sum % 9;
}

NumberReading ReadCorporateNumber(Cp932View listCell, bool lenient) {
    // What the rules below look for is ASCII or fixed code page 932 bytes.
    const std::string_view cell = BytesOf(listCell);
    NumberReading reading;
    reading.number = std::string(cell);
    if (IsExponentForm(cell)) {
        reading.problem = NumberProblem::ExponentForm;
        return reading;
    }
    std::string_view digits = cell;
    std::string joined;
    if (lenient) {
        for (const std::string_view prefix : {kLatinT, kLatinSmallT, kWideT, kWideSmallT}) {
            if (digits.starts_with(prefix)) {
                digits.remove_prefix(prefix.size());
                break;
            }
        }
        // Separators only between digits: "-1234..." or "1234-" stays what it is.
        for (std::size_t i = 0; i < digits.size();) {
            const std::size_t length = SeparatorLength(digits.substr(i));
            if (length > 0 && i > 0 && IsDigit(digits[i - 1]) && i + length < digits.size() &&
                IsDigit(digits[i + length])) {
                i += length;
                continue;
            }
            joined.push_back(digits[i++]);
        }
        digits = joined;
    }
    if (digits.size() != 13 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        reading.problem = NumberProblem::NotThirteenDigits;
        return reading;
    }
    if (!IsValidCorporateNumber(digits)) {
        reading.problem = NumberProblem::CheckDigit;
        return reading;
    }
    reading.rewritten = digits != cell;
    reading.number = std::string(digits);
    return reading;
}

}  // namespace velmora
