// How often an address resolves to the right prefecture and municipality codes.
//
// Generated addresses: the current area resolution against the plain suffix rule it mended. The
// addresses are generated from the reference data with a fixed seed, so every run measures the
// same list.
//
// Real addresses: every town of a Japan Post town list (tests/data/towns/towns.tsv, or the whole
// list that its extract_towns.mjs writes with --all) after its municipality, written in full,
// without the district (郡), without the prefecture and without either. An address is right when
// both codes are; one that names a municipality several prefectures (or districts) share and
// leaves out what tells them apart is right when it gets no municipality code and no guessed
// prefecture.
//
//   velmora_address_accuracy [--data DIR] [--db FILE] [--count N] [--write-list FILE]
//                            [--towns FILE] [--misses]

#include <algorithm>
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

#include "area/area_resolution.h"
#include "area/reference_database.h"
#include "support/generated_addresses.h"
#include "text/cp932_text.h"
#include "text/encoding.h"
#include "text/half_width.h"

namespace velmora {
namespace {

using test::Dice;
using test::FullWidth;
using test::ReadPlainCsv;

// One municipality row of t02_city.csv; areaKey is the prefecture key that links it to
// ReferenceData::areas, and code is the municipality code an address built from it must resolve
// to.
struct City {
    int areaKey = 0;
    std::string name;  // UTF-8
    std::string code;
};

// Both CSV files as they stand; areas is a std::map, so iterating it visits prefectures in
// ascending key order, which fixes the order in which GenerateSamples picks them.
struct ReferenceData {
    std::map<int, std::string> areas;  // UTF-8 names by key
    std::vector<City> cities;
};

// One generated address with the codes it must resolve to; kind is the shape GenerateSamples
// chose, with ", no prefecture" appended when the prefecture was left out.
struct Sample {
    std::string address;  // UTF-8
    std::string areaCode;
    std::string cityCode;
    std::string kind;
};

// Codes as a resolver returns them, an empty string standing for no code found.
struct Codes {
    Cp932String area;
    Cp932String city;
};

// Column 0 of each row goes through std::stoi, so a non-numeric key throws, and row.at throws on a
// row with too few columns.
ReferenceData LoadReferenceData(const std::filesystem::path& folder) {
    ReferenceData data;
    for (const auto& row : ReadPlainCsv(folder / "t01_area.csv")) {
        data.areas[std::stoi(row.at(0))] = row.at(1);
    }
    for (const auto& row : ReadPlainCsv(folder / "t02_city.csv")) {
        data.cities.push_back({std::stoi(row.at(0)), row.at(1), row.at(2)});
    }
    return data;
}

// The digits come from the shared dice, so they are part of the seeded sequence; Digits(dice, 3)
// can give e.g. "042", with its leading zero kept.
std::string Digits(Dice& dice, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('0' + dice.Below(10));
    return text;
}

// What follows the municipality. Several hold 町, 地区 or 市 again, as real streets do.
std::string Street(Dice& dice) {
    // The place and all three numbers are drawn before the shape, so every shape uses the same
    // number of draws and later samples get the same dice whichever shape comes up.
    const std::string place = dice.Pick(test::StreetPlaces());
    const std::string a = std::to_string(1 + dice.Below(9));
    const std::string b = std::to_string(1 + dice.Below(30));
    const std::string c = std::to_string(1 + dice.Below(20));
    // With place X, a=3, b=12, c=5: case 0 gives X3丁目12-5, case 2 大字X12番地, case 3 X地区3-12 and the
    // default X3条西12丁目.
    switch (dice.Below(7)) {
        case 0:
            return place + a + "丁目" + b + "-" + c;
        case 1:
            return place + a + "-" + b + "-" + c;
        case 2:
            return "大字" + place + b + "番地";
        case 3:
            return place + "地区" + a + "-" + b;
        case 4:
            return "字" + place + b + "番地" + c;
        case 5:
            return place + a + "丁目" + b + "番" + c + "号";
        default:
            return place + a + "条西" + b + "丁目";
    }
}

// Turns a prefecture key into the two-digit code the resolvers return, e.g. key 1 gives "01" and
// key 47 gives "47".
std::string TwoDigits(int key) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", key);
    return text;
}

// The fixed seed makes the same data and wanted give the same list; the result holds every
// early-suffix municipality twice even when that alone exceeds wanted.
std::vector<Sample> GenerateSamples(const ReferenceData& data, std::size_t wanted) {
    Dice dice(20240601);
    std::map<std::string, int> nameCount;
    // Counts the municipalities that share each name, so that a name found in more than one place
    // is always written with its prefecture further down.
    for (const City& city : data.cities) ++nameCount[city.name];
    // Names that hold 市, 町 or 区 before their own suffix: the case the mend is for.
    std::vector<const City*> earlySuffix;
    for (const City& city : data.cities) {
        const Cp932String cp932 = ToCp932(city.name);
        // CityBySuffix cuts at the first suffix, so a name it shortens, such as one holding 市
        // before a final 区, is where the two rules part.
        if (CityBySuffix(cp932) != cp932) earlySuffix.push_back(&city);
    }

    std::vector<std::pair<const City*, std::string>> chosen;  // city and what it stands for
    for (const City* city : earlySuffix) chosen.emplace_back(city, "early suffix");
    // The second copy draws its own postal code, width and street, so the pair usually test
    // different forms of the same municipality.
    for (const City* city : earlySuffix) chosen.emplace_back(city, "early suffix");
    std::size_t round = 0;
    // Skipped entirely when the early-suffix entries already reach wanted.
    while (chosen.size() < wanted) {
        // Round by round, one municipality of every prefecture, of a kind that changes per round.
        for (const auto& [key, area] : data.areas) {
            // Stops mid-round once enough are chosen, so the last round may cover only the lowest
            // prefecture keys.
            if (chosen.size() >= wanted) break;
            std::vector<const City*> wards, districts, others;
            for (const City& city : data.cities) {
                if (city.areaKey != key) continue;
                // A ward is a name holding 市 and ending in 区; this test comes before the 郡 one, so
                // a ward never lands among the districts.
                const bool ward =
                    city.name.find("市") != std::string::npos && city.name.ends_with("区");
                if (ward) {
                    wards.push_back(&city);
                } else if (city.name.find("郡") != std::string::npos) {
                    districts.push_back(&city);
                } else {
                    others.push_back(&city);
                }
            }
            const std::vector<const City*>* pool = &others;
            std::string kind = "city";
            // Round 0 takes a plain municipality, round 1 a ward, round 2 a district town or
            // village; a prefecture without the wanted kind falls back to others with kind "city".
            if (round % 3 == 1 && !wards.empty()) {
                pool = &wards;
                kind = "ward";
            } else if (round % 3 == 2 && !districts.empty()) {
                pool = &districts;
                kind = "district town or village";
            }
            // A prefecture with nothing in the pool is skipped for this round without a draw.
            if (pool->empty()) continue;
            chosen.emplace_back(dice.Pick(*pool), kind);
        }
        ++round;
    }

    std::vector<Sample> samples;
    for (const auto& [city, kind] : chosen) {
        Sample sample;
        sample.areaCode = TwoDigits(city->areaKey);
        sample.cityCode = city->code;
        sample.kind = kind;
        // Only a name that is unique in the country tells its prefecture by itself.
        const bool withArea = nameCount[city->name] > 1 || !dice.Percent(20);
        // One flag widens both the postal code and the street, so an address never mixes widths
        // between them.
        const bool fullWidth = dice.Percent(30);
        std::string address;
        if (dice.Percent(30)) {
            const std::string postal = Digits(dice, 3) + "-" + Digits(dice, 4);
            address += "〒" + (fullWidth ? FullWidth(postal) : postal);
            // The separator after the postal code is none, a half-width space or a full-width one.
            if (dice.Percent(50)) address += dice.Percent(50) ? " " : "　";
        }
        if (withArea) {
            address += data.areas.at(city->areaKey);
            if (dice.Percent(15)) address += " ";
        } else {
            sample.kind += ", no prefecture";
        }
        const std::string street = Street(dice);
        // The municipality name is never widened; only the street after it can be.
        address += city->name + (fullWidth ? FullWidth(street) : street);
        sample.address = address;
        samples.push_back(std::move(sample));
    }
    return samples;
}

// The rule before the mend: the postal code and the prefecture as now, then the municipality up to
// the first 区, else 市, 町 or 村, with no check against the known municipalities.
Codes ResolveBySuffix(ReferenceDatabase& database, Cp932View cp932Address) {
    static const Cp932String kPostal = ToCp932("〒");
    static const std::vector<Cp932String> kAreaSuffixes{ToCp932("都"), ToCp932("道"), ToCp932("府"),
                                                        ToCp932("県")};
    static const Cp932String kPrefecture = ToCp932("県");
    Codes codes;
    // Under eight bytes, four double-byte characters, the address gets no codes at all.
    if (cp932Address.size() < 8) return codes;
    // Spaces are dropped, so a postal code and prefecture run together: 〒123-4567 東京都 becomes
    // 〒1234567東京都.
    Cp932String rest = ReplaceAllCp932(ToHalfWidth(cp932Address), " ", "");
    if (ContainsCp932(rest, kPostal)) {
        rest = ReplaceAllCp932(rest, kPostal, "");
        // Only the first dash goes, the one inside the postal code, so dashes in the street
        // remain.
        if (const std::size_t dash = FindCp932(rest, "-"); dash != Cp932String::npos) {
            rest.erase(dash, 1);
        }
        const bool sevenDigits =
            rest.size() >= 7 && std::all_of(rest.begin(), rest.begin() + 7,
                                            [](char c) { return c >= '0' && c <= '9'; });
        // Seven ASCII digits are cut only when all seven are there; otherwise the text stays as it
        // stood after 〒.
        if (sevenDigits) rest = Cp932String(TrimBlanks(Cp932View(rest).substr(7)));
    }
    Cp932String area;
    // Compares a mark at a byte offset; the size check keeps a short text from being compared past
    // its end.
    const auto markAt = [&rest](std::size_t offset, const Cp932String& mark) {
        return rest.size() >= offset + mark.size() && rest.compare(offset, mark.size(), mark) == 0;
    };
    // Kanji take two bytes in code page 932: 東京都 has 都 at offset 4 and takes six bytes, 神奈川県 has 県
    // at offset 6 and takes eight.
    if (std::any_of(kAreaSuffixes.begin(), kAreaSuffixes.end(),
                    [&](const Cp932String& mark) { return markAt(4, mark); })) {
        area = rest.substr(0, 6);
        rest.erase(0, 6);
    } else if (markAt(6, kPrefecture)) {
        area = rest.substr(0, 8);
        rest.erase(0, 8);
    }
    const Cp932String city = CityBySuffix(rest);
    // With no prefecture written, the database is asked for the prefecture whose municipality
    // begins with the cut name.
    if (area.empty() && !city.empty()) area = database.AreaNameOfCityPrefix(city).value_or("");
    if (!area.empty()) codes.area = database.AreaCode(area).value_or("");
    // The municipality is looked up with whatever area was found, which may still be empty.
    if (!city.empty()) codes.city = database.CityCode(area, city).value_or("");
    return codes;
}

Codes ResolveMended(AreaResolution& resolution, Cp932View cp932Address) {
    Codes codes;
    // A failed split ends the program with status 1, so no tally is ever printed for part of a
    // list.
    if (const auto split = resolution.SplitAddress(cp932Address); !split.has_value()) {
        std::fprintf(stderr, "%s\n", split.error().detail.c_str());
        std::exit(1);
    }
    // LookupCode is read straight after each lookup, since the same call yields the prefecture
    // code and then the municipality code.
    if (!resolution.RowArea().empty() && resolution.LookupAreaCode().has_value()) {
        codes.area = resolution.LookupCode();
    }
    if (!resolution.RowCity().empty() && resolution.LookupCityCode().has_value()) {
        codes.city = resolution.LookupCode();
    }
    return codes;
}

struct Tally {
    std::size_t area = 0;
    std::size_t city = 0;
    // A municipality counts only when the prefecture code is right as well, so city never exceeds
    // area.
    void Count(const Sample& sample, const Codes& codes) {
        const bool areaRight = BytesOf(codes.area) == sample.areaCode;
        area += areaRight ? 1 : 0;
        city += (areaRight && BytesOf(codes.city) == sample.cityCode) ? 1 : 0;
    }
};

// Part 3 of whole 4 gives " 75.0%"; a zero whole prints 0.0% instead of dividing.
std::string Percent(std::size_t part, std::size_t whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%5.1f%%", whole == 0 ? 0.0 : 100.0 * part / whole);
    return text;
}

// Counts per address form; every address adds to count and to exactly one of toldApart and
// ambiguous.
struct FormTally {
    std::size_t count = 0;
    std::size_t right = 0;
    std::size_t toldApart = 0;       // of those that can be: with both codes
    std::size_t rightToldApart = 0;  // of those: right
    std::size_t ambiguous = 0;       // that cannot be: left without codes is right
    std::size_t rightAmbiguous = 0;
};

// Unlike Percent, a zero whole prints 100%, so a column with no addresses reads as full; Ratio(3,
// 4) gives "      3 of       4   75.000%".
std::string Ratio(std::size_t part, std::size_t whole) {
    char text[48];
    std::snprintf(text, sizeof text, "%7zu of %7zu %8.3f%%", part, whole,
                  whole == 0 ? 100.0 : 100.0 * part / whole);
    return text;
}

void MeasureTownAddresses(AreaResolution& resolution, const std::filesystem::path& dataFolder,
                          const std::filesystem::path& townsPath, bool showMisses) {
    const test::TownReference reference = test::ReadTownReference(dataFolder);
    const auto towns = test::ReadTowns(townsPath);
    // Same seed as GenerateSamples, so the town addresses are the same on every run over the same
    // list.
    const std::vector<test::TownAddress> addresses =
        test::MakeTownAddresses(reference, towns, 20240601);
    std::map<test::AddressForm, FormTally> tallies;
    for (const test::TownAddress& address : addresses) {
        const std::string cp932 = Utf8ToCp932(address.address);
        const Codes codes = ResolveMended(resolution, AsCp932(cp932));
        // Both codes must match exactly, so where the expected municipality code is empty, the
        // resolver must return an empty one too.
        const bool right =
            BytesOf(codes.area) == address.areaCode && BytesOf(codes.city) == address.cityCode;
        FormTally& tally = tallies[address.form];
        ++tally.count;
        tally.right += right;
        // An empty expected municipality code marks an address that cannot be told apart.
        if (address.cityCode.empty()) {
            ++tally.ambiguous;
            tally.rightAmbiguous += right;
        } else {
            ++tally.toldApart;
            tally.rightToldApart += right;
        }
        if (showMisses && !right) {
            std::printf("miss (%s): %s  want %s/%s  got %s/%s\n",
                        test::AddressFormName(address.form), address.address.c_str(),
                        address.areaCode.c_str(), address.cityCode.c_str(), codes.area.c_str(),
                        codes.city.c_str());
        }
    }

    std::size_t ambiguousNames = 0;
    std::size_t namesInTwoDistricts = 0;
    // Counts names whose set of prefectures holds more than one; the next loop counts keys naming
    // more than one municipality.
    for (const auto& [name, areas] : reference.areasOfName) ambiguousNames += areas.size() > 1;
    for (const auto& [key, cities] : reference.citiesOfNameInArea) {
        namesInTwoDistricts += cities > 1;
    }
    std::printf("\nreal addresses: %zu towns of %s, %zu addresses\n", towns.size(),
                townsPath.filename().string().c_str(), addresses.size());
    std::printf(
        "names (in full or without district) in several prefectures: %zu; "
        "names without district in two districts of one prefecture: %zu\n",
        ambiguousNames, namesInTwoDistricts);
    std::printf("%-34s %28s %28s %28s\n", "", "right", "told apart: right",
                "not told apart: no codes");
    // Forms print in this fixed order; tallies[form] inserts an empty tally for a form with no
    // address, which Ratio shows as 100%.
    for (const test::AddressForm form :
         {test::AddressForm::Full, test::AddressForm::WithoutDistrict,
          test::AddressForm::WithoutPrefecture, test::AddressForm::WithoutEither}) {
        const FormTally& tally = tallies[form];
        std::printf("%-34s %28s %28s %28s\n", test::AddressFormName(form),
                    Ratio(tally.right, tally.count).c_str(),
                    Ratio(tally.rightToldApart, tally.toldApart).c_str(),
                    Ratio(tally.rightAmbiguous, tally.ambiguous).c_str());
    }
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    using namespace velmora;
    // Defaults come from build-time macros, each of which an option can override.
    std::filesystem::path dataFolder = VELMORA_REFERENCE_DATA_DIR;
    std::filesystem::path databasePath = VELMORA_REFERENCE_DB;
    std::filesystem::path listPath;
    std::filesystem::path townsPath = VELMORA_TOWNS_FILE;
    std::size_t count = 240;
    bool showMisses = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // An option that needs a value but comes last falls through to the usage message and exit
        // status 2.
        const bool hasValue = i + 1 < argc;
        if (option == "--data" && hasValue) {
            dataFolder = argv[++i];
        } else if (option == "--db" && hasValue) {
            databasePath = argv[++i];
        } else if (option == "--count" && hasValue) {
            // strtoul gives 0 for text that is not a number, and GenerateSamples then returns only
            // the early-suffix entries.
            count = std::strtoul(argv[++i], nullptr, 10);
        } else if (option == "--write-list" && hasValue) {
            listPath = argv[++i];
        } else if (option == "--towns" && hasValue) {
            townsPath = argv[++i];
        } else if (option == "--misses") {
            showMisses = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--data DIR] [--db FILE] [--count N] [--write-list FILE] "
                         "[--towns FILE] [--misses]\n",
                         argv[0]);
            return 2;
        }
    }
    // Checked before any data is loaded, so a missing database ends with status 1 and no output.
    if (!std::filesystem::exists(databasePath)) {
        std::fprintf(stderr, "no reference database at %s\n", databasePath.c_str());
        return 1;
    }

    const ReferenceData data = LoadReferenceData(dataFolder);
    const std::vector<Sample> samples = GenerateSamples(data, count);
    // The list is written as UTF-8, tab-separated, before the database is opened, so it is written
    // even when resolution later fails.
    if (!listPath.empty()) {
        std::ofstream out(listPath, std::ios::binary);
        out << "address\tprefecture code\tmunicipality code\tkind\n";
        for (const Sample& s : samples) {
            out << s.address << '\t' << s.areaCode << '\t' << s.cityCode << '\t' << s.kind << '\n';
        }
    }

    ReferenceDatabase database(databasePath);
    AreaResolution resolution(database);
    Tally before;
    Tally after;
    std::map<std::string, std::pair<Tally, Tally>> byKind;
    std::map<std::string, std::size_t> kindCount;
    std::set<std::string> areasCovered;
    for (const Sample& sample : samples) {
        const std::string address = Utf8ToCp932(sample.address);
        // Both rules get the same code page 932 bytes, so the tallies compare the rules and
        // nothing else.
        const Codes suffix = ResolveBySuffix(database, AsCp932(address));
        const Codes mended = ResolveMended(resolution, AsCp932(address));
        before.Count(sample, suffix);
        after.Count(sample, mended);
        // The kind is cut at its first comma, and any sample without prefecture is grouped apart:
        // "ward, no prefecture" counts under "no prefecture".
        std::string kind = sample.kind.substr(0, sample.kind.find(','));
        if (sample.kind.find("no prefecture") != std::string::npos) kind = "no prefecture";
        byKind[kind].first.Count(sample, suffix);
        byKind[kind].second.Count(sample, mended);
        ++kindCount[kind];
        areasCovered.insert(sample.areaCode);
        // A miss is judged on the mended rule alone, as any code that differs; the suffix rule's
        // codes are printed beside it.
        const bool miss =
            BytesOf(mended.area) != sample.areaCode || BytesOf(mended.city) != sample.cityCode;
        if (showMisses && miss) {
            std::printf("miss: %s  want %s/%s  suffix %s/%s  mended %s/%s\n",
                        sample.address.c_str(), sample.areaCode.c_str(), sample.cityCode.c_str(),
                        suffix.area.c_str(), suffix.city.c_str(), mended.area.c_str(),
                        mended.city.c_str());
        }
    }

    const std::size_t total = samples.size();
    std::printf("addresses: %zu, prefectures covered: %zu of %zu\n", total, areasCovered.size(),
                data.areas.size());
    std::printf("%-28s %22s %22s\n", "", "prefecture code right", "municipality right");
    // Percentages are of all samples, the doubled early-suffix entries included.
    std::printf("%-28s %12zu %s %12zu %s\n", "suffix rule (before)", before.area,
                Percent(before.area, total).c_str(), before.city,
                Percent(before.city, total).c_str());
    std::printf("%-28s %12zu %s %12zu %s\n", "mended rule (current)", after.area,
                Percent(after.area, total).c_str(), after.city, Percent(after.city, total).c_str());
    std::printf("\nmunicipality right, by kind:  before -> after (of n)\n");
    for (const auto& [kind, tallies] : byKind) {
        std::printf("  %-26s %4zu -> %4zu  (of %zu)\n", kind.c_str(), tallies.first.city,
                    tallies.second.city, kindCount[kind]);
    }

    // The town addresses reuse the same resolution, after the generated ones.
    MeasureTownAddresses(resolution, dataFolder, townsPath, showMisses);
    return 0;
}
