#include "area/area_resolution.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "text/cp932_text.h"
#include "text/encoding.h"
#include "text/half_width.h"

namespace velmora {
namespace {

// The marks this rule looks for, in code page 932.
struct AreaMarks {
    Cp932String postal = ToCp932("〒");
    std::vector<Cp932String> areaSuffixes{ToCp932("都"), ToCp932("道"), ToCp932("府"),
                                          ToCp932("県")};
    Cp932String prefecture = ToCp932("県");
    std::vector<Cp932String> citySuffixes{ToCp932("区"), ToCp932("市"), ToCp932("町"),
                                          ToCp932("村")};
};

const AreaMarks& Marks() {
    static const AreaMarks marks;
    return marks;
}

bool MarkAt(Cp932View text, std::size_t offset, Cp932View mark) {
    return text.size() >= offset + mark.size() && text.substr(offset, mark.size()) == mark;
}

// Seven bytes that read as a whole number, as a postal code does once its "-" is gone; -1 is
// the conversion's own answer for "no number", so it counts as none.
bool StartsWithSevenDigitNumber(Cp932View text) {
    if (text.size() < 7) return false;
    Cp932View head = text.substr(0, 7);
    if (head.front() == '+') head.remove_prefix(1);
    long value = 0;
    const auto [end, error] = std::from_chars(head.data(), head.data() + head.size(), value);
    return error == std::errc() && end == head.data() + head.size() && value != -1;
}

// Removes the postal mark, the postal code's first "-" and its seven digits.
Cp932String DropPostalCode(Cp932String text) {
    if (!ContainsCp932(text, Marks().postal)) return text;
    text = ReplaceAllCp932(text, Marks().postal, "");
    if (const std::size_t dash = FindCp932(text, "-"); dash != Cp932String::npos) {
        text.erase(dash, 1);
    }
    if (StartsWithSevenDigitNumber(text)) text = Cp932String(TrimBlanks(text.substr(7)));
    return text;
}

}  // namespace

Cp932String CityBySuffix(Cp932View addressAfterArea) {
    for (const Cp932String& mark : Marks().citySuffixes) {
        if (const std::size_t at = FindCp932(addressAfterArea, mark); at != Cp932String::npos) {
            return Cp932String(addressAfterArea.substr(0, at + mark.size()));
        }
    }
    return {};
}

Result<void> AreaResolution::Take(ReferenceDatabase::Answer answer, Cp932String& target) {
    if (!answer) return std::move(answer).error();
    target = std::move(*answer);
    return Done();
}

Result<void> AreaResolution::SplitAddress(Cp932View address) {
    rowArea_.clear();
    rowCity_.clear();
    if (address.size() < 8) return Done();

    Cp932String rest = DropPostalCode(ReplaceAllCp932(ToHalfWidth(address), " ", ""));

    // The prefecture stands at fixed byte positions: three characters, or four ending in 県.
    const auto& suffixes = Marks().areaSuffixes;
    if (std::any_of(suffixes.begin(), suffixes.end(),
                    [&rest](const Cp932String& mark) { return MarkAt(rest, 4, mark); })) {
        rowArea_ = rest.substr(0, 6);
        rest.erase(0, 6);
    } else if (MarkAt(rest, 6, Marks().prefecture)) {
        rowArea_ = rest.substr(0, 8);
        rest.erase(0, 8);
    }

    rowCity_ = CityBySuffix(rest);
    if (!rowCity_.empty()) {
        // The suffix rule cuts 市川市 to 市 and 四日市市 to 四日市. What it gives stands when it is
        // a real municipality; otherwise the longest real one at the start of the rest is meant.
        Cp932String known;
        if (auto taken = Take(database_.KnownCity(rowArea_, rowCity_), known); !taken.has_value())
            return taken;
        if (known.empty()) {
            Cp932String longest;
            if (auto taken = Take(database_.LongestCityAtStart(rowArea_, rest), longest);
                !taken.has_value()) {
                return taken;
            }
            if (!longest.empty()) rowCity_ = longest;
        }
    }

    if (rowArea_.empty() && !rowCity_.empty()) {
        return Take(database_.AreaNameOfCityPrefix(rowCity_), rowArea_);
    }
    return Done();
}

Result<void> AreaResolution::LookupAreaCode() {
    lookupCode_.clear();
    return Take(database_.AreaCode(rowArea_), lookupCode_);
}

Result<void> AreaResolution::LookupCityCode() {
    lookupCode_.clear();
    return Take(database_.CityCode(rowArea_, rowCity_), lookupCode_);
}

}  // namespace velmora
