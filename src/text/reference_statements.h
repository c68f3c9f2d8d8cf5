#pragma once

// The statements behind ReferenceDatabase's lookups, named once for the code that runs them and
// for the test that checks how SQLite plans them. Every parameter is UTF-8 text, always bound.
namespace velmora::reference_statements {

// ?1: the prefix with % _ \ escaped, then "%". LIKE ignores the case of ASCII letters, so the
// NOCASE index on CityName is the one that serves it.
inline constexpr const char* kAreaNameOfCityPrefix =
    "SELECT T01_AREA.AreaName FROM T01_AREA INNER JOIN T02_CITY"
    " ON T01_AREA.AreaKey = T02_CITY.AreaKey WHERE T02_CITY.CityName LIKE ?1 ESCAPE '\\'";

// ?1: the prefecture.
inline constexpr const char* kAreaCode = "SELECT AreaKey FROM T01_AREA WHERE AreaName = ?1";

// ?1: the prefecture; ?2: the municipality.
inline constexpr const char* kCityCode =
    "SELECT T02_CITY.CityCode FROM T02_CITY INNER JOIN T01_AREA"
    " ON T02_CITY.AreaKey = T01_AREA.AreaKey"
    " WHERE T01_AREA.AreaName = ?1 AND T02_CITY.CityName = ?2";

// ?1: the prefecture, or empty for any; ?2: the municipality. With the prefecture optional the
// search starts from the name, on the (CityName, AreaKey) index.
inline constexpr const char* kKnownCity =
    "SELECT T02_CITY.CityName FROM T02_CITY INNER JOIN T01_AREA"
    " ON T02_CITY.AreaKey = T01_AREA.AreaKey"
    " WHERE (?1 = '' OR T01_AREA.AreaName = ?1) AND T02_CITY.CityName = ?2";

// ?1: the prefecture, or empty for any; ?2: the text. A name the text begins with sorts between
// the text's first character and the text itself, so that range of the (CityName, AreaKey) index
// holds every candidate: the names sharing the text's first character, a few dozen at most. The
// candidates are prefixes of one text, so the greatest is the longest and the backward walk stops
// at it. The substr test alone decides what matches; the range only narrows the walk.
inline constexpr const char* kLongestCityAtStart =
    "SELECT T02_CITY.CityName FROM T02_CITY INNER JOIN T01_AREA"
    " ON T02_CITY.AreaKey = T01_AREA.AreaKey"
    " WHERE (?1 = '' OR T01_AREA.AreaName = ?1)"
    " AND T02_CITY.CityName BETWEEN substr(?2, 1, 1) AND ?2"
    " AND substr(?2, 1, length(T02_CITY.CityName)) = T02_CITY.CityName"
    " ORDER BY T02_CITY.CityName DESC LIMIT 1";

}  // namespace velmora::reference_statements
