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

std::string CodePointToUtf8(unsigned long codePoint) {
    std::string utf8;
    if (codePoint < 0x80) {
        utf8.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        utf8.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        utf8.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        utf8.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        utf8.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        utf8.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        utf8.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    return utf8;
}

// What one reference (the text between "&" and ";") stands for, in code page 932.
std::optional<std::string> DecodeReference(std::string_view name) {
    static const std::pair<std::string_view, std::string_view> kNamed[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
    for (const auto& [entity, text] : kNamed) {
        if (name == entity) return std::string(text);
    }
    if (name.size() < 2 || name[0] != '#') return std::nullopt;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    unsigned long codePoint = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), codePoint, hex ? 16 : 10);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
        codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return std::nullopt;
    }
    return Utf8ToCp932(CodePointToUtf8(codePoint));
}

// Pages write "&", "<" and others as character references; a value is what they stand for.
// Run after the tags are gone, so that an escaped "<b>" stays text.
std::string DecodeCharacterReferences(std::string_view cp932) {
    constexpr std::size_t kLongestReference = 10;
    std::string text;
    std::size_t pos = 0;
    while (pos < cp932.size()) {
        const std::size_t amp = FindCp932(cp932, "&", pos);
        if (amp == std::string_view::npos) break;
        text.append(cp932.substr(pos, amp - pos));
        // Looked for only as far as a reference can reach: a page of "&" stays linear.
        const std::size_t semicolon =
            cp932.substr(0, std::min(cp932.size(), amp + kLongestReference + 1)).find(';', amp + 1);
        const auto decoded =
            semicolon != std::string_view::npos && semicolon - amp <= kLongestReference
                ? DecodeReference(cp932.substr(amp + 1, semicolon - amp - 1))
                : std::nullopt;
        text.append(decoded ? *decoded : "&");
        pos = decoded ? semicolon + 1 : amp + 1;
    }
    text.append(cp932.substr(std::min(pos, cp932.size())));
    return text;
}

// A value is one line of the output: CR, LF, NUL and the other control characters a page puts
// into it (raw or as references) become spaces. None of them is ever a trail byte.
std::string ControlCharactersToSpaces(std::string text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    return text;
}

}  // namespace

std::string CellText(std::string_view line) {
    return std::string(TrimBlanks(ControlCharactersToSpaces(
        DecodeCharacterReferences(StripTags(Utf8ToCp932(TrimBlanks(line)))))));
}

}  // namespace velmora::site
