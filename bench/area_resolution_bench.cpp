// Speed of the area resolution as a run uses it (split the address, then the prefecture's and the
// municipality's codes), in addresses per second:
//   DistinctAddresses  every address new, as in a list of different companies; the same
//                      municipalities come again, so their lookups repeat;
//   UnseenAddresses    every address also sends the lookups text they were never given: the
//                      suffix rule cuts at the 地区 of a street with a number of its own, so the
//                      municipality is checked, and found at the start, anew each time;
//   RepeatedAddresses  the same thousand addresses again and again;
//   FirstLookup        a new ReferenceDatabase answering its first lookup.
// The addresses are generated from the reference data with a fixed seed, in the shapes
// address_accuracy.cpp uses, each with a number of its own.
//
//   velmora_area_resolution_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "area/area_resolution.h"
#include "area/reference_database.h"
#include "support/generated_addresses.h"
#include "text/encoding.h"

namespace velmora {
namespace {

using test::FullWidth;
using test::ReadPlainCsv;

struct City {
    std::string areaName;  // UTF-8
    std::string name;
};

std::vector<City> LoadCities() {
    const std::filesystem::path folder = VELMORA_REFERENCE_DATA_DIR;
    std::map<std::string, std::string> areas;
    for (const auto& row : ReadPlainCsv(folder / "t01_area.csv")) areas[row.at(0)] = row.at(1);
    std::vector<City> cities;
    for (const auto& row : ReadPlainCsv(folder / "t02_city.csv")) {
        cities.push_back({areas.at(row.at(0)), row.at(1)});
    }
    return cities;
}

// Code page 932 addresses, all different: the number `own` is the address's own.
std::vector<std::string> GenerateAddresses(std::size_t count, bool unseen) {
    const std::vector<std::string>& kPlaces = test::StreetPlaces();
    std::vector<City> cities = LoadCities();
    // A ward's own 区 would come before the street's.
    if (unseen) std::erase_if(cities, [](const City& city) { return city.name.ends_with("区"); });
    std::mt19937 dice(20240601);
    const auto below = [&dice](std::size_t bound) { return dice() % bound; };
    std::vector<std::string> addresses;
    addresses.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const City& city = cities[below(cities.size())];
        const std::string place = kPlaces[below(kPlaces.size())];
        const std::string own = std::to_string(i);
        const std::string a = std::to_string(1 + below(9));
        std::string street;
        switch (unseen ? 4 : below(4)) {
            case 0:
                street = place + a + "丁目" + own;
                break;
            case 1:
                street = place + "地区" + a + "-" + own;
                break;
            case 2:
                street = "大字" + place + own + "番地";
                break;
            case 3:
                street = place + a + "条西" + own;
                break;
            default:
                street = place + own + "地区" + a;
                break;
        }
        const bool wide = below(100) < 30;
        std::string address;
        if (below(100) < 30) {
            const std::string postal =
                std::to_string(100 + below(900)) + "-" + std::to_string(1000 + below(9000));
            address += "〒" + (wide ? FullWidth(postal) : postal) + " ";
        }
        if (below(100) < 80) address += city.areaName;
        address += city.name + (wide ? FullWidth(street) : street);
        addresses.push_back(Utf8ToCp932(address));
    }
    return addresses;
}

// More than any run gets through, so none sees an address twice.
constexpr std::size_t kAddresses = 600000;

// What a run asks for each address with a name to search.
void Resolve(AreaResolution& resolution, const std::string& address) {
    if (!resolution.SplitAddress(AsCp932(address)).has_value()) std::abort();
    if (!resolution.RowArea().empty() && !resolution.LookupAreaCode().has_value()) std::abort();
    if (!resolution.RowCity().empty() && !resolution.LookupCityCode().has_value()) std::abort();
    benchmark::DoNotOptimize(resolution.LookupCode().data());
}

void ResolveAddresses(benchmark::State& state, const std::vector<std::string>& addresses) {
    // A new database for every run, so that no run finds answers an earlier one left behind;
    // its first lookup comes before the clock starts.
    ReferenceDatabase database(VELMORA_REFERENCE_DB);
    if (!database.AreaCode(ToCp932("東京都"))) {
        state.SkipWithError("the reference database cannot be read");
        return;
    }
    AreaResolution resolution(database);
    std::size_t next = 0;
    for (auto _ : state) {
        Resolve(resolution, addresses[next]);
        if (++next == addresses.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void DistinctAddresses(benchmark::State& state) {
    static const std::vector<std::string> addresses = GenerateAddresses(kAddresses, false);
    ResolveAddresses(state, addresses);
}
BENCHMARK(DistinctAddresses)->Unit(benchmark::kMicrosecond);

void UnseenAddresses(benchmark::State& state) {
    static const std::vector<std::string> addresses = GenerateAddresses(kAddresses, true);
    ResolveAddresses(state, addresses);
}
BENCHMARK(UnseenAddresses)->Unit(benchmark::kMicrosecond);

void RepeatedAddresses(benchmark::State& state) {
    static const std::vector<std::string> addresses = GenerateAddresses(1000, false);
    ResolveAddresses(state, addresses);
}
BENCHMARK(RepeatedAddresses)->Unit(benchmark::kMicrosecond);

void FirstLookup(benchmark::State& state) {
    const Cp932String area = ToCp932("東京都");
    const Cp932String text = ToCp932("千代田区千代田1-1");
    for (auto _ : state) {
        ReferenceDatabase database(VELMORA_REFERENCE_DB);
        benchmark::DoNotOptimize(database.LongestCityAtStart(area, text).value_or("").data());
    }
}
BENCHMARK(FirstLookup)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
