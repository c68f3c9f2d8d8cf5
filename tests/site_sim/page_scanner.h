/*
 * Breaks a page into lines, then finds values by the first three characters of each trimmed line,
 * by marker text in the raw line, and by fixed line offsets from a marker. The scans share
 * TrimControl and CellText. ScanToken, ScanResultRows and ScanDetail each pick out one kind of
 * value, and CountMarkerLines counts every line any of them would react to. Callers run SplitLines
 * first and pass its result to the scans.
 */
#pragma once

// A line scanner written for these tests alone: it reads pages the way the client's scans do
// (line head, raw-line marker tests, tag-stripped cell text at fixed offsets), without sharing
// code with the simulator or with the client.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::site_sim::test {

// CRLF is one break, and a lone CR or LF is one break each. Empty lines between breaks are kept,
// but a final unterminated line is kept only when it is not empty. For example, "a\r\n\nb" gives
// "a", "" and "b".
inline std::vector<std::string> SplitLines(std::string_view page) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < page.size(); ++i) {
        const char c = page[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < page.size() && page[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Trims bytes up to 32, that is ASCII controls and space. UTF-8 lead and continuation bytes are
// 128 or more, so they are never cut.
inline std::string TrimControl(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
    return std::string(text.substr(begin, end - begin));
}

// Lines shorter than three bytes give their whole trimmed text.
inline std::string LineHead(std::string_view line) { return TrimControl(line).substr(0, 3); }

inline bool Contains(std::string_view line, std::string_view marker) {
    return line.find(marker) != std::string_view::npos;
}

// Drops every "<...>" span. A '<' with no later '>' stays as text, and references such as "&amp;"
// are kept raw. The result is trimmed again, so indentation around tags disappears.
inline std::string CellText(std::string_view line) {
    const std::string trimmed = TrimControl(line);
    std::string stripped;
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        if (trimmed[i] == '<') {
            const std::size_t close = trimmed.find('>', i);
            if (close != std::string::npos) {
                i = close;
                continue;
            }
        }
        stripped += trimmed[i];
    }
    return TrimControl(stripped);
}

/** The form token as the client cuts it from the first form line naming houjin_bangou. */
inline std::optional<std::string> ScanToken(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (LineHead(line) != "<fo" || !Contains(line, "houjin_bangou")) continue;
        std::string text = TrimControl(line);
        const std::size_t value = text.find("value=");
        if (value == std::string::npos) return std::nullopt;
        text = text.substr(value);
        const std::size_t slash = text.find('/');
        if (slash == std::string::npos) return std::nullopt;
        text = text.substr(0, slash);
        for (std::size_t at; (at = text.find("value=")) != std::string::npos;) text.erase(at, 6);
        for (std::size_t at; (at = text.find('"')) != std::string::npos;) text.erase(at, 1);
        return TrimControl(text);
    }
    return std::nullopt;
}

struct ScannedRow {
    std::string form;  // "row-7", "row-9" (name offset) or "name-block"
    std::string number;
    std::string name;
    std::string address;
};

/** Every candidate the client's result scan would compare, in page order. */
inline std::vector<ScannedRow> ScanResultRows(const std::vector<std::string>& lines) {
    std::vector<ScannedRow> rows;
    std::string currentNumber;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string head = LineHead(lines[i]);
        if (head == "<th") {
            if (Contains(lines[i], "=\"row\"") && i + 14 < lines.size()) {
                currentNumber = CellText(lines[i + 1]);
                const std::size_t nameOffset = Contains(lines[i + 7], "furigana") ? 9 : 7;
                rows.push_back({"row-" + std::to_string(nameOffset), currentNumber,
                                CellText(lines[i + nameOffset]),
                                CellText(lines[i + nameOffset + 5])});
            }
        } else if (head == "<di" && Contains(lines[i], "furigana") && i + 7 < lines.size()) {
            rows.push_back(
                {"name-block", currentNumber, CellText(lines[i + 2]), CellText(lines[i + 7])});
        }
    }
    return rows;
}

struct ScannedDetail {
    std::optional<std::string> name;
    std::optional<std::string> address;
};

/** The two labelled values as the client's detail scan collects them. */
inline ScannedDetail ScanDetail(const std::vector<std::string>& lines) {
    ScannedDetail detail;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (LineHead(lines[i]) != "<dt") continue;
        const std::string label = CellText(lines[i]);
        const bool isName = label == "商号又は名称";
        const bool isAddress = label == "本店又は主たる事務所の所在地";
        if (!isName && !isAddress) continue;
        std::string value;
        for (std::size_t j = 1; j < 10 && i + j < lines.size() - 1; ++j) {
            const std::string head = LineHead(lines[i + j]);
            if (head == "</d" || head == "<dt") break;
            const std::string piece = CellText(lines[i + j]);
            if (piece.empty()) continue;
            if (!value.empty()) value += ' ';
            value += piece;
        }
        (isName ? detail.name : detail.address) = TrimControl(value);
        if (isAddress) break;
    }
    return detail;
}

/** Lines that carry any marker a scan reacts to, for checking that nothing else does. */
inline std::size_t CountMarkerLines(const std::vector<std::string>& lines) {
    std::size_t count = 0;
    for (const std::string& line : lines) {
        const std::string head = LineHead(line);
        if ((head == "<th" && Contains(line, "=\"row\"")) ||
            (head == "<di" && Contains(line, "furigana")) ||
            (head == "<fo" && Contains(line, "houjin_bangou")) || head == "<dt") {
            ++count;
        }
    }
    return count;
}

}  // namespace velmora::site_sim::test
