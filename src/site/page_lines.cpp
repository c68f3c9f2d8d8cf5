#include "site/page_lines.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "text/cp932_text.h"
#include "text/encoding.h"
#include "text/strip_tags.h"

namespace velmora::site {

std::vector<std::string> LoadPageLines(const std::filesystem::path& responseFile) {
    std::ifstream in(responseFile, std::ios::binary);
    if (!in) return {};
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Unlike a list file, a NUL in a page is kept: everything the site sent is read.
    while (start < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end +
                ((bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

std::string_view LineHead(std::string_view line) { return TrimBlanks(line).substr(0, 3); }

namespace {

// What one reference (the text between "&" and ";") stands for.
std::optional<Cp932String> DecodeReference(Cp932View name) {
    static const std::pair<Cp932View, Cp932View> kNamed[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
    for (const auto& [entity, text] : kNamed) {
        if (name == entity) return Cp932String(text);
    }
    if (name.size() < 2 || name[0] != '#') return std::nullopt;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const Cp932View digits = name.substr(hex ? 2 : 1);
    unsigned long codePoint = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), codePoint, hex ? 16 : 10);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
        codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return std::nullopt;
    }
    std::string utf8;
    AppendCodePointAsUtf8(static_cast<char32_t>(codePoint), utf8);
    return ToCp932(utf8);
}

// Pages write "&", "<" and others as character references; a value is what they stand for.
// Run after the tags are gone, so that an escaped "<b>" stays text.
Cp932String DecodeCharacterReferences(Cp932View cp932) {
    constexpr std::size_t kLongestReference = 10;
    Cp932String text;
    std::size_t pos = 0;
    while (pos < cp932.size()) {
        const std::size_t amp = FindCp932(cp932, "&", pos);
        if (amp == Cp932View::npos) break;
        text.append(cp932.substr(pos, amp - pos));
        // Looked for only as far as a reference can reach: a page of "&" stays linear.
        const std::size_t semicolon =
            cp932.substr(0, std::min(cp932.size(), amp + kLongestReference + 1)).find(';', amp + 1);
        const auto decoded = semicolon != Cp932View::npos && semicolon - amp <= kLongestReference
                                 ? DecodeReference(cp932.substr(amp + 1, semicolon - amp - 1))
                                 : std::nullopt;
        text.append(decoded ? Cp932View(*decoded) : Cp932View("&"));
        pos = decoded ? semicolon + 1 : amp + 1;
    }
    text.append(cp932.substr(std::min(pos, cp932.size())));
    return text;
}

// A value is one line of the output: CR, LF, NUL and the other control characters a page puts
// into it (raw or as references) become spaces. None of them is ever a trail byte.
Cp932String ControlCharactersToSpaces(Cp932String text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    return text;
}

}  // namespace

// The page's text enters the run here.
Cp932String CellText(std::string_view line) {
    return Cp932String(TrimBlanks(Cp932View(ControlCharactersToSpaces(
        DecodeCharacterReferences(StripTags(ToCp932(TrimBlanks(line))))))));
}

}  // namespace velmora::site
