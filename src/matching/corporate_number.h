#pragma once

#include <string>
#include <string_view>

#include "text/cp932_text.h"

namespace velmora {

/**
 * True for exactly 13 ASCII digits whose first digit is the check digit of the other twelve:
 * 9 - (sum of P(n) * Q(n) for n = 1..12, mod 9), where P(n) is the n-th digit counted from the
 * right and Q(n) is 1 for odd n and 2 for even n.
 */
bool IsValidCorporateNumber(std::string_view number);

/** Why a list's number is not looked up. */
enum class NumberProblem {
    None,
    ExponentForm,       // a spreadsheet wrote it as a float ("7.01E+12"); its digits are lost
    NotThirteenDigits,  // anything else that is not 13 digits
    CheckDigit,         // 13 digits whose first is not the check digit of the others
};

struct NumberReading {
    /** The 13 digits to look up; the text as read when there is a problem. */
    std::string number;
    NumberProblem problem = NumberProblem::None;
    /** The digits were read from another form: "T" in front, hyphens or spaces between. */
    bool rewritten = false;
};

/**
 * Reads a cleaned number cell (half-width already). `lenient` also takes the qualified invoice
 * issuer form ("T" and the corporation's number) and hyphens or spaces between digits.
 */
NumberReading ReadCorporateNumber(Cp932View cell, bool lenient);

}  // namespace velmora
