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

    /**
     * Fills `RowArea` and `RowCity` from the address. Under 8 bytes only a prefecture alone
     * (大阪府) or a municipality's name at the start (町田市) is read. `RowCity` is the
     * municipality as the address writes it, which may be a short form of the data's name
     * (当別町 for 石狩郡当別町, see ReferenceDatabase).
     */
    Result<void> SplitAddress(Cp932View address);
    /** `LookupCode` = the two-digit code of `RowArea`, or empty. */
    Result<void> LookupAreaCode();
    /** `LookupCode` = the code of `RowCity` within `RowArea`, or empty; `CityInData` = the
     * reference data's name of that municipality, or empty. */
    Result<void> LookupCityCode();

    const Cp932String& RowArea() const { return rowArea_; }
    const Cp932String& RowCity() const { return rowCity_; }
    const Cp932String& LookupCode() const { return lookupCode_; }
    const Cp932String& CityInData() const { return cityInData_; }

  private:
    /** Keeps the answer's value in `target` unless the database failed. */
    static Result<void> Take(ReferenceDatabase::Answer answer, Cp932String& target);
    /** The longest municipality name of `area` (any, when empty) at the start of `text`: a name
     * of the data, else a short form. */
    Result<void> LongestNameAtStart(Cp932View area, Cp932View text, Cp932String& name);

    ReferenceDatabase& database_;
    Cp932String rowArea_;
    Cp932String rowCity_;
    Cp932String lookupCode_;
    Cp932String cityInData_;
};

/**
 * An address as the split reads its prefecture and municipality: half width, without spaces, and
 * without the postal code that follows a 〒.
 */
Cp932String AddressAsSplit(Cp932View address);

/** The municipality by the suffix rule alone: the text up to the first 区, else 市, 町 or 村. */
Cp932String CityBySuffix(Cp932View addressAfterArea);

}  // namespace velmora
