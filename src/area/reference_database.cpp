#include "area/reference_database.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "area/reference_statements.h"
#include "common/sqlite_handle.h"
#include "platform/system_files.h"
#include "text/encoding.h"

namespace velmora {
namespace {

// What LIKE and the NOCASE collation ignore: the case of Latin letters, byte by byte. No byte of
// a longer UTF-8 character falls in that range.
std::string FoldAsciiCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// What an address may write for a name the data holds longer: a town or village without its
// district (石狩郡当別町: 当別町), an island's town or village without the island its name repeats
// (三宅島三宅村: 三宅村). Empty for any other name: cities and wards (郡山市 and 大和郡山市 keep
// their 郡), and a name that would be left with its suffix alone.
std::string ShortFormOf(std::string_view name) {
    constexpr std::string_view kDistrict = "郡";
    constexpr std::string_view kIsland = "島";
    constexpr std::string_view kTown = "町";
    constexpr std::string_view kVillage = "村";
    if (!name.ends_with(kTown) && !name.ends_with(kVillage)) return {};
    if (const std::size_t district = name.find(kDistrict); district != std::string_view::npos) {
        const std::string_view rest = name.substr(district + kDistrict.size());
        return rest.size() > kTown.size() ? std::string(rest) : std::string();
    }
    if (const std::size_t island = name.find(kIsland);
        island != std::string_view::npos && island > 0) {
        const std::string_view before = name.substr(0, island);
        const std::string_view rest = name.substr(island + kIsland.size());
        if (rest.starts_with(before) && rest.size() > before.size()) {
            return std::string(rest);
        }
    }
    return {};
}

// A text column as the lookups answered it: read as a C string, in code page 932.
Cp932String AnswerText(const Statement& row, int column) {
    return ToCp932(row.Text(column).c_str());
}

Failure DatabaseFailure(const std::filesystem::path& path, const std::string& library) {
    return {FailureCode::DatabaseFailed, PathText(path) + "\n" + library};
}

// Runs `sql` to its end, handing each row to `take`; the library's words when it fails.
template <typename Take>
std::optional<std::string> ReadRows(Connection& connection, const char* sql, Take take) {
    Statement statement(connection.get(), sql);
    if (!statement) return connection.ErrorText();
    int step = SQLITE_ROW;
    while ((step = statement.Step()) == SQLITE_ROW) take(statement);
    if (step != SQLITE_DONE) return connection.ErrorText();
    return std::nullopt;
}

}  // namespace

struct ReferenceDatabase::Tables {
    struct Area {
        std::int64_t key = 0;
        std::string name;  // UTF-8, as stored
        Cp932String cp932Name;
        Cp932String code;  // two digits
    };
    struct City {
        std::int64_t rowId = 0;
        std::int64_t areaKey = 0;
        std::size_t area = 0;  // in `areas`
        std::string name;      // UTF-8, as stored
        std::string foldedName;
        Cp932String cp932Name;
        Cp932String cp932Code;
        std::string shortName;  // UTF-8; empty when the name has no short form
        std::string foldedShortName;
        Cp932String cp932ShortName;
    };

    // The prefecture a lookup keeps to: any for an empty name, else the one of that name, if any.
    struct AreaFilter {
        bool any = false;
        std::optional<std::size_t> area;
        bool Admits(const City& city) const { return any || area == city.area; }
    };

    void Read(const std::filesystem::path& path);
    void ReadAreas(Connection& connection, const std::filesystem::path& path);
    void ReadCities(Connection& connection, const std::filesystem::path& path);
    void IndexCities();

    std::optional<std::size_t> AreaNamed(std::string_view name) const {
        const auto found = areaByName.find(name);
        if (found == areaByName.end()) return std::nullopt;
        return found->second;
    }
    AreaFilter FilterOf(std::string_view areaName) const {
        if (areaName.empty()) return {true, std::nullopt};
        return {false, AreaNamed(areaName)};
    }
    const std::vector<std::size_t>* CitiesNamed(std::string_view name) const {
        const auto found = citiesByName.find(name);
        return found == citiesByName.end() ? nullptr : &found->second;
    }
    const std::vector<std::size_t>* CitiesShortNamed(std::string_view name) const {
        const auto found = citiesByShortName.find(name);
        return found == citiesByShortName.end() ? nullptr : &found->second;
    }

    bool areasRead = false;
    bool citiesRead = false;
    Result<void> areasFailure;
    Result<void> citiesFailure;

    std::vector<Area> areas;
    std::unordered_map<std::string_view, std::size_t> areaByName;
    // By the code page 932 bytes of the name: equal bytes are the same name, so a hit spares the
    // conversion; a miss still asks areaByName, where a character with two codes meets its other.
    std::unordered_map<std::string_view, std::size_t> areaByCp932Name;
    std::unordered_map<std::int64_t, std::size_t> areaByKey;

    std::vector<City> cities;
    std::unordered_map<std::string_view, std::vector<std::size_t>> citiesByName;
    std::vector<bool> nameLengths;  // the byte lengths names have; never empty once indexed
    // The orders SQLite walked for the prefix search: its NOCASE index (name without Latin case,
    // then row id) once the prefix holds a character, else the (CityName, AreaKey) index.
    std::vector<std::size_t> byFoldedName;
    std::vector<std::size_t> byName;

    std::unordered_map<std::string_view, std::vector<std::size_t>> citiesByShortName;
    std::vector<bool> shortNameLengths;  // as nameLengths, for the short forms
    // Every name and short form without Latin case, in order, with its prefecture (in `areas`):
    // the names a prefix begins stand together.
    std::vector<std::pair<std::string_view, std::size_t>> foldedNamesAndForms;
};

void ReferenceDatabase::Tables::Read(const std::filesystem::path& path) {
    Connection connection;
    // Read only, and never created: a missing file is an error, not an empty database.
    if (connection.Open(PathText(path), SQLITE_OPEN_READONLY) != SQLITE_OK) {
        const std::string detail = connection.get() != nullptr ? connection.ErrorText() : "";
        if (!areasRead) areasFailure = DatabaseFailure(path, detail);
        if (!citiesRead) citiesFailure = DatabaseFailure(path, detail);
        return;
    }
    if (!areasRead) ReadAreas(connection, path);
    if (!citiesRead) ReadCities(connection, path);
    connection.Close();
    if (areasRead && citiesRead) IndexCities();
}

void ReferenceDatabase::Tables::ReadAreas(Connection& connection,
                                          const std::filesystem::path& path) {
    std::vector<Area> read;
    const auto error =
        ReadRows(connection, reference_statements::kAreas, [&read](const Statement& row) {
            Area area;
            area.key = row.Int(0);
            char code[16];
            std::snprintf(code, sizeof code, "%02d", std::atoi(row.Text(0).c_str()));
            area.code = code;
            area.name = row.Text(1);
            area.cp932Name = AnswerText(row, 1);
            read.push_back(std::move(area));
        });
    if (error) {
        areasFailure = DatabaseFailure(path, *error);
        return;
    }
    areas = std::move(read);
    for (std::size_t i = 0; i < areas.size(); ++i) {
        areaByName.emplace(areas[i].name, i);
        // The answer's text stops at a NUL; such a name is found by its whole only.
        if (areas[i].name.find('\0') == std::string::npos) {
            areaByCp932Name.emplace(BytesOf(areas[i].cp932Name), i);
        }
        areaByKey.emplace(areas[i].key, i);
    }
    areasRead = true;
    areasFailure = Done();
}

void ReferenceDatabase::Tables::ReadCities(Connection& connection,
                                           const std::filesystem::path& path) {
    std::vector<City> read;
    const auto error =
        ReadRows(connection, reference_statements::kCities, [&read](const Statement& row) {
            City city;
            city.rowId = row.Int(0);
            city.name = row.Text(1);
            city.foldedName = FoldAsciiCase(city.name);
            city.cp932Name = AnswerText(row, 1);
            city.cp932Code = AnswerText(row, 2);
            city.areaKey = row.Int(3);
            read.push_back(std::move(city));
        });
    if (error) {
        citiesFailure = DatabaseFailure(path, *error);
        return;
    }
    cities = std::move(read);
    citiesRead = true;
    citiesFailure = Done();
}

void ReferenceDatabase::Tables::IndexCities() {
    // The join kept each municipality to a prefecture; this keeps it to one that was read.
    std::erase_if(cities, [this](const City& city) { return !areaByKey.contains(city.areaKey); });
    nameLengths.assign(1, false);
    shortNameLengths.assign(1, false);
    for (std::size_t i = 0; i < cities.size(); ++i) {
        City& city = cities[i];
        city.area = areaByKey.at(city.areaKey);
        citiesByName[city.name].push_back(i);
        if (nameLengths.size() <= city.name.size()) nameLengths.resize(city.name.size() + 1);
        nameLengths[city.name.size()] = true;
        byFoldedName.push_back(i);
        byName.push_back(i);
        foldedNamesAndForms.emplace_back(city.foldedName, city.area);

        city.shortName = ShortFormOf(city.name);
        if (city.shortName.empty()) continue;
        city.cp932ShortName = ToCp932(city.shortName);
        citiesByShortName[city.shortName].push_back(i);
        if (shortNameLengths.size() <= city.shortName.size()) {
            shortNameLengths.resize(city.shortName.size() + 1);
        }
        shortNameLengths[city.shortName.size()] = true;
        city.foldedShortName = FoldAsciiCase(city.shortName);
        foldedNamesAndForms.emplace_back(city.foldedShortName, city.area);
    }
    std::sort(foldedNamesAndForms.begin(), foldedNamesAndForms.end());
    std::sort(byFoldedName.begin(), byFoldedName.end(), [this](std::size_t a, std::size_t b) {
        return std::tie(cities[a].foldedName, cities[a].rowId) <
               std::tie(cities[b].foldedName, cities[b].rowId);
    });
    std::sort(byName.begin(), byName.end(), [this](std::size_t a, std::size_t b) {
        return std::tie(cities[a].name, cities[a].areaKey, cities[a].rowId) <
               std::tie(cities[b].name, cities[b].areaKey, cities[b].rowId);
    });
}

ReferenceDatabase::ReferenceDatabase(std::filesystem::path path)
    : path_(std::move(path)), tables_(std::make_unique<Tables>()) {}

ReferenceDatabase::~ReferenceDatabase() = default;

Result<void> ReferenceDatabase::Ready(Reads reads) {
    Tables& tables = *tables_;
    if (!tables.areasRead || !tables.citiesRead) tables.Read(path_);
    const Result<void>& areas = tables.areasFailure;
    const Result<void>& cities = tables.citiesFailure;
    switch (reads) {
        case Reads::Areas:
            return areas;
        case Reads::AreasAndCities:
            return !areas.has_value() ? areas : cities;
        case Reads::CitiesAndAreas:
            break;
    }
    return !cities.has_value() ? cities : areas;
}

Result<void> ReferenceDatabase::Load() { return Ready(Reads::AreasAndCities); }

ReferenceDatabase::Answer ReferenceDatabase::AreaNameOfCityPrefix(Cp932View cityPrefix) {
    if (auto ready = Ready(Reads::AreasAndCities); !ready.has_value())
        return std::move(ready).error();
    const Tables& tables = *tables_;
    const std::string utf8 = ToUtf8(cityPrefix);
    // LIKE reads its pattern only up to a NUL, so one cuts off the closing %: a name then has to
    // match the prefix whole.
    const std::size_t nul = utf8.find('\0');
    const bool whole = nul != std::string::npos;
    const std::string prefix = FoldAsciiCase(std::string_view(utf8).substr(0, nul));
    const auto areaOf = [&tables](std::size_t city) -> Answer {
        return tables.areas[tables.cities[city].area].cp932Name;
    };
    if (prefix.empty()) {
        // Nothing before the wildcard: SQLite walked its (CityName, AreaKey) index instead.
        for (const std::size_t city : tables.byName) {
            if (!whole || tables.cities[city].name.empty()) return areaOf(city);
        }
        return Cp932String();
    }
    // The names the prefix begins stand together, and one equal to it comes first.
    const auto first =
        std::lower_bound(tables.byFoldedName.begin(), tables.byFoldedName.end(), prefix,
                         [&tables](std::size_t city, const std::string& text) {
                             return tables.cities[city].foldedName < text;
                         });
    if (first == tables.byFoldedName.end()) return Cp932String();
    const std::string& name = tables.cities[*first].foldedName;
    if (!name.starts_with(prefix) || (whole && name.size() != prefix.size())) return Cp932String();
    return areaOf(*first);
}

ReferenceDatabase::Answer ReferenceDatabase::AreaCode(Cp932View areaName) {
    if (auto ready = Ready(Reads::Areas); !ready.has_value()) return std::move(ready).error();
    if (const auto found = tables_->areaByCp932Name.find(BytesOf(areaName));
        found != tables_->areaByCp932Name.end()) {
        return tables_->areas[found->second].code;
    }
    const auto area = tables_->AreaNamed(ToUtf8(areaName));
    if (!area) return Cp932String();
    return tables_->areas[*area].code;
}

ReferenceDatabase::Answer ReferenceDatabase::CityCode(Cp932View areaName, Cp932View cityName) {
    if (auto ready = Ready(Reads::CitiesAndAreas); !ready.has_value())
        return std::move(ready).error();
    const Tables& tables = *tables_;
    // The prefecture is required here: an empty name is no prefecture's.
    const Tables::AreaFilter area{false, tables.AreaNamed(ToUtf8(areaName))};
    if (const auto* named = tables.CitiesNamed(ToUtf8(cityName))) {
        for (const std::size_t city : *named) {
            if (area.Admits(tables.cities[city])) return tables.cities[city].cp932Code;
        }
    }
    return Cp932String();
}

ReferenceDatabase::Answer ReferenceDatabase::KnownCity(Cp932View areaName, Cp932View cityName) {
    if (auto ready = Ready(Reads::CitiesAndAreas); !ready.has_value())
        return std::move(ready).error();
    const Tables& tables = *tables_;
    const Tables::AreaFilter area = tables.FilterOf(ToUtf8(areaName));
    if (const auto* named = tables.CitiesNamed(ToUtf8(cityName))) {
        for (const std::size_t city : *named) {
            if (area.Admits(tables.cities[city])) return tables.cities[city].cp932Name;
        }
    }
    return Cp932String();
}

ReferenceDatabase::Answer ReferenceDatabase::LongestCityAtStart(Cp932View areaName,
                                                                Cp932View text) {
    return LongestAtStart(areaName, text, false);
}

ReferenceDatabase::Answer ReferenceDatabase::LongestShortFormAtStart(Cp932View areaName,
                                                                     Cp932View text) {
    return LongestAtStart(areaName, text, true);
}

ReferenceDatabase::Answer ReferenceDatabase::LongestAtStart(Cp932View areaName, Cp932View text,
                                                            bool shortForms) {
    if (auto ready = Ready(Reads::CitiesAndAreas); !ready.has_value())
        return std::move(ready).error();
    const Tables& tables = *tables_;
    const Tables::AreaFilter area = tables.FilterOf(ToUtf8(areaName));
    const std::vector<bool>& lengths = shortForms ? tables.shortNameLengths : tables.nameLengths;
    const std::string utf8 = ToUtf8(text);
    const std::string_view start = utf8;
    for (std::size_t length = std::min(start.size(), lengths.size() - 1); length > 0; --length) {
        if (!lengths[length]) continue;
        const std::string_view name = start.substr(0, length);
        const auto* named = shortForms ? tables.CitiesShortNamed(name) : tables.CitiesNamed(name);
        if (named == nullptr) continue;
        for (const std::size_t city : *named) {
            const Tables::City& found = tables.cities[city];
            if (area.Admits(found)) return shortForms ? found.cp932ShortName : found.cp932Name;
        }
    }
    return Cp932String();
}

ReferenceDatabase::Answer ReferenceDatabase::FullNameOfShortForm(Cp932View areaName,
                                                                 Cp932View shortForm) {
    if (auto ready = Ready(Reads::CitiesAndAreas); !ready.has_value())
        return std::move(ready).error();
    const Tables& tables = *tables_;
    // The prefecture is required here, as for a code.
    const Tables::AreaFilter area{false, tables.AreaNamed(ToUtf8(areaName))};
    const Tables::City* found = nullptr;
    if (const auto* named = tables.CitiesShortNamed(ToUtf8(shortForm))) {
        for (const std::size_t city : *named) {
            if (!area.Admits(tables.cities[city])) continue;
            if (found != nullptr) return Cp932String();  // two districts: not guessed
            found = &tables.cities[city];
        }
    }
    return found == nullptr ? Cp932String() : found->cp932Name;
}

ReferenceDatabase::Answer ReferenceDatabase::SoleAreaOfCity(Cp932View cityName) {
    if (auto ready = Ready(Reads::CitiesAndAreas); !ready.has_value())
        return std::move(ready).error();
    const Tables& tables = *tables_;
    std::optional<std::size_t> sole;
    bool several = false;
    const auto take = [&sole, &several](std::size_t area) {
        if (!sole) sole = area;
        several = several || *sole != area;
    };
    const std::string utf8 = ToUtf8(cityName);
    for (const auto* named : {tables.CitiesNamed(utf8), tables.CitiesShortNamed(utf8)}) {
        if (named == nullptr) continue;
        for (const std::size_t city : *named) take(tables.cities[city].area);
    }
    if (!sole) {
        const std::string prefix = FoldAsciiCase(utf8);
        auto at = std::lower_bound(tables.foldedNamesAndForms.begin(),
                                   tables.foldedNamesAndForms.end(), prefix,
                                   [](const std::pair<std::string_view, std::size_t>& name,
                                      const std::string& text) { return name.first < text; });
        for (; at != tables.foldedNamesAndForms.end() && at->first.starts_with(prefix) && !several;
             ++at) {
            take(at->second);
        }
    }
    if (!sole || several) return Cp932String();
    return tables.areas[*sole].cp932Name;
}

}  // namespace velmora
