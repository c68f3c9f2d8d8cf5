/*
 * Opens the invoice data read only, copies its self-description from the meta table into an
 * InvoiceStatus once, and keeps one prepared lookup that FindByNumber binds, steps and resets on
 * each call. Numbers are 13-digit text outside and integer rowids inside the table, so NumberValue
 * and EntryOf convert between the two. InvoiceStateOn works on an entry alone, comparing
 * YYYY-MM-DD strings, whose text order is date order. ReadInvoiceStatus opens the data only to
 * copy its status.
 */
#include "register/invoice_store.h"

#include <charconv>
#include <cstdio>

#include "common/sqlite_handle.h"
#include "platform/system_files.h"
#include "register/database_file.h"
#include "register/invoice_statements.h"
#include "register/register_statements.h"

namespace velmora::reg {

namespace statements = invoice_statements;

namespace {

Failure ReadFailure(const std::filesystem::path& path, const Connection& connection) {
    return DatabaseReadFailure(kInvoiceDataCodes, path, connection.ErrorCode(),
                               connection.ErrorText());
}

// Takes exactly 13 ASCII digits; a leading "T", a sign or a space gives nothing. Thirteen digits
// stay below 10^13, so the int64 cannot overflow: "0000000000123" gives 123.
std::optional<std::int64_t> NumberValue(std::string_view number) {
    if (number.size() != 13) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : number) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

InvoiceEntry EntryOf(const Statement& row) {
    InvoiceEntry entry;
    char number[24];
    // Pads back to 13 digits, so the rowid 123 reads "0000000000123" again, the inverse of
    // NumberValue.
    std::snprintf(number, sizeof number, "%013lld", static_cast<long long>(row.Int(0)));
    entry.number = number;
    // Any stored kind other than 1 reads as a corporation.
    entry.kind = row.Int(1) == 1 ? InvoicePersonKind::Individual : InvoicePersonKind::Corporation;
    entry.registrationDate = row.Text(2);
    entry.updateDate = row.Text(3);
    entry.disposalDate = row.Text(4);
    entry.expireDate = row.Text(5);
    entry.name = row.Text(6);
    entry.address = row.Text(7);
    entry.tradeName = row.Text(8);
    return entry;
}

// Splits on '\n' alone: "" gives no lines, "a\n" gives one, "a\n\nb" keeps the empty middle line,
// and a '\r' stays in its line.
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

// The result of from_chars is not checked: empty, non-numeric or out-of-range text leaves 0, and
// "12x" reads as 12.
std::uint64_t Count(const std::string& text) {
    std::uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

// The state sits behind a pointer so that moving InvoiceData leaves the connection and its
// statement in place; byNumber is declared after connection, so it is destroyed before the
// connection it was prepared on.
struct InvoiceData::State {
    std::filesystem::path path;
    Connection connection;
    InvoiceStatus status;
    Statement byNumber;
};

InvoiceData::InvoiceData(std::unique_ptr<State> state) : state_(std::move(state)) {}
InvoiceData::InvoiceData(InvoiceData&&) noexcept = default;
InvoiceData& InvoiceData::operator=(InvoiceData&&) noexcept = default;
InvoiceData::~InvoiceData() = default;

// Existence is checked first so that a missing file is InvoiceDataMissing rather than an SQLite
// error; with the error code ignored, a path that cannot be checked also counts as missing.
Result<InvoiceData> InvoiceData::Open(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return Failure{FailureCode::InvoiceDataMissing, PathText(path)};
    }
    auto state = std::make_unique<State>();
    state->path = path;
    Connection& connection = state->connection;
    // As the register: read only, never created, the shared lock kept (imports swap the file).
    if (connection.Open(PathText(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) != SQLITE_OK ||
        connection.Execute("PRAGMA locking_mode = EXCLUSIVE") != SQLITE_OK) {
        return ReadFailure(path, connection);
    }
    Statement meta(connection.get(), register_statements::kReadMeta);
    if (!meta) return ReadFailure(path, connection);
    InvoiceStatus& status = state->status;
    // The layout is checked before any other key: empty means not invoice data, any other text
    // means another layout.
    if (!ReadMetaValue(meta, "layout", status.layout)) return ReadFailure(path, connection);
    if (status.layout.empty()) {
        return Failure{FailureCode::InvoiceDataUnreadable, PathText(path) + "\nno layout"};
    }
    if (status.layout != statements::kLayout) {
        return Failure{FailureCode::InvoiceDataOtherLayout, PathText(path)};
    }
    std::string rows, individualRows, corporationRows, individualsFull, corporationsFull, files;
    // Any read that fails ends Open; counts that do not parse read as 0 (see Count), and a full
    // flag is true only for exactly "1".
    if (!ReadMetaValue(meta, "data_date", status.dataDate) || !ReadMetaValue(meta, "rows", rows) ||
        !ReadMetaValue(meta, "individual_rows", individualRows) ||
        !ReadMetaValue(meta, "corporation_rows", corporationRows) ||
        !ReadMetaValue(meta, "individuals_full", individualsFull) ||
        !ReadMetaValue(meta, "corporations_full", corporationsFull) ||
        !ReadMetaValue(meta, "files", files) ||
        !ReadMetaValue(meta, "imported_at", status.importedAt)) {
        return ReadFailure(path, connection);
    }
    status.rows = Count(rows);
    status.individualRows = Count(individualRows);
    status.corporationRows = Count(corporationRows);
    status.individualsFull = individualsFull == "1";
    status.corporationsFull = corporationsFull == "1";
    status.files = SplitLines(files);
    state->byNumber = Statement(connection.get(), statements::kByNumber);
    if (!state->byNumber) return ReadFailure(path, connection);
    return InvoiceData(std::move(state));
}

const InvoiceStatus& InvoiceData::Status() const { return state_->status; }

// Text that is not 13 digits answers "not found" without touching the database. The number is the
// primary key, so one step gives at most one row.
Result<std::optional<InvoiceEntry>> InvoiceData::FindByNumber(std::string_view thirteenDigits) {
    const std::optional<std::int64_t> value = NumberValue(thirteenDigits);
    if (!value) return std::optional<InvoiceEntry>();
    Statement& query = state_->byNumber;
    query.BindInt(1, *value);
    const int step = query.Step();
    Result<std::optional<InvoiceEntry>> answer = std::optional<InvoiceEntry>();
    if (step == SQLITE_ROW) {
        answer = std::optional<InvoiceEntry>(EntryOf(query));
    } else if (step != SQLITE_DONE) {
        answer = ReadFailure(state_->path, state_->connection);
    }
    // Reset runs on every path, after EntryOf has copied the row, so the next call can bind again.
    query.Reset();
    return answer;
}

Result<InvoiceStatus> ReadInvoiceStatus(const std::filesystem::path& path) {
    auto opened = InvoiceData::Open(path);
    if (!opened) return std::move(opened).error();
    return opened->Status();
}

// Dates compare as text, and a date equal to the reference date counts as come: registered on the
// day itself. Example: disposal 2024-03-01, expiry 2024-02-01, date 2024-04-01 gives Expired; when
// both dates are equal, Revoked.
InvoiceState InvoiceStateOn(const InvoiceEntry& entry, std::string_view date) {
    if (entry.registrationDate.empty() || entry.registrationDate > date) {
        return InvoiceState::NotYetRegistered;
    }
    const bool revoked = !entry.disposalDate.empty() && entry.disposalDate <= date;
    const bool expired = !entry.expireDate.empty() && entry.expireDate <= date;
    if (revoked && expired) {
        return entry.expireDate < entry.disposalDate ? InvoiceState::Expired
                                                     : InvoiceState::Revoked;
    }
    if (revoked) return InvoiceState::Revoked;
    if (expired) return InvoiceState::Expired;
    return InvoiceState::Registered;
}

}  // namespace velmora::reg
