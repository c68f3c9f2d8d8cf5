/*
 * Tests the invoice store apart from any import: InvoiceStateOn, which classifies an entry on a
 * reference date from its registration, revocation and expiry dates, and InvoiceData's lookup by
 * number and its answer when no data file exists. The state cases build entries directly; the
 * lookup test imports one corporation through InvoiceFixture.
 */
#include "register/invoice_store.h"

#include <gtest/gtest.h>

#include "invoice_fixture.h"

namespace velmora::reg {
namespace {

TEST(InvoiceStateTest, TheStateOnAReferenceDate) {
    struct Case {
        const char* registered;
        const char* revoked;
        const char* expired;
        const char* on;
        InvoiceState state;
    };
    using enum InvoiceState;
    // A state holds from its own date on; an empty registration date is never registered; with
    // both revocation and expiry past, the earlier one decides and a tie goes to revocation.
    const Case cases[] = {
        {"2023-10-01", "", "", "2023-10-01", Registered},
        {"2023-10-01", "", "", "2023-09-30", NotYetRegistered},
        {"", "", "", "2026-01-01", NotYetRegistered},
        {"2023-10-01", "2025-04-01", "", "2025-03-31", Registered},
        {"2023-10-01", "2025-04-01", "", "2025-04-01", Revoked},
        {"2023-10-01", "", "2025-04-01", "2025-04-01", Expired},
        {"2023-10-01", "", "2027-01-01", "2026-12-31", Registered},  // a future expiry
        {"2023-10-01", "2025-05-01", "2025-04-01", "2025-06-01", Expired},
        {"2023-10-01", "2025-04-01", "2025-05-01", "2025-06-01", Revoked},
        {"2023-10-01", "2025-04-01", "2025-04-01", "2025-06-01", Revoked},
        {"2027-01-01", "", "", "2026-12-31", NotYetRegistered},  // a future registration
    };
    for (const Case& c : cases) {
        InvoiceEntry entry;
        entry.registrationDate = c.registered;
        entry.disposalDate = c.revoked;
        entry.expireDate = c.expired;
        EXPECT_EQ(InvoiceStateOn(entry, c.on), c.state)
            << c.registered << " " << c.revoked << " " << c.expired << " on " << c.on;
    }
}

class InvoiceDataTest : public InvoiceFixture {};

TEST_F(InvoiceDataTest, FindsByTheThirteenDigitsOnly) {
    const InvoiceRow row = test::Registrant(InvoicePerson::Corporation, 5);
    ImportOrFail({Write("h_all_20261130.csv", {row})});
    auto opened = InvoiceData::Open(paths_.dataFile);
    ASSERT_TRUE(opened) << opened.error().detail;
    const std::string digits = row.registratedNumber.substr(1);
    ASSERT_TRUE(opened->FindByNumber(digits).value());
    EXPECT_EQ(opened->FindByNumber(digits).value()->number, digits);
    // The full row number, twelve of the digits, a letter with twelve digits and an unrelated
    // thirteen-digit number all find nothing, while each lookup itself succeeds.
    for (const std::string& other :
         {row.registratedNumber, digits.substr(1), std::string("x") + digits.substr(1),
          std::string("1234567890123")}) {
        EXPECT_FALSE(opened->FindByNumber(other).value()) << other;
    }
}

TEST_F(InvoiceDataTest, NoDataIsMissing) {
    // The fixture's folder starts empty, so there is no data to open.
    const auto opened = InvoiceData::Open(paths_.dataFile);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().code, FailureCode::InvoiceDataMissing);
}

}  // namespace
}  // namespace velmora::reg
