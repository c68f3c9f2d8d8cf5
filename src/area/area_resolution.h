#pragma once

#include <string>
#include <string_view>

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
    Result<void> SplitAddress(std::string_view address);
    /** `LookupCode` = the two-digit code of `RowArea`, or empty. */
    Result<void> LookupAreaCode();
    /** `LookupCode` = the code of `RowCity` within `RowArea`, or empty. */
    Result<void> LookupCityCode();

    const std::string& RowArea() const { return rowArea_; }
    const std::string& RowCity() const { return rowCity_; }
    const std::string& LookupCode() const { return lookupCode_; }

  private:
    /** Keeps the answer's value in `target` unless the database failed. */
    static Result<void> Take(ReferenceDatabase::Answer answer, std::string& target);

    ReferenceDatabase& database_;
    std::string rowArea_;
    std::string rowCity_;
    std::string lookupCode_;
};

/** The municipality by the suffix rule alone: the text up to the first 区, else 市, 町 or 村. */
std::string CityBySuffix(std::string_view addressAfterArea);

}  // namespace velmora
