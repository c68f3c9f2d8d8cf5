/*
 * Checks a 13-digit corporate number against its leading check digit.
 */
#include "match/corporate_number.h"

namespace velmora {

bool IsValidCorporateNumber(std::string_view number) {
    if (number.size() != 13) return false;
    for (const char c : number) {
        if (c < '0' || c > '9') return false;
    }
    int sum = 0;
    for (int n = 1; n <= 12; ++n) {
        const int digit = number[13 - n] - '0';
        sum += digit * (n % 2 == 1 ? 1 : 2);
    }
    // A sum that is a multiple of 9 needs first digit 9.
    return number[0] - '0' == 9 - sum % 9;
}

}  // namespace velmora
