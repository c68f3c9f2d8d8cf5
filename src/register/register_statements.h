#pragma once

// The register's schema and statements, named once for the code that runs them and for the test
// that checks how SQLite plans them. Values are always bound, never spliced into a statement.
namespace velmora::reg::register_statements {

// Raised whenever the tables or their meaning change: a register of another layout is refused and
// must be imported again.
inline constexpr const char* kLayout = "3";

// position is the rowid and the listing order: a full file's order, a replacement keeps its row,
// a new corporation gets the next rowid after all others. The number is stored as an integer (13
// digits, never a leading zero): half the bytes of the text in the table and its index.
inline constexpr const char* kCreateTables =
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE corporations ("
    " position INTEGER PRIMARY KEY,"
    " number INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " name_key BLOB NOT NULL,"
    " tolerant_key BLOB NOT NULL,"
    " kind TEXT NOT NULL,"
    " prefecture_name TEXT NOT NULL,"
    " city_name TEXT NOT NULL,"
    " street_number TEXT NOT NULL,"
    " prefecture_code TEXT NOT NULL,"
    " city_code TEXT NOT NULL,"
    " post_code TEXT NOT NULL,"
    " close_date TEXT NOT NULL,"
    " successor_number TEXT NOT NULL,"
    " update_date TEXT NOT NULL,"
    " furigana TEXT NOT NULL,"
    " hidden INTEGER NOT NULL,"
    " close_cause TEXT NOT NULL,"
    " change_date TEXT NOT NULL,"
    " address_outside TEXT NOT NULL)";

// Built after a full file's rows: one sort each instead of an index update per row. The name index
// holds only what the site's name search shows; its rowid tail keeps each key's rows in listing
// order. The number index is not declared unique: the build runs without a journal, where a failed
// statement cannot be undone, so repeated numbers are looked for and merged instead.
inline constexpr const char* kCreateNumberIndex =
    "CREATE INDEX corporations_number ON corporations (number)";
inline constexpr const char* kCreateNameIndex =
    "CREATE INDEX corporations_name ON corporations (name_key, prefecture_code, city_code)"
    " WHERE hidden = 0";
// The same for the tolerant comparison: its key leaves the legal form out, so a list's name finds
// the corporation under any legal form and the comparison then tells them apart.
inline constexpr const char* kCreateTolerantIndex =
    "CREATE INDEX corporations_tolerant ON corporations (tolerant_key, prefecture_code, city_code)"
    " WHERE hidden = 0";

// Read from the number index alone.
inline constexpr const char* kHasRepeatedNumbers =
    "SELECT EXISTS (SELECT 1 FROM corporations GROUP BY number HAVING count(*) > 1)";

// Each row that repeats a number, with the position of the number's row before it: read from the
// number index alone, in its order, without a sort.
inline constexpr const char* kRepeatedNumbers =
    "SELECT number, previous, position FROM (SELECT number, position,"
    " lag(position) OVER (PARTITION BY number ORDER BY position) AS previous FROM corporations)"
    " WHERE previous IS NOT NULL";

// A corporation listed twice in the full files: its last record wins, in its first row.
inline constexpr const char* kMergeRepeatedNumbers =
    "CREATE TEMP TABLE repeated AS SELECT number, min(position) AS first, max(position) AS last"
    " FROM corporations GROUP BY number HAVING count(*) > 1;"
    "DELETE FROM corporations WHERE position IN (SELECT c.position FROM corporations AS c"
    " JOIN repeated AS r ON c.number = r.number WHERE c.position <> r.last);"
    "UPDATE corporations SET position ="
    " (SELECT first FROM repeated WHERE last = corporations.position)"
    " WHERE position IN (SELECT last FROM repeated);"
    "DROP TABLE repeated";

// ?1 position (NULL: after all others), ?2 number, ?3 name, ?4 name_key, then the record's fields,
// ?16 tolerant_key, ?17 successor_number, ?18 close_cause, ?19 change_date, ?20 address_outside.
inline constexpr const char* kInsert =
    "INSERT INTO corporations (position, number, name, name_key, kind, prefecture_name, city_name,"
    " street_number, prefecture_code, city_code, post_code, close_date, update_date, furigana,"
    " hidden, tolerant_key, successor_number, close_cause, change_date, address_outside)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18,"
    " ?19, ?20)";

// The same parameters as kInsert; ?1 is unused, the row keeps its position. A record never
// replaces a newer one of the same corporation.
inline constexpr const char* kReplace =
    "UPDATE corporations SET name = ?3, name_key = ?4, kind = ?5, prefecture_name = ?6,"
    " city_name = ?7, street_number = ?8, prefecture_code = ?9, city_code = ?10, post_code = ?11,"
    " close_date = ?12, update_date = ?13, furigana = ?14, hidden = ?15, tolerant_key = ?16,"
    " successor_number = ?17, close_cause = ?18, change_date = ?19, address_outside = ?20"
    " WHERE number = ?2 AND update_date <= ?13";

// ?1 number, ?2 the removal's update date: nor does a removal take away a newer record.
inline constexpr const char* kRemove =
    "DELETE FROM corporations WHERE number = ?1 AND update_date <= ?2";

// ?1 number: whether the register holds the corporation at all.
inline constexpr const char* kHasNumber = "SELECT 1 FROM corporations WHERE number = ?1 LIMIT 1";

// Whether free pages make up over a quarter of the file: then it is worth writing it anew.
inline constexpr const char* kMostlyFree =
    "SELECT (SELECT freelist_count FROM pragma_freelist_count) * 4 >"
    " (SELECT page_count FROM pragma_page_count)";
// ?1 the file to write the compacted register to: a new or empty one.
inline constexpr const char* kCompactInto = "VACUUM INTO ?1";

// Every page's structure and every record's format, not whether the indexes match the rows; at
// most a few findings.
inline constexpr const char* kQuickCheck = "PRAGMA quick_check(5)";

// ?1 key, ?2 value.
inline constexpr const char* kWriteMeta =
    "INSERT OR REPLACE INTO meta (key, value) VALUES (?1, ?2)";
inline constexpr const char* kReadMeta = "SELECT value FROM meta WHERE key = ?1";

#define VELMORA_REGISTER_ENTRY_COLUMNS                                                            \
    "SELECT number, name, prefecture_name, city_name, street_number, prefecture_code, city_code," \
    " post_code, kind, close_date, update_date, furigana, hidden, position, successor_number,"    \
    " close_cause, change_date, address_outside FROM corporations "

// ?1 the number as an integer.
inline constexpr const char* kByNumber = VELMORA_REGISTER_ENTRY_COLUMNS "WHERE number = ?1";

// ?1 name key; ?2 prefecture code; ?3 city code. With the city a range of the name index already
// in listing order; without it the few rows of one name in one prefecture (or the country) are
// sorted.
inline constexpr const char* kByNameInCity = VELMORA_REGISTER_ENTRY_COLUMNS
    "WHERE name_key = ?1 AND prefecture_code = ?2 AND city_code = ?3 AND hidden = 0"
    " ORDER BY position";
inline constexpr const char* kByNameInPrefecture = VELMORA_REGISTER_ENTRY_COLUMNS
    "WHERE name_key = ?1 AND prefecture_code = ?2 AND hidden = 0 ORDER BY position";
inline constexpr const char* kByName =
    VELMORA_REGISTER_ENTRY_COLUMNS "WHERE name_key = ?1 AND hidden = 0 ORDER BY position";

// The same three by the tolerant key.
inline constexpr const char* kByTolerantKeyInCity = VELMORA_REGISTER_ENTRY_COLUMNS
    "WHERE tolerant_key = ?1 AND prefecture_code = ?2 AND city_code = ?3 AND hidden = 0"
    " ORDER BY position";
inline constexpr const char* kByTolerantKeyInPrefecture = VELMORA_REGISTER_ENTRY_COLUMNS
    "WHERE tolerant_key = ?1 AND prefecture_code = ?2 AND hidden = 0 ORDER BY position";
inline constexpr const char* kByTolerantKey =
    VELMORA_REGISTER_ENTRY_COLUMNS "WHERE tolerant_key = ?1 AND hidden = 0 ORDER BY position";

#undef VELMORA_REGISTER_ENTRY_COLUMNS

}  // namespace velmora::reg::register_statements
