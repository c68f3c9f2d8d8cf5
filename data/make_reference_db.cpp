// Builds the reference database from the committed CSV sources:
//   velmora-make-reference-db --area t01_area.csv --city t02_city.csv --output vlm_data.db
// The database is written beside the output under a temporary name and renamed into place only
// when complete, so a failed build never leaves a half-filled file where the program looks.

#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every statement here runs inside the build's one transaction. The CHECK constraints and unique
// indexes make SQLite refuse an empty name, a repeated area name, or a repeated city name or code
// within one area. The REFERENCES clause is enforced only because foreign keys are switched on
// before BEGIN, so cities must be inserted after their areas.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE T01_AREA (
    AreaKey INTEGER PRIMARY KEY,
    AreaName TEXT NOT NULL CHECK (AreaName <> '')
);
CREATE TABLE T02_CITY (
    AreaKey INTEGER NOT NULL REFERENCES T01_AREA (AreaKey),
    CityName TEXT NOT NULL CHECK (CityName <> ''),
    CityCode TEXT NOT NULL CHECK (CityCode GLOB '[0-9][0-9][0-9]')
);
CREATE UNIQUE INDEX T01_AREA_AreaName ON T01_AREA (AreaName);
CREATE UNIQUE INDEX T02_CITY_AreaKey_CityName ON T02_CITY (AreaKey, CityName);
CREATE UNIQUE INDEX T02_CITY_AreaKey_CityCode ON T02_CITY (AreaKey, CityCode);
-- LIKE compares ASCII letters without case, so only a NOCASE index can serve the prefix search.
CREATE INDEX T02_CITY_CityName ON T02_CITY (CityName COLLATE NOCASE);
-- The lookups that may leave the prefecture open compare names bytewise: they start from the
-- name, and AreaKey is here so the join needs no table row.
CREATE INDEX T02_CITY_CityName_AreaKey ON T02_CITY (CityName, AreaKey);
)sql";

// Every failure the build reports; main catches it as std::exception, prints what() and returns 1.
class BuildError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// unique_ptr calls this only for a non-null handle, so a failed open that left no handle needs no
// close.
struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

struct CsvLine {
    int number = 0;
    std::vector<std::string_view> fields;
};

// The sources are written by our generator: UTF-8, one header line, fields never quoted.
// Anything else is refused rather than guessed at.
class CsvFile {
  public:
    // Reads the whole file before checking anything, so every error can name its line. The header
    // must match the expected names field by field, and each line must have as many fields as the
    // header. For example, with header {AreaKey, AreaName}, the line "13,x,y" fails with "expected
    // 2 fields". The header is dropped last, so Rows holds data lines only.
    CsvFile(const fs::path& path, std::vector<std::string_view> header) : path_(path) {
        std::ifstream stream(path, std::ios::binary);
        if (!stream) throw BuildError(path.string() + ": cannot open");
        text_.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        // Reaching the end sets eof and fail, which are expected here; only bad marks a read
        // error.
        if (stream.bad()) throw BuildError(path.string() + ": cannot read");
        if (std::string_view(text_).starts_with("\xEF\xBB\xBF")) text_.erase(0, 3);
        Split();
        if (lines_.empty() || lines_.front().fields != header) {
            throw Error(1, "header is not the expected one");
        }
        for (const CsvLine& line : lines_) {
            if (line.fields.size() != header.size()) {
                throw Error(line.number, "expected " + std::to_string(header.size()) + " fields");
            }
        }
        lines_.erase(lines_.begin());
    }

    // Rows point into the file's text, so the object stays where it was made.
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    // Stays valid while this object lives, since the fields view its text.
    const std::vector<CsvLine>& Rows() const { return lines_; }

    // Returns rather than throws, so callers write "throw file.Error(...)" and the compiler sees
    // that the branch ends.
    BuildError Error(int lineNumber, const std::string& message) const {
        return BuildError(path_.string() + " line " + std::to_string(lineNumber) + ": " + message);
    }

  private:
    // One trailing blank line is allowed: "a\n\n" yields line "a" and then an empty line with
    // nothing after it, which ends the loop. "a\n\n\n" leaves "\n" after the empty line and is
    // refused.
    void Split() {
        std::string_view rest = text_;
        int number = 0;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            // A last line without a newline takes the rest of the text.
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            ++number;
            if (line.ends_with('\r')) line.remove_suffix(1);  // a checkout with CRLF endings
            if (line.empty()) {
                if (rest.empty()) break;
                throw Error(number, "empty line");
            }
            if (line.find('"') != std::string_view::npos) throw Error(number, "quoted field");
            CsvLine parsed{number, {}};
            // Empty fields are kept, so "13,,x" gives "13", "" and "x", and the schema's CHECK
            // refuses the empty name. For the last field, comma is npos and substr clamps the
            // count to the line's end.
            for (std::size_t start = 0;;) {
                const std::size_t comma = line.find(',', start);
                parsed.fields.push_back(line.substr(start, comma - start));
                if (comma == std::string_view::npos) break;
                start = comma + 1;
            }
            lines_.push_back(std::move(parsed));
        }
    }

    fs::path path_;
    std::string text_;
    std::vector<CsvLine> lines_;
};

// The whole field must be the number. A sign, a space, a trailing letter, an empty field or a
// value beyond int all give nullopt, as does 0. Leading zeros pass: "013" gives 13.
std::optional<int> ParseKey(std::string_view field) {
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || value < 1)
        return std::nullopt;
    return value;
}

// Mirrors the schema's GLOB, so a bad code is reported with its line before SQLite would refuse
// it.
bool IsThreeDigits(std::string_view field) {
    return field.size() == 3 && field.find_first_not_of("0123456789") == std::string_view::npos;
}

void Execute(sqlite3* db, std::string_view sql) {
    char* message = nullptr;
    // sqlite3_exec runs every statement in the text, which lets kSchema's several statements go in
    // one call. The copy supplies the terminating NUL.
    if (sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw BuildError("database: " + text);
    }
}

// Passing the length means the view need not end in NUL; only the first statement in sql is
// prepared.
Statement Prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) !=
        SQLITE_OK) {
        throw BuildError(std::string("database: ") + sqlite3_errmsg(db));
    }
    return Statement(statement);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the binding does not depend on the view
// outliving the step.
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

// A constraint violation such as a duplicate, an empty name or an unknown AreaKey makes the step
// fail. It is reported against the CSV line. Reset and clear return the shared statement to a
// clean state for the next row.
void InsertRow(sqlite3* db, sqlite3_stmt* statement, const CsvFile& file, const CsvLine& line) {
    if (sqlite3_step(statement) != SQLITE_DONE) {
        const std::string message = sqlite3_errmsg(db);
        throw file.Error(line.number, message);
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

void InsertAreas(sqlite3* db, const CsvFile& file) {
    const Statement insert = Prepare(db, "INSERT INTO T01_AREA (AreaKey, AreaName) VALUES (?, ?)");
    for (const CsvLine& line : file.Rows()) {
        const std::optional<int> areaKey = ParseKey(line.fields[0]);
        if (!areaKey) throw file.Error(line.number, "AreaKey is not a positive integer");
        sqlite3_bind_int(insert.get(), 1, *areaKey);
        BindText(insert.get(), 2, line.fields[1]);
        InsertRow(db, insert.get(), file, line);
    }
}

// Each AreaKey must already be in T01_AREA, so this must run after InsertAreas.
void InsertCities(sqlite3* db, const CsvFile& file) {
    const Statement insert =
        Prepare(db, "INSERT INTO T02_CITY (AreaKey, CityName, CityCode) VALUES (?, ?, ?)");
    for (const CsvLine& line : file.Rows()) {
        const std::optional<int> areaKey = ParseKey(line.fields[0]);
        if (!areaKey) throw file.Error(line.number, "AreaKey is not a positive integer");
        if (!IsThreeDigits(line.fields[2])) {
            throw file.Error(line.number, "CityCode is not three digits");
        }
        sqlite3_bind_int(insert.get(), 1, *areaKey);
        BindText(insert.get(), 2, line.fields[1]);
        BindText(insert.get(), 3, line.fields[2]);
        InsertRow(db, insert.get(), file, line);
    }
}

void WriteDatabase(const fs::path& path, const CsvFile& areas, const CsvFile& cities) {
    sqlite3* raw = nullptr;
    // SQLite takes UTF-8 names on every system.
    const std::u8string name = path.u8string();
    // The handle is wrapped before the result is checked, so a handle SQLite returned alongside an
    // error is still closed when the throw unwinds.
    const int opened = sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database db(raw);
    if (opened != SQLITE_OK) {
        throw BuildError(path.string() + ": " + (raw ? sqlite3_errmsg(raw) : "cannot open"));
    }
    Execute(db.get(), "PRAGMA foreign_keys = ON");
    Execute(db.get(), "BEGIN");
    Execute(db.get(), kSchema);
    // A throw from here on closes the connection without COMMIT, so none of the rows persist; main
    // then deletes the file.
    InsertAreas(db.get(), areas);
    InsertCities(db.get(), cities);
    Execute(db.get(), "COMMIT");
    // release comes first so the deleter does not close the handle a second time.
    if (sqlite3_close(db.release()) != SQLITE_OK)
        throw BuildError(path.string() + ": close failed");
}

struct Options {
    fs::path area;
    fs::path city;
    fs::path output;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    // Arguments come in name and value pairs, and a repeated name keeps its last value. The loop
    // stops before a trailing name that has no value; that case is refused below because argc is
    // even.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--area") {
            options.area = argv[i + 1];
        } else if (name == "--city") {
            options.city = argv[i + 1];
        } else if (name == "--output") {
            options.output = argv[i + 1];
        } else {
            return std::nullopt;
        }
    }
    // For example, "--area a --city c --output o" gives argc 7. Dropping any value makes argc
    // even, and leaving out any option leaves its path empty.
    if (argc % 2 == 0 || options.area.empty() || options.city.empty() || options.output.empty()) {
        return std::nullopt;
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: velmora-make-reference-db --area AREA.csv --city CITY.csv "
                     "--output FILE.db\n");
        return 2;
    }
    fs::path temporary = options->output;
    temporary += ".tmp";
    try {
        // Both sources are parsed and checked before any file is touched, so a bad CSV leaves an
        // existing output as it was.
        const CsvFile areas(options->area, {"AreaKey", "AreaName"});
        const CsvFile cities(options->city, {"AreaKey", "CityName", "CityCode"});
        // Clears a leftover from an earlier failed build, so SQLite creates a fresh file rather
        // than opening old tables that CREATE TABLE would reject.
        fs::remove(temporary);
        WriteDatabase(temporary, areas, cities);
        fs::rename(temporary, options->output);
    } catch (const std::exception& error) {
        std::error_code ignored;
        // The error_code overloads keep the cleanup from throwing; the journal is SQLite's
        // rollback file beside the database.
        fs::remove(temporary, ignored);
        fs::remove(fs::path(temporary) += "-journal", ignored);
        std::fprintf(stderr, "velmora-make-reference-db: %s\n", error.what());
        return 1;
    }
    return 0;
}
