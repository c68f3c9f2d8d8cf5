#include "area/area_resolution.h"

#include <algorithm>
#include <charconv>
#include <string>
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
    Cp932String hokkaido = ToCp932("北海道");
    // Hokkaido's subprefectures, which some addresses write before the municipality: the names
    // of today's offices and of the 支庁 before 2010 (網走 is now オホーツク), with any of the
    // three words.
    std::vector<Cp932String> subprefectures = [] {
        std::vector<Cp932String> offices;
        for (const char* name : {"空知", "石狩", "後志", "胆振", "日高", "渡島", "檜山", "上川",
                                 "留萌", "宗谷", "オホーツク", "網走", "十勝", "釧路", "根室"}) {
            for (const char* office : {"総合振興局", "振興局", "支庁"}) {
                offices.push_back(ToHalfWidth(ToCp932(std::string(name) + office)));
            }
        }
        return offices;
    }();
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

Cp932String AddressAsSplit(Cp932View address) {
    return DropPostalCode(ReplaceAllCp932(ToHalfWidth(address), " ", ""));
}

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

Result<void> AreaResolution::LongestNameAtStart(Cp932View area, Cp932View text, Cp932String& name) {
    if (auto taken = Take(database_.LongestCityAtStart(area, text), name); !taken.has_value())
        return taken;
    if (!name.empty()) return Done();
    return Take(database_.LongestShortFormAtStart(area, text), name);
}

Result<void> AreaResolution::SplitAddress(Cp932View address) {
    rowArea_.clear();
    rowCity_.clear();
    if (address.size() < 8) {
        // Too short for the rule, but a prefecture alone (大阪府) still narrows the search to it,
        // and a municipality's name (関市巾, 町田市) still tells the municipality.
        Cp932String text = ReplaceAllCp932(ToHalfWidth(address), " ", "");
        if (text.empty()) return Done();
        Cp932String code;
        if (auto taken = Take(database_.AreaCode(text), code); !taken.has_value()) return taken;
        if (!code.empty()) {
            rowArea_ = std::move(text);
            return Done();
        }
        if (auto taken = LongestNameAtStart({}, text, rowCity_); !taken.has_value()) return taken;
        if (rowCity_.empty()) return Done();
        return Take(database_.SoleAreaOfCity(rowCity_), rowArea_);
    }

    Cp932String rest = AddressAsSplit(address);

    // The prefecture stands at fixed byte positions: three characters, or four ending in 県.
    Cp932String area;
    const auto& suffixes = Marks().areaSuffixes;
    if (std::any_of(suffixes.begin(), suffixes.end(),
                    [&rest](const Cp932String& mark) { return MarkAt(rest, 4, mark); })) {
        area = rest.substr(0, 6);
    } else if (MarkAt(rest, 6, Marks().prefecture)) {
        area = rest.substr(0, 8);
    }
    if (!area.empty()) {
        // Those positions also read 太宰府市 as 太宰府 and 東諸県郡 as 東諸県: what is no
        // prefecture, in front of a municipality's name, is part of that name.
        Cp932String code;
        if (auto taken = Take(database_.AreaCode(area), code); !taken.has_value()) return taken;
        if (code.empty()) {
            Cp932String name;
            if (auto taken = LongestNameAtStart({}, rest, name); !taken.has_value()) return taken;
            if (!name.empty()) area.clear();
        }
    }
    if (!area.empty()) {
        rest.erase(0, area.size());
        rowArea_ = std::move(area);
    }

    // 北海道後志総合振興局余市郡余市町: the subprefecture is no part of the municipality.
    if (rowArea_.empty() || rowArea_ == Marks().hokkaido) {
        for (const Cp932String& office : Marks().subprefectures) {
            if (Cp932View(rest).starts_with(office)) {
                rest.erase(0, office.size());
                break;
            }
        }
    }

    rowCity_ = CityBySuffix(rest);
    if (!rowCity_.empty()) {
        // The suffix rule cuts 市川市 to 市 and 四日市市 to 四日市. What it gives stands when it is
        // a real municipality; otherwise the longest real one at the start of the rest is meant,
        // else the longest short form (市川町 of 神崎郡市川町, 三宅村 of 三宅島三宅村).
        Cp932String known;
        if (auto taken = Take(database_.KnownCity(rowArea_, rowCity_), known); !taken.has_value())
            return taken;
        if (known.empty()) {
            Cp932String longest;
            if (auto taken = LongestNameAtStart(rowArea_, rest, longest); !taken.has_value())
                return taken;
            if (!longest.empty()) rowCity_ = longest;
        }
    }

    // Without a prefecture the municipality tells it, when it lies in one prefecture only: 府中市
    // (東京都, 広島県) or 森町 (北海道, 静岡県) leave the prefecture unknown.
    if (rowArea_.empty() && !rowCity_.empty()) {
        return Take(database_.SoleAreaOfCity(rowCity_), rowArea_);
    }
    return Done();
}

Result<void> AreaResolution::LookupAreaCode() {
    lookupCode_.clear();
    return Take(database_.AreaCode(rowArea_), lookupCode_);
}

Result<void> AreaResolution::LookupCityCode() {
    lookupCode_.clear();
    cityInData_.clear();
    if (auto taken = Take(database_.CityCode(rowArea_, rowCity_), lookupCode_); !taken.has_value())
        return taken;
    if (!lookupCode_.empty()) {
        cityInData_ = rowCity_;
        return Done();
    }
    // A short form has the code of the one municipality of the prefecture it stands for.
    if (auto taken = Take(database_.FullNameOfShortForm(rowArea_, rowCity_), cityInData_);
        !taken.has_value()) {
        return taken;
    }
    if (cityInData_.empty()) return Done();
    return Take(database_.CityCode(rowArea_, cityInData_), lookupCode_);
}

}  // namespace velmora
