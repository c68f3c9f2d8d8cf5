#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// Owning handles for SQLite connections and statements: the reference database's and the
// register's. Included only by the libraries that link SQLite.
namespace velmora {

/** A prepared statement, finalised with the handle. Text and blobs are bound without a copy. */
class Statement {
  public:
    Statement() = default;
    Statement(sqlite3* connection, const char* sql) {
        if (sqlite3_prepare_v3(connection, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement_);
            statement_ = nullptr;
        }
    }
    Statement(Statement&& other) noexcept : statement_(other.statement_) {
        other.statement_ = nullptr;
    }
    Statement& operator=(Statement&& other) noexcept {
        std::swap(statement_, other.statement_);
        return *this;
    }
    ~Statement() { sqlite3_finalize(statement_); }

    explicit operator bool() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }

    // The value must outlive the next step: SQLite reads it there.
    void BindText(int index, std::string_view text) {
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_STATIC);
    }
    void BindBlob(int index, std::string_view bytes) {
        sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_STATIC);
    }
    void BindInt(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    void BindNull(int index) { sqlite3_bind_null(statement_, index); }

    /** SQLITE_ROW, SQLITE_DONE or an error code. */
    int Step() { return sqlite3_step(statement_); }
    void Reset() { sqlite3_reset(statement_); }

    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return text != nullptr
                   ? std::string(text,
                                 static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                   : std::string();
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }

  private:
    sqlite3_stmt* statement_ = nullptr;
};

/** A connection, closed with the handle. */
class Connection {
  public:
    Connection() = default;
    Connection(Connection&& other) noexcept : connection_(other.connection_) {
        other.connection_ = nullptr;
    }
    Connection& operator=(Connection&& other) noexcept {
        std::swap(connection_, other.connection_);
        return *this;
    }
    ~Connection() { sqlite3_close_v2(connection_); }

    /** SQLITE_OK or the error; ErrorText tells more. */
    int Open(const std::string& path, int flags) {
        return sqlite3_open_v2(path.c_str(), &connection_, flags, nullptr);
    }
    /** Closes now, so that the file is complete on disk; SQLITE_OK or the error. */
    int Close() {
        const int result = sqlite3_close(connection_);
        if (result == SQLITE_OK) connection_ = nullptr;
        return result;
    }

    sqlite3* get() const { return connection_; }
    /** The primary result code of the last call that failed. */
    int ErrorCode() const {
        return connection_ != nullptr ? sqlite3_errcode(connection_) & 0xff : SQLITE_NOMEM;
    }
    std::string ErrorText() const {
        return connection_ != nullptr ? sqlite3_errmsg(connection_) : "out of memory";
    }
    /** Runs statements without parameters; SQLITE_OK or the error. */
    int Execute(const char* sql) {
        return sqlite3_exec(connection_, sql, nullptr, nullptr, nullptr);
    }

  private:
    sqlite3* connection_ = nullptr;
};

}  // namespace velmora
