// An address of arbitrary bytes through area resolution against the built reference database.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "area/area_resolution.h"
#include "area/reference_database.h"
#include "fuzz_support.h"

using velmora::fuzz::Require;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Without the database every lookup fails and nothing past the first step gets fuzzed.
    Require(std::filesystem::is_regular_file(VELMORA_REFERENCE_DB),
            "the reference database is built (" VELMORA_REFERENCE_DB ")");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static velmora::ReferenceDatabase database{VELMORA_REFERENCE_DB};
    const velmora::Cp932View address = velmora::AsCp932(velmora::fuzz::AsText(data, size));

    velmora::AreaResolution resolution(database);
    // A step fails only when the database does, and this one is sound.
    const auto succeeds = [](const velmora::Result<void>& result, const char* step) {
        if (!result) std::fprintf(stderr, "%s\n", result.error().detail.c_str());
        Require(result.has_value(), step);
    };
    succeeds(resolution.SplitAddress(address), "splitting an address succeeds");
    const velmora::Cp932String city = resolution.RowCity();
    succeeds(resolution.LookupAreaCode(), "the area code lookup succeeds");
    if (address.size() < 8 && !resolution.RowArea().empty() && city.empty()) {
        Require(!resolution.LookupCode().empty(),
                "an address under eight bytes has an area of its own only when it is one");
    }
    if (address.size() < 8 && !city.empty()) {
        const bool known = database.KnownCity({}, city).value_or("") == city ||
                           database.LongestShortFormAtStart({}, city).value_or("") == city;
        Require(known, "an address under eight bytes has a municipality only when it names one");
    }
    succeeds(resolution.LookupCityCode(), "the municipality code lookup succeeds");
    return 0;
}
