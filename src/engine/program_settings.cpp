/*
 * Reads the program's options from the [Config] section of a ProfileFile and writes them back.
 * Reading goes key by key through ReadText, then through ReadBool (ASCII spaces only) or through
 * ReadInt and the enum parsers (Unicode spaces too). A value that does not parse takes a default
 * instead of failing. Writing sets every key except SiteUrl with SetValue, so an existing key
 * keeps its place and spelling.
 */
#include "engine/program_settings.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "site/site_constants.h"

namespace velmora {
namespace {

constexpr std::string_view kSection = "Config";

// The window read these keys through Qt, whose rules users have files for: a number is
// QString::toInt's (ASCII spaces around it, one sign, decimal digits, in int range) and most
// keys were first trimmed by QString::trimmed, which also drops Unicode spaces such as the
// ideographic one a Japanese input method types.

bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Code points only, since ASCII spaces are IsAsciiSpace's; each one listed takes two or three
// UTF-8 bytes, the only lengths OneCodePoint decodes.
bool IsUnicodeSpace(char32_t c) {
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point of the UTF-8 sequence `bytes` when it is exactly one, else nothing.
std::optional<char32_t> OneCodePoint(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // Example: C2 A0 gives 0xA0, while the overlong C0 A0 decodes below 0x80 and is rejected.
    if (bytes.size() == 2 && (byte(0) & 0xE0) == 0xC0 && (byte(1) & 0xC0) == 0x80) {
        const char32_t c = (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
        if (c >= 0x80) return c;
    }
    if (bytes.size() == 3 && (byte(0) & 0xF0) == 0xE0 && (byte(1) & 0xC0) == 0x80 &&
        (byte(2) & 0xC0) == 0x80) {
        // Example: E3 80 80 gives 3 << 12 = 0x3000, the ideographic space.
        const char32_t c = (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        if (c >= 0x800) return c;
    }
    return std::nullopt;
}

// The byte length of the space character `text` starts (or ends) with; 0 when there is none.
std::size_t SpaceAt(std::string_view text, bool atEnd) {
    // Callers pass non-empty text; a one-byte ASCII space is checked before any multi-byte one.
    if (IsAsciiSpace(atEnd ? text.back() : text.front())) return 1;
    // The first or last two bytes, then three, must form exactly one code point; a broken or
    // longer sequence counts as no space.
    for (const std::size_t length : {2, 3}) {
        if (length > text.size()) break;
        const auto c =
            OneCodePoint(atEnd ? text.substr(text.size() - length) : text.substr(0, length));
        if (c && IsUnicodeSpace(*c)) return length;
    }
    return 0;
}

std::string_view TrimSpaces(std::string_view text) {
    // Example: E3 80 80, a space, "5", a space loses three bytes, then one, then one at the end,
    // leaving "5".
    while (!text.empty()) {
        const std::size_t space = SpaceAt(text, false);
        if (space == 0) break;
        text.remove_prefix(space);
    }
    while (!text.empty()) {
        const std::size_t space = SpaceAt(text, true);
        if (space == 0) break;
        text.remove_suffix(space);
    }
    return text;
}

std::optional<int> ParseInt(std::string_view text) {
    while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
    // from_chars takes a minus sign but no plus sign.
    if (text.starts_with('+')) {
        // Example: "+7" gives 7, while "+", "+-7" and "++7" are rejected here before from_chars
        // could accept a second sign.
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text such as "12abc" and values outside int range are both rejected, not cut down.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string ReadText(const ProfileFile& file, std::string_view key) {
    return file.Value(kSection, key).value_or("");
}

// Booleans were never trimmed: only the spaces a number may carry are allowed.
bool ReadBool(const ProfileFile& file, std::string_view key, bool fallback) {
    // Example: "0" is false, "2" and "-1" are true, and "yes" or "" give the fallback.
    const auto number = ParseInt(ReadText(file, key));
    return number ? *number != 0 : fallback;
}

std::optional<int> ReadInt(const ProfileFile& file, std::string_view key) {
    return ParseInt(TrimSpaces(ReadText(file, key)));
}

std::string SiteBase(const ProfileFile& file) {
    const std::string text = ReadText(file, "SiteUrl");
    const std::string_view address = TrimSpaces(text);
    if (!address.starts_with("https://") && !address.starts_with("http://")) {
        return std::string(site::kDefaultSiteBase);
    }
    return std::string(address);
}

}  // namespace

ProgramSettings ReadProgramSettings(const ProfileFile& file) {
    ProgramSettings settings;
    settings.headerRow = ReadBool(file, "SetHeader", true);
    // Example: a missing or bad Wait gives 1, 0 gives 1 and 15 gives 9.
    settings.wait = std::clamp(ReadInt(file, "Wait").value_or(1), 1, 9);
    settings.startRowOn = ReadBool(file, "ChkCount", false);
    // Example: a Count of -3 or a missing key gives "0", and the number is kept as text.
    settings.startRow = std::to_string(std::max(0, ReadInt(file, "Count").value_or(0)));
    settings.listEncoding =
        ParseListEncoding(TrimSpaces(ReadText(file, "ListEncoding"))).value_or(ListEncoding::Auto);
    settings.outputEncoding = ParseOutputEncoding(TrimSpaces(ReadText(file, "OutputEncoding")))
                                  .value_or(OutputEncoding::Cp932);
    settings.source =
        ParseDataSource(TrimSpaces(ReadText(file, "Source"))).value_or(DataSource::Site);
    settings.match = ParseMatchMode(TrimSpaces(ReadText(file, "Match"))).value_or(MatchMode::Exact);
    settings.matchReport = ReadBool(file, "MatchReport", false);
    settings.details = ReadBool(file, "Details", false);
    settings.invoice = ReadBool(file, "Invoice", false);
    settings.keepColumns = ReadBool(file, "KeepColumns", false);
    settings.siteBase = SiteBase(file);
    return settings;
}

void WriteProgramSettings(const ProgramSettings& settings, ProfileFile& file) {
    file.SetValue(kSection, "Wait", std::to_string(settings.wait));
    file.SetValue(kSection, "SetHeader", settings.headerRow ? "1" : "0");
    file.SetValue(kSection, "ChkCount", settings.startRowOn ? "1" : "0");
    // startRow is written as text, trimmed of ASCII and Unicode spaces but not checked as a
    // number; reading clamps it again.
    file.SetValue(kSection, "Count", TrimSpaces(settings.startRow));
    file.SetValue(kSection, "ListEncoding", ListEncodingName(settings.listEncoding));
    file.SetValue(kSection, "OutputEncoding", OutputEncodingName(settings.outputEncoding));
    file.SetValue(kSection, "Source", DataSourceName(settings.source));
    file.SetValue(kSection, "Match", MatchModeName(settings.match));
    file.SetValue(kSection, "MatchReport", settings.matchReport ? "1" : "0");
    file.SetValue(kSection, "Details", settings.details ? "1" : "0");
    file.SetValue(kSection, "Invoice", settings.invoice ? "1" : "0");
    // SiteUrl is not written here, so the line the file already had survives the save unchanged.
    file.SetValue(kSection, "KeepColumns", settings.keepColumns ? "1" : "0");
}

}  // namespace velmora
