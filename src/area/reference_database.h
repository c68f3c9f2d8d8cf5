#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "common/result.h"
#include "text/cp932_text.h"

namespace velmora {

/**
 * The reference database of prefectures and municipalities, read only. Names go in and come out as
 * code page 932; in between they are compared as the UTF-8 the file holds.
 *
 * Nothing writes the file while the program runs and it is small, so the first lookup reads both
 * tables into memory, closes the file, and every lookup is answered from there, by the rules the
 * lookups had as SQL statements. Until a table has been read, each lookup that needs it tries
 * again and fails as reading it did. One thread at a time.
 */
class ReferenceDatabase {
  public:
    explicit ReferenceDatabase(std::filesystem::path path);
    ~ReferenceDatabase();
    ReferenceDatabase(const ReferenceDatabase&) = delete;
    ReferenceDatabase& operator=(const ReferenceDatabase&) = delete;

    /** A lookup's answer: empty when nothing matched; DatabaseFailed, naming the file, when the
     * database failed. */
    using Answer = Result<Cp932String>;

    /** Reads the tables now, not at the first lookup; the failure of the first that fails. */
    Result<void> Load();

    /**
     * The prefecture of the first municipality whose name begins with `cityPrefix`, Latin letters
     * in either case. First by name with ASCII case ignored, then in table order. A guess where
     * names of several prefectures begin so: the resolution asks SoleAreaOfCity instead.
     */
    Answer AreaNameOfCityPrefix(Cp932View cityPrefix);
    /** The prefecture's key as two digits ("01", "13"). */
    Answer AreaCode(Cp932View areaName);
    /** The municipality's code within its prefecture. */
    Answer CityCode(Cp932View areaName, Cp932View cityName);
    /** `cityName` when it is a known municipality (of `areaName`, unless that is empty). */
    Answer KnownCity(Cp932View areaName, Cp932View cityName);
    /** The longest known municipality name (of `areaName`, unless empty) that `text` begins with.
     */
    Answer LongestCityAtStart(Cp932View areaName, Cp932View text);

    // Short forms: what addresses write for names the data holds longer. A town or village is
    // written without its district (石狩郡当別町 as 当別町), an island town or village of Tokyo
    // without its island (三宅島三宅村 as 三宅村). Only a name that would keep something after the
    // district or island has one.

    /** The longest short form (of a municipality of `areaName`, unless empty) that `text` begins
     * with. */
    Answer LongestShortFormAtStart(Cp932View areaName, Cp932View text);
    /** The full name of the one municipality of `areaName` whose short form is `shortForm`;
     * empty when there is none, or more than one (then it is not guessed). */
    Answer FullNameOfShortForm(Cp932View areaName, Cp932View shortForm);
    /**
     * The one prefecture that holds a municipality named `cityName`, in full or in short; when
     * none is named so, the one that holds names (full or short) beginning with it. Empty when no
     * prefecture or more than one does: 府中市 (東京都 and 広島県) or 森町 (北海道 and 静岡県) is
     * not guessed.
     */
    Answer SoleAreaOfCity(Cp932View cityName);

    const std::filesystem::path& Path() const { return path_; }

  private:
    struct Tables;
    /** The tables a lookup needs; the first named is the one whose failure it reports first. */
    enum class Reads { Areas, AreasAndCities, CitiesAndAreas };

    /** Reads what is not read yet; the failure of the first table `reads` names that failed. */
    Result<void> Ready(Reads reads);
    /** The longest name, or short form, of a municipality of `areaName` that `text` begins with. */
    Answer LongestAtStart(Cp932View areaName, Cp932View text, bool shortForms);

    std::filesystem::path path_;
    std::unique_ptr<Tables> tables_;
};

}  // namespace velmora
