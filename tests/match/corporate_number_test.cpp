/*
 * Gives IsValidCorporateNumber strings that are thirteen ASCII digits and strings that are not.
 * Only a number whose first digit agrees with the other twelve passes; a changed or swapped digit,
 * a wrong length, a letter, a full-width digit or a space fails.
 */
#include "match/corporate_number.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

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
    for (const auto& c : cases) EXPECT_EQ(IsValidCorporateNumber(c.number), c.valid) << c.number;
}

}  // namespace
}  // namespace velmora
