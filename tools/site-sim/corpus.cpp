#include "site-sim/corpus.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace velmora::site_sim {

namespace {

constexpr std::size_t kFieldCount = 8;

bool AllDigits(std::string_view text, std::size_t length) {
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/** Splits one CSV record; false when a quoted field is not closed. */
bool SplitRecord(std::string_view line, std::vector<std::string>& fields) {
    fields.assign(1, std::string());
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return !quoted;
}

std::string CheckCorporation(const Corporation& corporation) {
    if (!AllDigits(corporation.number, 13)) return "the number must be 13 digits";
    if (corporation.name.empty()) return "the name is empty";
    if (corporation.prefecture.empty()) return "the prefecture is empty";
    if (!AllDigits(corporation.prefectureCode, 2) || corporation.prefectureCode < "01" ||
        corporation.prefectureCode > "47") {
        return "the prefecture code must be two digits from 01 to 47";
    }
    if (!AllDigits(corporation.municipalityCode, 3)) {
        return "the municipality code must be three digits";
    }
    return {};
}

}  // namespace

Corpus::Corpus(std::vector<Corporation> corporations) : corporations_(std::move(corporations)) {}

const Corporation* Corpus::FindByNumber(std::string_view number) const {
    for (const Corporation& corporation : corporations_) {
        if (corporation.number == number) return &corporation;
    }
    return nullptr;
}

std::vector<const Corporation*> Corpus::Search(const SearchQuery& query) const {
    std::vector<const Corporation*> hits;
    if (query.name.empty()) return hits;
    for (const Corporation& corporation : corporations_) {
        if (corporation.name.find(query.name) == std::string::npos) continue;
        if (!query.prefectureCode.empty() && corporation.prefectureCode != query.prefectureCode) {
            continue;
        }
        if (!query.municipalityCode.empty() &&
            corporation.municipalityCode != query.municipalityCode) {
            continue;
        }
        hits.push_back(&corporation);
    }
    return hits;
}

CorpusLoadResult ParseCorpus(std::string_view text, std::string_view sourceName) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<Corporation> corporations;
    std::set<std::string, std::less<>> numbers;
    std::vector<std::string> fields;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (lineNumber == 1 || line.find_first_not_of(" \t") == std::string_view::npos) continue;

        const std::string where = std::string(sourceName) + ":" + std::to_string(lineNumber) + ": ";
        if (!SplitRecord(line, fields)) return {std::nullopt, where + "unclosed quote"};
        if (fields.size() != kFieldCount) {
            return {std::nullopt, where + "expected " + std::to_string(kFieldCount) +
                                      " fields, found " + std::to_string(fields.size())};
        }
        Corporation corporation{fields[0], fields[1], fields[2], fields[3],
                                fields[4], fields[5], fields[6], fields[7]};
        if (std::string problem = CheckCorporation(corporation); !problem.empty()) {
            return {std::nullopt, where + problem};
        }
        // The detail page is looked up by number, so a number must name one corporation.
        if (!numbers.insert(corporation.number).second) {
            return {std::nullopt, where + "number " + corporation.number + " appears twice"};
        }
        corporations.push_back(std::move(corporation));
    }
    return {Corpus(std::move(corporations)), {}};
}

CorpusLoadResult LoadCorpus(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, "cannot read " + path.string()};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseCorpus(text, path.string());
}

}  // namespace velmora::site_sim
