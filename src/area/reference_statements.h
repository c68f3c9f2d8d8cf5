#pragma once

// The statements that read the reference tables into ReferenceDatabase, named once for the code
// that runs them and for the test that checks how SQLite plans them. Each runs once per program.
namespace velmora::reference_statements {

// Every prefecture.
inline constexpr const char* kAreas = "SELECT AreaKey, AreaName FROM T01_AREA";

// Every municipality that has its prefecture, as the lookups' joins saw them. The row id orders
// names that are equal but for ASCII case, as the prefix search's NOCASE index did.
inline constexpr const char* kCities =
    "SELECT T02_CITY.rowid, T02_CITY.CityName, T02_CITY.CityCode, T01_AREA.AreaKey"
    " FROM T02_CITY INNER JOIN T01_AREA ON T02_CITY.AreaKey = T01_AREA.AreaKey";

}  // namespace velmora::reference_statements
