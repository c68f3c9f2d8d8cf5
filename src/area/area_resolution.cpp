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
    std::string postal = Utf8ToCp932("〒");
    std::vector<std::string> areaSuffixes{Utf8ToCp932("都"), Utf8ToCp932("道"), Utf8ToCp932("府"),
                                          Utf8ToCp932("県")};
    std::string prefecture = Utf8ToCp932("県");
    std::vector<std::string> citySuffixes{Utf8ToCp932("区"), Utf8ToCp932("市"), Utf8ToCp932("町"),
                                          Utf8ToCp932("村")};
};

const AreaMarks& Marks() {
    static const AreaMarks marks;
    return marks;
}

bool MarkAt(std::string_view text, std::size_t offset, std::string_view mark) {
    return text.size() >= offset + mark.size() && text.substr(offset, mark.size()) == mark;
}

// Seven bytes that read as a whole number, as a postal code does once its "-" is gone; -1 is
// the conversion's own answer for "no number", so it counts as none.
bool StartsWithSevenDigitNumber(std::string_view text) {
    if (text.size() < 7) return false;
    std::string_view head = text.substr(0, 7);
    if (head.front() == '+') head.remove_prefix(1);
    long value = 0;
    const auto [end, error] = std::from_chars(head.data(), head.data() + head.size(), value);
    return error == std::errc() && end == head.data() + head.size() && value != -1;
}

// Removes the postal mark, the postal code's first "-" and its seven digits.
std::string DropPostalCode(std::string text) {
    if (!ContainsCp932(text, Marks().postal)) return text;
    text = ReplaceAllCp932(text, Marks().postal, "");
    if (const std::size_t dash = FindCp932(text, "-"); dash != std::string::npos) {
        text.erase(dash, 1);
    }
    if (StartsWithSevenDigitNumber(text)) text = std::string(TrimBlanks(text.substr(7)));
    return text;
}

}  // namespace

std::string CityBySuffix(std::string_view addressAfterArea) {
    for (const std::string& mark : Marks().citySuffixes) {
        if (const std::size_t at = FindCp932(addressAfterArea, mark); at != std::string::npos) {
            return std::string(addressAfterArea.substr(0, at + mark.size()));
        }
    }
    return {};
}

Result<void> AreaResolution::Take(ReferenceDatabase::Answer answer, std::string& target) {
    if (!answer) return std::move(answer).error();
    target = std::move(*answer);
    return Done();
}

Result<void> AreaResolution::SplitAddress(std::string_view address) {
    rowArea_.clear();
    rowCity_.clear();
    if (address.size() < 8) return Done();

    std::string rest = DropPostalCode(ReplaceAllCp932(ToHalfWidth(address), " ", ""));

    // The prefecture stands at fixed byte positions: three characters, or four ending in 県.
    const auto& suffixes = Marks().areaSuffixes;
    if (std::any_of(suffixes.begin(), suffixes.end(),
                    [&rest](const std::string& mark) { return MarkAt(rest, 4, mark); })) {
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
        std::string known;
        if (auto taken = Take(database_.KnownCity(rowArea_, rowCity_), known); !taken.has_value())
            return taken;
        if (known.empty()) {
            std::string longest;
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
