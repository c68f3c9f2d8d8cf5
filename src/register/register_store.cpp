/*
 * Opens a register file read only and answers lookups from it: by corporate number, and by name
 * key or tolerant key within a city, a prefecture or the whole country. Open checks that the file
 * exists, opens it without creating it, checks the layout kept in the meta table, reads the status
 * values and prepares every lookup statement once, all held in the Register's State. Each lookup
 * binds its values, steps, turns rows into RegisterEntry values and resets its statement, so the
 * same statements serve call after call on one thread. Failures carry the file's path and SQLite's
 * error code and text.
 */
#include "register/register_store.h"

#include <charconv>
#include <cstdio>

#include "common/sqlite_handle.h"
#include "platform/system_files.h"
#include "register/database_file.h"
#include "register/register_statements.h"

namespace velmora::reg {

namespace statements = register_statements;

namespace {

// For a file that opens but lacks what a register holds: the detail is the path, a newline, then
// the reason.
Failure Unreadable(const std::filesystem::path& path, const std::string& why) {
    return {FailureCode::RegisterUnreadable, PathText(path) + "\n" + why};
}

Failure ReadFailure(const std::filesystem::path& path, const Connection& connection) {
    return RegisterReadFailure(path, connection.ErrorCode(), connection.ErrorText());
}

// Exactly 13 ASCII digits, as an integer; anything else is no corporate number.
std::optional<std::int64_t> NumberValue(std::string_view number) {
    // 13 digits stay under 10^13, far inside int64, so the sum cannot overflow; "1234567890123"
    // gives 1234567890123, while 12 digits or any non-digit gives no value.
    if (number.size() != 13) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : number) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Pads with zeros to 13 digits, so 42 comes back as "0000000000042"; 24 chars hold any long long
// with its sign.
std::string NumberText(std::int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%013lld", static_cast<long long>(value));
    return text;
}

// Column indexes follow the SELECT list of VELMORA_REGISTER_ENTRY_COLUMNS; a change to one needs
// the same change to the other.
RegisterEntry EntryOf(const Statement& row) {
    RegisterEntry entry;
    entry.number = NumberText(row.Int(0));
    entry.name = row.Text(1);
    entry.prefectureName = row.Text(2);
    entry.cityName = row.Text(3);
    entry.streetNumber = row.Text(4);
    entry.prefectureCode = row.Text(5);
    entry.cityCode = row.Text(6);
    entry.postCode = row.Text(7);
    entry.kind = row.Text(8);
    entry.closeDate = row.Text(9);
    entry.updateDate = row.Text(10);
    entry.furigana = row.Text(11);
    entry.hidden = row.Int(12) != 0;
    entry.position = row.Int(13);
    entry.successorNumber = row.Text(14);
    entry.closeCause = row.Text(15);
    entry.changeDate = row.Text(16);
    entry.addressOutside = row.Text(17);
    return entry;
}

// "a\nb\n" gives {"a", "b"} with no empty last line, "a\n\nb" keeps the empty middle line, and
// empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

// Members are destroyed in reverse order, so the prepared statements go before the connection they
// were prepared on.
struct Register::State {
    std::filesystem::path path;
    Connection connection;
    RegisterStatus status;
    Statement byNumber;
    Statement byNameInCity;
    Statement byNameInPrefecture;
    Statement byName;
    Statement byTolerantKeyInCity;
    Statement byTolerantKeyInPrefecture;
    Statement byTolerantKey;
};

namespace {

// The statement of a name search by area: the city's, the prefecture's or the country's.
Statement& ByArea(std::string_view prefectureCode, std::string_view cityCode, Statement& inCity,
                  Statement& inPrefecture, Statement& anywhere) {
    // Without a prefecture the country-wide statement is used even when a city code is given;
    // Visit likewise binds the city only along with a prefecture.
    if (prefectureCode.empty()) return anywhere;
    return cityCode.empty() ? inPrefecture : inCity;
}

}  // namespace

Register::Register(std::unique_ptr<State> state) : state_(std::move(state)) {}
Register::Register(Register&&) noexcept = default;
Register& Register::operator=(Register&&) noexcept = default;
Register::~Register() = default;

Result<Register> Register::Open(const std::filesystem::path& path) {
    std::error_code error;
    // An error while checking counts as a missing file.
    if (!std::filesystem::exists(path, error)) {
        return Failure{FailureCode::RegisterMissing, PathText(path)};
    }
    auto state = std::make_unique<State>();
    state->path = path;
    Connection& connection = state->connection;
    // Read only, and never created: SQLite would take a missing file for an empty database. One
    // thread at a time, so without SQLite's mutexes. An import never writes this file, it puts a
    // new one in its place: the shared lock can be kept, which spares every lookup the locking and
    // the look for a journal.
    if (connection.Open(PathText(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) != SQLITE_OK ||
        connection.Execute("PRAGMA locking_mode = EXCLUSIVE") != SQLITE_OK) {
        return ReadFailure(path, connection);
    }
    // One prepared statement reads every meta key in turn through ReadMetaValue.
    Statement meta(connection.get(), statements::kReadMeta);
    if (!meta) return ReadFailure(path, connection);
    std::string layout;
    const auto read = [&](const char* key, std::string& value) {
        return ReadMetaValue(meta, key, value);
    };
    if (!read("layout", layout)) return ReadFailure(path, connection);
    // A file whose layout value reads back empty is not taken for a register.
    if (layout.empty()) return Unreadable(path, "no layout");
    if (layout != statements::kLayout) {
        return Failure{FailureCode::RegisterOtherLayout, PathText(path)};
    }
    RegisterStatus& status = state->status;
    status.layout = layout;
    std::string rows;
    std::string files;
    if (!read("data_date", status.dataDate) || !read("rows", rows) || !read("files", files) ||
        !read("imported_at", status.importedAt)) {
        return ReadFailure(path, connection);
    }
    // The result of from_chars is not checked: rows text that is not a number leaves status.rows
    // as it was.
    std::from_chars(rows.data(), rows.data() + rows.size(), status.rows);
    status.files = SplitLines(files);

    state->byNumber = Statement(connection.get(), statements::kByNumber);
    state->byNameInCity = Statement(connection.get(), statements::kByNameInCity);
    state->byNameInPrefecture = Statement(connection.get(), statements::kByNameInPrefecture);
    state->byName = Statement(connection.get(), statements::kByName);
    state->byTolerantKeyInCity = Statement(connection.get(), statements::kByTolerantKeyInCity);
    state->byTolerantKeyInPrefecture =
        Statement(connection.get(), statements::kByTolerantKeyInPrefecture);
    state->byTolerantKey = Statement(connection.get(), statements::kByTolerantKey);
    // A single statement that fails to prepare fails the whole open, so a Register that exists can
    // run every lookup.
    if (!state->byNumber || !state->byNameInCity || !state->byNameInPrefecture || !state->byName ||
        !state->byTolerantKeyInCity || !state->byTolerantKeyInPrefecture || !state->byTolerantKey) {
        return ReadFailure(path, connection);
    }
    return Register(std::move(state));
}

const RegisterStatus& Register::Status() const { return state_->status; }

Result<std::optional<RegisterEntry>> Register::FindByNumber(std::string_view number) {
    const std::optional<std::int64_t> value = NumberValue(number);
    // A malformed number is not an error: it is answered as a number the register does not hold.
    if (!value) return std::optional<RegisterEntry>();
    Statement& query = state_->byNumber;
    query.BindInt(1, *value);
    // Only the first row is read.
    const int step = query.Step();
    Result<std::optional<RegisterEntry>> answer = std::optional<RegisterEntry>();
    if (step == SQLITE_ROW) {
        answer = std::optional<RegisterEntry>(EntryOf(query));
    } else if (step != SQLITE_DONE) {
        answer = ReadFailure(state_->path, state_->connection);
    }
    // Reset on every path, so the next call binds and steps from the start.
    query.Reset();
    return answer;
}

Result<void> Register::VisitByName(std::string_view prefectureCode, std::string_view cityCode,
                                   std::string_view nameKey,
                                   const std::function<bool(const RegisterEntry&)>& visit) {
    return Visit(ByArea(prefectureCode, cityCode, state_->byNameInCity, state_->byNameInPrefecture,
                        state_->byName),
                 prefectureCode, cityCode, nameKey, visit);
}

Result<void> Register::VisitByTolerantKey(std::string_view prefectureCode,
                                          std::string_view cityCode, std::string_view tolerantKey,
                                          const std::function<bool(const RegisterEntry&)>& visit) {
    return Visit(ByArea(prefectureCode, cityCode, state_->byTolerantKeyInCity,
                        state_->byTolerantKeyInPrefecture, state_->byTolerantKey),
                 prefectureCode, cityCode, tolerantKey, visit);
}

Result<void> Register::Visit(Statement& query, std::string_view prefectureCode,
                             std::string_view cityCode, std::string_view key,
                             const std::function<bool(const RegisterEntry&)>& visit) {
    // Binds only the parameters the chosen statement has: the country-wide one takes the key
    // alone, the prefecture's two, the city's three.
    query.BindBlob(1, key);
    if (!prefectureCode.empty()) query.BindText(2, prefectureCode);
    if (!prefectureCode.empty() && !cityCode.empty()) query.BindText(3, cityCode);
    Result<void> failure;
    for (;;) {
        const int step = query.Step();
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) {
            failure = ReadFailure(state_->path, state_->connection);
            break;
        }
        // A visitor returning false ends the walk early without a failure.
        if (!visit(EntryOf(query))) break;
    }
    // Reset also after a read failure or an early stop, leaving the statement ready for the next
    // search.
    query.Reset();
    return failure;
}

Result<RegisterStatus> ReadRegisterStatus(const std::filesystem::path& path) {
    // A status read opens the register in full, so a missing file or one of another layout fails
    // here just as a lookup would.
    auto opened = Register::Open(path);
    if (!opened) return std::move(opened).error();
    return opened->Status();
}

Result<RegisterCheck> CheckRegisterFile(const std::filesystem::path& path, std::stop_token stop) {
    // The check itself is the shared database check, given the register's failure codes.
    return CheckDatabaseFile(path, std::move(stop), kRegisterCodes);
}

Failure RegisterReadFailure(const std::filesystem::path& path, int sqliteError,
                            const std::string& words) {
    // Shares the database failure text, under the register's codes.
    return DatabaseReadFailure(kRegisterCodes, path, sqliteError, words);
}

}  // namespace velmora::reg
