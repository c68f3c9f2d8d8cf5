#pragma once

// What the address generators of the tests and benchmarks share: the reference CSVs, a seeded
// die whose rolls are the same everywhere, the pieces of a made-up street, and real addresses
// made of the reference data's municipalities and the Japan Post towns of tests/data/towns.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

/** Rows of a reference CSV after its title line; they hold no quoted fields (their generator
 * refuses names that would need them). A file that cannot be read ends the program. */
inline std::vector<std::vector<std::string>> ReadPlainCsv(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);  // titles
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> fields(1);
        for (const char c : line) {
            if (c == ',') {
                fields.emplace_back();
            } else {
                fields.back() += c;
            }
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

/** mt19937's output is fixed by the standard; the library's distributions are not. */
class Dice {
  public:
    explicit Dice(unsigned seed) : engine_(seed) {}
    std::size_t Below(std::size_t bound) { return engine_() % bound; }
    bool Percent(unsigned percent) { return Below(100) < percent; }
    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[Below(items.size())];
    }

  private:
    std::mt19937 engine_;
};

/** Digits and hyphens of `ascii` in their full-width forms, as many addresses are typed; UTF-8. */
inline std::string FullWidth(std::string_view ascii) {
    static const char* kDigits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
    std::string text;
    for (const char c : ascii) {
        if (c >= '0' && c <= '9') {
            text += kDigits[c - '0'];
        } else if (c == '-') {
            text += "－";
        } else {
            text += c;
        }
    }
    return text;
}

/** Place names of streets; several hold 町 or 市 again, as real streets do. UTF-8. */
inline const std::vector<std::string>& StreetPlaces() {
    static const std::vector<std::string> kPlaces = {
        "中央", "本町", "栄",     "緑町", "旭町", "幸町", "大手町", "新田", "東町",   "西町",
        "南",   "北",   "桜木町", "寿",   "若葉", "市場", "元町",   "駅前", "松ケ丘", "港町"};
    return kPlaces;
}

/** A municipality name with its district taken out, as many addresses write a town or a village
 * (石狩郡当別町: 当別町); empty for a name without one (cities, wards, 郡山市). UTF-8. */
inline std::string WithoutDistrict(const std::string& name) {
    const std::size_t district = name.find("郡");
    if (district == std::string::npos || !(name.ends_with("町") || name.ends_with("村"))) return {};
    return name.substr(district + std::string_view("郡").size());
}

/** How an address names its place. */
enum class AddressForm {
    Full,               // 北海道石狩郡当別町ビトエ, as the postal list writes it
    WithoutDistrict,    // 北海道当別町ビトエ
    WithoutPrefecture,  // 石狩郡当別町ビトエ
    WithoutEither,      // 当別町ビトエ
};

inline const char* AddressFormName(AddressForm form) {
    switch (form) {
        case AddressForm::Full:
            return "full";
        case AddressForm::WithoutDistrict:
            return "without district (郡)";
        case AddressForm::WithoutPrefecture:
            return "without prefecture";
        case AddressForm::WithoutEither:
            return "without prefecture and district";
    }
    return "";
}

/** A real address and the codes it should resolve to; UTF-8. */
struct TownAddress {
    std::string address;
    AddressForm form = AddressForm::Full;
    /** The two-digit prefecture code and the three-digit municipality code; both empty when the
     * address names a municipality that lies in several prefectures (or districts) and leaves
     * out what would tell them apart: that is not guessed. */
    std::string areaCode;
    std::string cityCode;
};

/** The reference data as the generators need it: prefecture names and municipalities by their
 * five-digit code, and in which prefectures each written name (in full, or without its
 * district) lies. */
struct TownReference {
    std::map<std::string, std::string> areaNames;  // two-digit code -> name
    struct City {
        std::string areaCode;
        std::string code;  // three digits
        std::string name;
        std::string withoutDistrict;
    };
    std::map<std::string, City> cities;  // five-digit code -> municipality
    std::map<std::string, std::set<std::string>> areasOfName;
    std::map<std::pair<std::string, std::string>, int> citiesOfNameInArea;  // (area code, name)
};

inline std::string TwoDigitCode(const std::string& key) {
    return key.size() == 1 ? "0" + key : key;
}

inline TownReference ReadTownReference(const std::filesystem::path& dataFolder) {
    TownReference reference;
    for (const auto& row : ReadPlainCsv(dataFolder / "t01_area.csv")) {
        reference.areaNames[TwoDigitCode(row.at(0))] = row.at(1);
    }
    for (const auto& row : ReadPlainCsv(dataFolder / "t02_city.csv")) {
        TownReference::City city{TwoDigitCode(row.at(0)), row.at(2), row.at(1),
                                 WithoutDistrict(row.at(1))};
        for (const std::string* name : {&city.name, &city.withoutDistrict}) {
            if (name->empty()) continue;
            reference.areasOfName[*name].insert(city.areaCode);
            ++reference.citiesOfNameInArea[{city.areaCode, *name}];
        }
        reference.cities[city.areaCode + city.code] = std::move(city);
    }
    return reference;
}

/** The municipality codes and towns of tests/data/towns/towns.tsv (or a file like it): a line
 * per town, "five-digit code TAB town". A file that cannot be read ends the program. */
inline std::vector<std::pair<std::string, std::string>> ReadTowns(
    const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::vector<std::pair<std::string, std::string>> towns;
    std::string line;
    std::getline(in, line);  // titles
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        towns.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return towns;
}

/** What follows a town in an address: nothing, or a number written one of the usual ways. */
inline std::string TownNumber(Dice& dice) {
    const std::string a = std::to_string(1 + dice.Below(9));
    const std::string b = std::to_string(1 + dice.Below(30));
    const std::string c = std::to_string(1 + dice.Below(20));
    switch (dice.Below(5)) {
        case 0:
            return "";
        case 1:
            return a + "-" + b + "-" + c;
        case 2:
            return b + "番地";
        case 3:
            return a + "丁目" + b + "番" + c + "号";
        default:
            return FullWidth(a + "-" + b);
    }
}

/**
 * Every town in each form that applies to it (the forms without the district only for a name
 * that has one), with the codes it should resolve to. A town the reference data has no
 * municipality for ends the program.
 */
inline std::vector<TownAddress> MakeTownAddresses(
    const TownReference& reference, const std::vector<std::pair<std::string, std::string>>& towns,
    unsigned seed) {
    Dice dice(seed);
    std::vector<TownAddress> addresses;
    for (const auto& [code, town] : towns) {
        const auto found = reference.cities.find(code);
        if (found == reference.cities.end()) {
            std::fprintf(stderr, "town %s of unknown municipality %s\n", town.c_str(),
                         code.c_str());
            std::exit(1);
        }
        const TownReference::City& city = found->second;
        const std::string& areaName = reference.areaNames.at(city.areaCode);
        const std::string street = town + TownNumber(dice);
        const auto add = [&](AddressForm form, const std::string& name, bool withArea) {
            TownAddress address{(withArea ? areaName : "") + name + street, form, city.areaCode,
                                city.code};
            const bool told = withArea
                                  ? reference.citiesOfNameInArea.at({city.areaCode, name}) == 1
                                  : reference.areasOfName.at(name).size() == 1 &&
                                        reference.citiesOfNameInArea.at({city.areaCode, name}) == 1;
            if (!told) {
                address.cityCode.clear();
                if (!withArea) address.areaCode.clear();
            }
            addresses.push_back(std::move(address));
        };
        add(AddressForm::Full, city.name, true);
        add(AddressForm::WithoutPrefecture, city.name, false);
        if (!city.withoutDistrict.empty()) {
            add(AddressForm::WithoutDistrict, city.withoutDistrict, true);
            add(AddressForm::WithoutEither, city.withoutDistrict, false);
        }
    }
    return addresses;
}

}  // namespace velmora::test
