#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.h"
#include "register/database_file.h"

namespace velmora {
class Statement;
}

// The local register: one SQLite file of the agency's corporations, built by RegisterImport and
// read here.
namespace velmora::reg {

/**
 * One corporation as the register holds it; every text UTF-8, as the download file gave it. The
 * codes have the area resolution's form: prefectureCode two digits ("01", "13"), cityCode the three
 * digits within the prefecture ("101").
 */
struct RegisterEntry {
    std::string number;
    std::string name;
    std::string prefectureName;
    std::string cityName;
    std::string streetNumber;
    std::string prefectureCode;
    std::string cityCode;
    std::string postCode;
    std::string kind;
    /** The address of a corporation abroad; the domestic parts are empty then. */
    std::string addressOutside;
    std::string closeDate;        // empty while the corporation is open
    std::string closeCause;       // "01", "11", "21" or "31" when closed
    std::string successorNumber;  // the corporation that took over a closed one, if any
    std::string changeDate;       // when the name or address last changed, YYYY-MM-DD
    std::string updateDate;       // YYYY-MM-DD
    std::string furigana;
    /** Left out of the site's name search (hihyoji); still found by its number. */
    bool hidden = false;
    /** The listing order: a lower position is listed first. */
    std::int64_t position = 0;

    bool operator==(const RegisterEntry&) const = default;
};

/** What the register says of itself. */
struct RegisterStatus {
    std::string layout;
    /** The newest update date of any record imported (YYYY-MM-DD). */
    std::string dataDate;
    std::uint64_t rows = 0;
    /** The names of the files it was built from: the full files, then each diff applied. */
    std::vector<std::string> files;
    /** When the last import ended, ISO 8601 UTC ("2026-12-01T03:04:05Z"). */
    std::string importedAt;

    bool operator==(const RegisterStatus&) const = default;
};

/**
 * The register, read only. Lookups use prepared statements kept for the connection's life; one
 * thread at a time. A register replaced by an import while open is not seen: the connection keeps
 * reading the file it opened.
 */
class Register {
  public:
    /**
     * Opens the register at `path`. Fails with RegisterMissing (no such file), RegisterDamaged
     * (SQLite finds the file damaged), RegisterUnreadable (not a register, or it cannot be read) or
     * RegisterOtherLayout (made by another version; import again).
     */
    static Result<Register> Open(const std::filesystem::path& path);

    Register(Register&&) noexcept;
    Register& operator=(Register&&) noexcept;
    ~Register();

    const RegisterStatus& Status() const;

    /**
     * The corporation of a 13-digit number, hidden or not; nothing when the register lacks it or
     * for any other text. The lookups fail with RegisterDamaged when SQLite finds the file damaged,
     * RegisterUnreadable when reading failed otherwise.
     */
    Result<std::optional<RegisterEntry>> FindByNumber(std::string_view number);

    /**
     * Visits the visible corporations whose ExactNameKey is `nameKey`, in listing order, until
     * `visit` returns false. An empty `prefectureCode` means any prefecture (the city is then
     * ignored), an empty `cityCode` any city of the prefecture.
     */
    Result<void> VisitByName(std::string_view prefectureCode, std::string_view cityCode,
                             std::string_view nameKey,
                             const std::function<bool(const RegisterEntry&)>& visit);

    /** VisitByName by the tolerant key (MakeTolerantName's), whatever the legal form. */
    Result<void> VisitByTolerantKey(std::string_view prefectureCode, std::string_view cityCode,
                                    std::string_view tolerantKey,
                                    const std::function<bool(const RegisterEntry&)>& visit);

  private:
    struct State;
    explicit Register(std::unique_ptr<State> state);
    Result<void> Visit(Statement& query, std::string_view prefectureCode, std::string_view cityCode,
                       std::string_view key,
                       const std::function<bool(const RegisterEntry&)>& visit);

    std::unique_ptr<State> state_;
};

/** The register's own description, or why there is none (the failures of Register::Open). */
Result<RegisterStatus> ReadRegisterStatus(const std::filesystem::path& path);

/**
 * SQLite's quick check of the file at `path`: every page's structure and every record's format
 * (not whether the indexes match the rows). Fails with RegisterDamaged (the detail: the path, then
 * what the check found), RegisterMissing or RegisterUnreadable. `stop` ends it early.
 */
Result<RegisterCheck> CheckRegisterFile(const std::filesystem::path& path, std::stop_token stop);

/**
 * Why reading the register at `path` failed, from SQLite's error code and words: RegisterDamaged
 * for the codes of a damaged file (SQLITE_CORRUPT and its kinds, SQLITE_NOTADB), else
 * RegisterUnreadable.
 */
Failure RegisterReadFailure(const std::filesystem::path& path, int sqliteError,
                            const std::string& words);

}  // namespace velmora::reg
