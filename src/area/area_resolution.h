#pragma once

#include "text/cp932_text.h"

#include "area/reference_database.h"

namespace velmora {

/**
 * Turns a row's address into its prefecture and municipality and those into the site's codes.
 * Each step gives a failure only when the database failed.
 */
class AreaResolution {
  public:
    explicit AreaResolution(ReferenceDatabase& database) : database_(database) {}

    /** Fills `RowArea` and `RowCity` from the address (both empty when it is under 8 bytes). */
    Result<void> SplitAddress(Cp932View address);
    /** `LookupCode` = the two-digit code of `RowArea`, or empty. */
    Result<void> LookupAreaCode();
    /** `LookupCode` = the code of `RowCity` within `RowArea`, or empty. */
    Result<void> LookupCityCode();

    const Cp932String& RowArea() const { return rowArea_; }
    const Cp932String& RowCity() const { return rowCity_; }
    const Cp932String& LookupCode() const { return lookupCode_; }

  private:
    /** Keeps the answer's value in `target` unless the database failed. */
    static Result<void> Take(ReferenceDatabase::Answer answer, Cp932String& target);

    ReferenceDatabase& database_;
    Cp932String rowArea_;
    Cp932String rowCity_;
    Cp932String lookupCode_;
};

/** The municipality by the suffix rule alone: the text up to the first 区, else 市, 町 or 村. */
Cp932String CityBySuffix(Cp932View addressAfterArea);

}  // namespace velmora
