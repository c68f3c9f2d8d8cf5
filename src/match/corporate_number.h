#pragma once

#include <string_view>

namespace velmora {

/**
 * True for exactly 13 ASCII digits whose first digit is the check digit of the other twelve:
 * 9 - (sum of P(n) * Q(n) for n = 1..12, mod 9), where P(n) is the n-th digit counted from the
 * right and Q(n) is 1 for odd n and 2 for even n.
 */
bool IsValidCorporateNumber(std::string_view number);

}  // namespace velmora
