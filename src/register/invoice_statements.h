#pragma once

// The invoice data's schema and statements. Values are always bound, never spliced into a
// statement.
namespace velmora::reg::invoice_statements {

// Raised whenever the tables or their meaning change; unlike the register's, so that neither store
// is taken for the other.
inline constexpr const char* kLayout = "invoices-1";

// The registration number's 13 digits are the rowid: a lookup is one search of the table itself,
// and a number is held once. Only the current record of each number is kept.
inline constexpr const char* kCreateTables =
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE invoices ("
    " number INTEGER PRIMARY KEY,"
    " kind INTEGER NOT NULL,"
    " registration_date TEXT NOT NULL,"
    " update_date TEXT NOT NULL,"
    " disposal_date TEXT NOT NULL,"
    " expire_date TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " address TEXT NOT NULL,"
    " trade_name TEXT NOT NULL)";

// ?1 number, ?2 kind, ?3 registration date, ?4 update date, ?5 disposal date, ?6 expire date,
// ?7 name, ?8 address, ?9 trade name. A record never replaces a newer one of the same number.
inline constexpr const char* kUpsert =
    "INSERT INTO invoices (number, kind, registration_date, update_date, disposal_date,"
    " expire_date, name, address, trade_name) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"
    " ON CONFLICT (number) DO UPDATE SET kind = excluded.kind,"
    " registration_date = excluded.registration_date, update_date = excluded.update_date,"
    " disposal_date = excluded.disposal_date, expire_date = excluded.expire_date,"
    " name = excluded.name, address = excluded.address, trade_name = excluded.trade_name"
    " WHERE excluded.update_date >= invoices.update_date";

// ?1 number, ?2 the removal's update date: nor does a removal take away a newer record.
inline constexpr const char* kRemove =
    "DELETE FROM invoices WHERE number = ?1 AND update_date <= ?2";

// ?1 kind: full files of a kind replace all of it.
inline constexpr const char* kRemoveKind = "DELETE FROM invoices WHERE kind = ?1";

// ?1 number.
inline constexpr const char* kHasNumber = "SELECT 1 FROM invoices WHERE number = ?1";

inline constexpr const char* kCountByKind = "SELECT kind, count(*) FROM invoices GROUP BY kind";

// ?1 the number as an integer.
inline constexpr const char* kByNumber =
    "SELECT number, kind, registration_date, update_date, disposal_date, expire_date, name,"
    " address, trade_name FROM invoices WHERE number = ?1";

}  // namespace velmora::reg::invoice_statements
