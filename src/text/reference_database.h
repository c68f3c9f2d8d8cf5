#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>

#include "text/failure.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velmora {

/**
 * The reference database of prefectures and municipalities, read only. The connection opens on
 * the first lookup and stays open; one thread at a time. Names go in and come out as code page
 * 932; every value is bound, never spliced into a statement.
 *
 * Nothing writes the file while the program runs, so statements are prepared once, the read lock
 * is held, and answers are remembered: a list names the same areas again and again.
 */
class ReferenceDatabase {
  public:
    explicit ReferenceDatabase(std::filesystem::path path);
    ~ReferenceDatabase();
    ReferenceDatabase(const ReferenceDatabase&) = delete;
    ReferenceDatabase& operator=(const ReferenceDatabase&) = delete;

    /** A lookup's answer: `value` empty when nothing matched; `failure` when the database failed.
     */
    struct Answer {
        std::string value;
        MaybeFailure failure;  // DatabaseFailed, naming the file
    };

    /** The prefecture of the first municipality whose name begins with `cityPrefix`. */
    Answer AreaNameOfCityPrefix(const std::string& cityPrefix);
    /** The prefecture's key as two digits ("01", "13"). */
    Answer AreaCode(const std::string& areaName);
    /** The municipality's code within its prefecture. */
    Answer CityCode(const std::string& areaName, const std::string& cityName);
    /** `cityName` when it is a known municipality (of `areaName`, unless that is empty). */
    Answer KnownCity(const std::string& areaName, const std::string& cityName);
    /** The longest known municipality name (of `areaName`, unless empty) that `text` begins with.
     */
    Answer LongestCityAtStart(const std::string& areaName, const std::string& text);

    const std::filesystem::path& Path() const { return path_; }

  private:
    /** Runs `sql` with UTF-8 parameters; the first column of the first row, in code page 932. */
    template <typename... Texts>
    Answer QueryText(const char* sql, const Texts&... parameters);
    velmora::Failure DatabaseFailure(const std::string& library) const;

    std::filesystem::path path_;
    sqlite3* connection_ = nullptr;
    std::map<const char*, sqlite3_stmt*> statements_;
    std::unordered_map<std::string, std::string> answers_;
};

}  // namespace velmora
