/*
 * Tests the corporate-number rules through two entry points. IsValidCorporateNumber judges a bare
 * string of thirteen half-width digits by its check digit. ReadCorporateNumber reads a list cell
 * in strict or lenient mode and returns a NumberReading holding the problem found, the number and
 * whether the cell was rewritten. Both tests are tables run in a loop, and each failure is
 * labelled with its input.
 */
#include "matching/corporate_number.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

// The first of the thirteen digits is the check digit. 4010001087461 passes, while 5010001087461,
// 3010001087461 and 0010001087461 keep the other twelve digits and fail. Swapping two trailing
// digits also fails. Anything but exactly thirteen ASCII digits fails, including a full-width
// digit or a leading space.
TEST(CorporateNumber, ChecksTheCheckDigit) {
    const struct {
        const char* number;
        bool valid;
    } cases[] = {
        {"4010001087461", true},   {"9120001135502", true},
        {"2010001152218", true},   {"9000000000000", true},  // a sum of 0 gives 9, never 0
        {"5010001087461", false},  {"3010001087461", false},
        {"4010001087462", false},  {"4010001087416", false},  // two digits swapped
        {"0010001087461", false},  {"401000108746", false},
        {"40100010874610", false}, {"", false},
        {"401000108746a", false},  {"４010001087461", false},  // a full-width digit
        {" 4010001087461", false},
    };
    // Streaming the number after EXPECT_EQ names the failing case, since the table rows carry no
    // index.
    for (const auto& c : cases) EXPECT_EQ(IsValidCorporateNumber(c.number), c.valid) << c.number;
}

// Strict mode takes only the bare thirteen digits. Lenient mode also drops one leading T or t, in
// either width, and single separators that stand between two digits. A separator at either end, a
// doubled one, or one next to the T is rejected. A spreadsheet exponent such as 7.01E+12 is
// reported as ExponentForm in both modes, but only when both a mantissa and a positive exponent
// are present.
TEST(CorporateNumber, ReadsListCellsStrictlyOrLenientlyAndSaysWhyOneIsUnusable) {
    using enum NumberProblem;
    const struct {
        const char* cell;
        bool lenient;
        // NotThirteenDigits covers wrong lengths and stray characters. CheckDigit appears only
        // once thirteen digits were found. ExponentForm replaces NotThirteenDigits for the
        // exponent shape.
        NumberProblem problem;
        const char* number;  // what the reading gives back: the digits, or the cell as read
        // True only when the reading succeeded and its digits differ from the cell. For example,
        // T4010001087461 read leniently gives 4010001087461 with this set, while a rejected or
        // check-failing cell comes back unchanged with it clear.
        bool rewritten;
    } cases[] = {
        {"4010001087461", false, None, "4010001087461", false},
        {"4010001087461", true, None, "4010001087461", false},
        {"7000012050002", false, None, "7000012050002", false},
        {"9120001135502", true, None, "9120001135502", false},
        // The invoice registration form ("T" and the digits) and separators, lenient only.
        {"T4010001087461", true, None, "4010001087461", true},
        {"t9120001135502", true, None, "9120001135502", true},
        {"T4010001087461", false, NotThirteenDigits, "T4010001087461", false},
        {"4-010001-087461", true, None, "4010001087461", true},
        {"4010 0010 87461", true, None, "4010001087461", true},
        {"T9234-5678-9012-3", true, None, "9234567890123", true},
        // The same in full width, as cleaning leaves them (the digits are half width by then).
        {"\x82\x73"
         "4010001087461",
         true, None, "4010001087461", true},  // Ｔ
        {"\x82\x94"
         "4010001087461",
         true, None, "4010001087461", true},  // ｔ
        {"4010\x81\x40"
         "0010\x81\x7C"
         "87461",
         true, None, "4010001087461", true},  // 　 －
        {"4010\x81\x5B"
         "001087461",
         true, None, "4010001087461", true},  // ー
        {"\x82\x73"
         "4010001087461",
         false, NotThirteenDigits,
         "\x82\x73"
         "4010001087461",
         false},
        {"9234-567890123", false, NotThirteenDigits, "9234-567890123", false},
        {"9234 567890123", false, NotThirteenDigits, "9234 567890123", false},
        // Separators only count strictly between two digits.
        {"-4010001087461", true, NotThirteenDigits, "-4010001087461", false},
        {"4010001087461-", true, NotThirteenDigits, "4010001087461-", false},
        {"4010001087461 ", true, NotThirteenDigits, "4010001087461 ", false},
        {"T-4010001087461", true, NotThirteenDigits, "T-4010001087461", false},
        {"T 4010001087461", true, NotThirteenDigits, "T 4010001087461", false},
        {"4010--001087461", true, NotThirteenDigits, "4010--001087461", false},
        {"4010-_001087461", true, NotThirteenDigits, "4010-_001087461", false},
        {"TT4010001087461", true, NotThirteenDigits, "TT4010001087461", false},
        {"4010001087461T", true, NotThirteenDigits, "4010001087461T", false},
        // What a spreadsheet leaves of a 13-digit number, in either mode.
        {"7.01E+12", false, ExponentForm, "7.01E+12", false},
        {"7.01E+12", true, ExponentForm, "7.01E+12", false},
        {"7E+12", false, ExponentForm, "7E+12", false},
        {"7.01e12", true, ExponentForm, "7.01e12", false},
        {"7.000012050002E+12", false, ExponentForm, "7.000012050002E+12", false},
        {"7.01E+", false, NotThirteenDigits, "7.01E+", false},
        {"7.01E-12", false, NotThirteenDigits, "7.01E-12", false},
        {"E+12", false, NotThirteenDigits, "E+12", false},
        {"7.01E+12x", false, NotThirteenDigits, "7.01E+12x", false},
        // Wrong lengths and other characters.
        {"", false, NotThirteenDigits, "", false},
        {"", true, NotThirteenDigits, "", false},
        {"T", true, NotThirteenDigits, "T", false},
        {"401000108746", false, NotThirteenDigits, "401000108746", false},
        {"40100010874610", true, NotThirteenDigits, "40100010874610", false},
        {"T401000108746", true, NotThirteenDigits, "T401000108746", false},
        {"4010-0010-8746", true, NotThirteenDigits, "4010-0010-8746", false},
        {"401000108746a", true, NotThirteenDigits, "401000108746a", false},
        // Thirteen digits that fail the check keep the cell as it was written.
        {"1234567890123", false, CheckDigit, "1234567890123", false},
        {"1111111111111", true, CheckDigit, "1111111111111", false},
        {"T1234567890123", true, CheckDigit, "T1234567890123", false},
        {"1234-5678-90123", true, CheckDigit, "1234-5678-90123", false},
    };
    for (const auto& c : cases) {
        // Each row fixes its own mode, so the same cell can appear once strict and once lenient.
        const NumberReading reading = ReadCorporateNumber(c.cell, c.lenient);
        // The label quotes the cell and names the mode, so a failure shows which of a pair of rows
        // broke.
        const std::string label =
            std::string("\"") + c.cell + (c.lenient ? "\" lenient" : "\" strict");
        EXPECT_EQ(reading.problem, c.problem) << label;
        EXPECT_EQ(reading.number, c.number) << label;
        EXPECT_EQ(reading.rewritten, c.rewritten) << label;
    }
}

}  // namespace
}  // namespace velmora
