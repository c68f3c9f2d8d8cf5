#include "text/reference_database.h"

#include <sqlite3.h>

#include <array>
#include <cstdio>

#include "text/encoding.h"
#include "text/reference_statements.h"

namespace velmora {
namespace {

// LIKE treats % and _ as wildcards: a name holding them must still match only itself. Escaped in
// UTF-8, where those bytes are always themselves; in code page 932 they may end a character.
std::string EscapeLike(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\') escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
}

constexpr std::size_t kRememberedAnswers = 65536;

}  // namespace

ReferenceDatabase::ReferenceDatabase(std::filesystem::path path) : path_(std::move(path)) {}

ReferenceDatabase::~ReferenceDatabase() {
    for (const auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(connection_);
}

velmora::Failure ReferenceDatabase::DatabaseFailure(const std::string& library) const {
    return {FailureCode::DatabaseFailed, path_.string() + "\n" + library};
}

template <typename... Texts>
ReferenceDatabase::Answer ReferenceDatabase::QueryText(const char* sql,
                                                       const Texts&... parameters) {
    const std::array<std::string, sizeof...(Texts)> utf8{parameters...};
    // The statement's address tells the query; a NUL cannot occur inside a UTF-8 parameter.
    std::string key(reinterpret_cast<const char*>(&sql), sizeof sql);
    for (const std::string& parameter : utf8) key.append(parameter).push_back('\0');
    if (const auto known = answers_.find(key); known != answers_.end()) {
        return {known->second, std::nullopt};
    }
    if (connection_ == nullptr) {
        // Read only, and never created: a missing file is an error, not an empty database.
        if (sqlite3_open_v2(path_.c_str(), &connection_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string detail = connection_ != nullptr ? sqlite3_errmsg(connection_) : "";
            sqlite3_close(connection_);
            connection_ = nullptr;
            return {{}, DatabaseFailure(detail)};
        }
        // Keeps the read lock once taken, so a lookup does not check the file again.
        sqlite3_exec(connection_, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    sqlite3_stmt*& statement = statements_[sql];
    if (statement == nullptr &&
        sqlite3_prepare_v2(connection_, sql, -1, &statement, nullptr) != SQLITE_OK) {
        const std::string detail = sqlite3_errmsg(connection_);
        sqlite3_finalize(statement);
        statement = nullptr;
        return {{}, DatabaseFailure(detail)};
    }
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        sqlite3_bind_text(statement, static_cast<int>(i + 1), utf8[i].data(),
                          static_cast<int>(utf8[i].size()), SQLITE_STATIC);
    }
    Answer answer;
    const int step = sqlite3_step(statement);
    if (step == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        answer.value = Utf8ToCp932(text != nullptr ? text : "");
    } else if (step != SQLITE_DONE) {
        answer.failure = DatabaseFailure(sqlite3_errmsg(connection_));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (!answer.failure) {
        // Bounded: a list of a million different addresses must not grow memory without end.
        if (answers_.size() >= kRememberedAnswers) answers_.clear();
        answers_.emplace(std::move(key), answer.value);
    }
    return answer;
}

ReferenceDatabase::Answer ReferenceDatabase::AreaNameOfCityPrefix(const std::string& cityPrefix) {
    return QueryText(reference_statements::kAreaNameOfCityPrefix,
                     EscapeLike(Cp932ToUtf8(cityPrefix)) + "%");
}

ReferenceDatabase::Answer ReferenceDatabase::AreaCode(const std::string& areaName) {
    Answer answer = QueryText(reference_statements::kAreaCode, Cp932ToUtf8(areaName));
    if (!answer.value.empty()) {
        char code[16];
        std::snprintf(code, sizeof code, "%02d", std::atoi(answer.value.c_str()));
        answer.value = code;
    }
    return answer;
}

ReferenceDatabase::Answer ReferenceDatabase::CityCode(const std::string& areaName,
                                                      const std::string& cityName) {
    return QueryText(reference_statements::kCityCode, Cp932ToUtf8(areaName), Cp932ToUtf8(cityName));
}

ReferenceDatabase::Answer ReferenceDatabase::KnownCity(const std::string& areaName,
                                                       const std::string& cityName) {
    return QueryText(reference_statements::kKnownCity, Cp932ToUtf8(areaName),
                     Cp932ToUtf8(cityName));
}

ReferenceDatabase::Answer ReferenceDatabase::LongestCityAtStart(const std::string& areaName,
                                                                const std::string& text) {
    return QueryText(reference_statements::kLongestCityAtStart, Cp932ToUtf8(areaName),
                     Cp932ToUtf8(text));
}

}  // namespace velmora
