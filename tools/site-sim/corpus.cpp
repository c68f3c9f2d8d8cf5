/*
 * Loads the corporations the simulated site serves, and answers number lookups and name searches
 * over them. The source is either a headered eight-column CSV of its own format or agency download
 * data read through the register's reader. LoadCorpus looks at the first bytes and hands the path
 * to ParseCorpus or LoadDownloadCorpus. Both stop at the first failure and then return no corpus,
 * only an error text naming the file and, where known, the line. ParseCorpus refuses a repeated
 * number, while the download path keeps one entry per number, at its first position and holding
 * its latest record.
 */
#include "site-sim/corpus.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <unordered_map>
#include <utility>
#include <variant>

#include "common/failure.h"
#include "register/download_file.h"

namespace velmora::site_sim {

namespace {

// One field per string member of Corporation, in the order the aggregate initialisations below
// fill them.
constexpr std::size_t kFieldCount = 8;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// True only for exactly `length` ASCII digits: "0123" fails for length 3, and any byte other than
// '0' to '9' fails.
bool AllDigits(std::string_view text, std::size_t length) {
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/** Splits one CSV record; false when a quoted field is not closed. */
bool SplitRecord(std::string_view line, std::vector<std::string>& fields) {
    // Starting with one empty field means an empty line yields one field and "a," yields two, the
    // second empty.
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
                // A lone quote ends the quoted part but not the field: "ab"c yields abc, and a
                // quote in the middle of an unquoted field opens quoting the same way.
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
    // The caller splits lines before this runs, so a quoted field holding a line break also ends
    // here still quoted.
    return !quoted;
}

// Returns the first problem found, or an empty text when the record passes; the caller puts the
// location in front.
std::string CheckCorporation(const Corporation& corporation) {
    if (!AllDigits(corporation.number, 13)) return "the number must be 13 digits";
    if (corporation.name.empty()) return "the name is empty";
    if (corporation.prefecture.empty()) return "the prefecture is empty";
    // Both sides are two digits, so comparing texts matches comparing numbers: "00" and "48" fail,
    // "09" passes.
    if (!AllDigits(corporation.prefectureCode, 2) || corporation.prefectureCode < "01" ||
        corporation.prefectureCode > "47") {
        return "the prefecture code must be two digits from 01 to 47";
    }
    // Only the shape of the municipality code is checked; any three digits pass, "000" included.
    if (!AllDigits(corporation.municipalityCode, 3)) {
        return "the municipality code must be three digits";
    }
    return {};
}

/** "PATH:LINE: what went wrong (the library's own words)", as a bad corpus line is reported. */
std::string DownloadFailureText(const velmora::Failure& failure, const std::string& path) {
    std::string_view reason;
    switch (failure.code) {
        case FailureCode::DownloadFileNotDownloadData:
            // A file is taken for download data whenever it is not in our own format.
            reason = failure.line == 1
                         ? "neither a corpus (whose first line starts with \"法人番号,\") nor "
                           "download data (30 columns, the second a 13-digit corporate number)"
                         : "not a download data row (30 columns)";
            break;
        case FailureCode::DownloadFileUnclosedQuote:
            reason = "unclosed quote";
            break;
        case FailureCode::DownloadFileBadText:
            reason = "text that is not UTF-8 although the text before it is";
            break;
        case FailureCode::DownloadZipBroken:
            reason = "broken or truncated zip";
            break;
        case FailureCode::DownloadZipWithoutCsv:
            reason = "zip without a .csv file";
            break;
        case FailureCode::DownloadZipSeveralCsv:
            reason = "zip with more than one .csv file";
            break;
        default:
            reason = "cannot read";
            break;
    }
    std::string text = path;
    if (failure.line > 0) text += ":" + std::to_string(failure.line);
    text += ": ";
    text += reason;
    // The detail names the file first; what follows is the system's or libzip's own words.
    std::string_view words = failure.detail;
    // Example: path "a.csv" with detail "a.csv\n  No such file" leaves "No such file", giving
    // "a.csv: cannot read (No such file)" for a code not listed above; any further newlines in the
    // detail become "; ".
    if (words.starts_with(path)) words.remove_prefix(path.size());
    while (!words.empty() && (words.front() == '\n' || words.front() == ' ')) {
        words.remove_prefix(1);
    }
    if (!words.empty()) {
        text += " (";
        for (const char c : words) text += c == '\n' ? std::string("; ") : std::string(1, c);
        text += ")";
    }
    return text;
}

// The record's strings are moved out, so afterwards the number must be read from the returned
// corporation. City name and city code become municipality and municipality code.
Corporation FromDownloadRecord(reg::DownloadRecord& record) {
    Corporation corporation{std::move(record.corporateNumber), std::move(record.name),
                            std::move(record.furigana),        std::move(record.prefectureName),
                            std::move(record.cityName),        std::move(record.streetNumber),
                            std::move(record.prefectureCode),  std::move(record.cityCode)};
    // The hidden flag is copied separately because the aggregate initialiser above only fills the
    // strings.
    corporation.hidden = record.hidden;
    return corporation;
}

}  // namespace

Corpus::Corpus(std::vector<Corporation> corporations) : corporations_(std::move(corporations)) {}

// A linear scan that returns the first match; the loaders in this file never keep two entries with
// one number, so that match is the only one.
const Corporation* Corpus::FindByNumber(std::string_view number) const {
    for (const Corporation& corporation : corporations_) {
        if (corporation.number == number) return &corporation;
    }
    return nullptr;
}

std::vector<const Corporation*> Corpus::Search(const SearchQuery& query) const {
    std::vector<const Corporation*> hits;
    // An empty name returns nothing, even when codes are given.
    if (query.name.empty()) return hits;
    for (const Corporation& corporation : corporations_) {
        // Hidden corporations are skipped here but are still found by FindByNumber.
        if (corporation.hidden) continue;
        if (corporation.name.find(query.name) == std::string::npos) continue;
        // An empty query code sets no filter. A given code must equal the corporation's exactly,
        // so a corporation with empty codes never passes an area filter.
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
    // An optional byte order mark is dropped so that it does not become part of the first line.
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    std::vector<Corporation> corporations;
    std::set<std::string, std::less<>> numbers;
    std::vector<std::string> fields;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // When no newline is left, `end` is npos: substr takes the rest and the whole remainder is
        // consumed, so the loop ends after this line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before the skips, so reported numbers are file line numbers, with the header and
        // blank lines included.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (lineNumber == 1 || line.find_first_not_of(" \t") == std::string_view::npos) continue;

        const std::string where = std::string(sourceName) + ":" + std::to_string(lineNumber) + ": ";
        // `fields` is reused across lines because SplitRecord resets it. The first bad line fails
        // the whole load, and nothing loaded before it is kept.
        if (!SplitRecord(line, fields)) return {std::nullopt, where + "unclosed quote"};
        if (fields.size() != kFieldCount) {
            return {std::nullopt, where + "expected " + std::to_string(kFieldCount) +
                                      " fields, found " + std::to_string(fields.size())};
        }
        // The fields go in file order, from number through municipality code; `hidden` stays false
        // in this format.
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

bool IsCorpusFormat(std::string_view firstBytes) {
    if (firstBytes.starts_with(kUtf8Bom)) firstBytes.remove_prefix(kUtf8Bom.size());
    return firstBytes.starts_with(kCorpusHeaderStart);
}

CorpusLoadResult LoadCorpus(const std::filesystem::path& path) {
    // Opened in binary mode so CR bytes reach ParseCorpus, which strips one CR at the end of each
    // line.
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, "cannot read " + path.string()};
    // Only the start decides: a download file may be far too big to read whole first.
    char head[kUtf8Bom.size() + kCorpusHeaderStart.size()];
    // A file shorter than the buffer gives a short read; gcount tells how many bytes actually
    // arrived.
    in.read(head, sizeof head);
    if (!IsCorpusFormat(std::string_view(head, static_cast<std::size_t>(in.gcount())))) {
        in.close();
        // The stream is closed, and the download reader opens the path again by itself.
        return LoadDownloadCorpus(path);
    }
    // A short peek sets the eof and fail bits; clearing them lets the seek back to the start and
    // the full read succeed.
    in.clear();
    in.seekg(0);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseCorpus(text, path.string());
}

CorpusLoadResult LoadDownloadCorpus(const std::filesystem::path& path) {
    CorpusLoadResult result;
    // Set first, so even a failed load reports that download data was being read.
    result.fromDownloadFile = true;
    const std::string pathText = path.string();
    auto opened = reg::DownloadReader::Open(path);
    if (!opened) {
        result.error = DownloadFailureText(opened.error(), pathText);
        return result;
    }
    reg::DownloadReader& reader = *opened;

    // A history file repeats a number; its last record is the current one, shown where the
    // number first came. Empty: the last record deleted it.
    std::vector<std::optional<Corporation>> slots;
    std::unordered_map<std::string, std::size_t> slotOfNumber;
    reg::DownloadRecord record;
    for (;;) {
        const reg::ReadStep step = reader.Next(record);
        if (step == reg::ReadStep::End) break;
        // A read failure discards everything read so far, and the error text carries the reader's
        // line.
        if (step == reg::ReadStep::Failed) {
            result.error = DownloadFailureText(reader.Failure(), pathText);
            return result;
        }
        // Rows whose number fails its check are counted and skipped without touching any slot.
        if (step == reg::ReadStep::BadNumber) {
            ++result.badNumberRows;
            continue;
        }
        std::optional<Corporation> corporation;
        // Process "99" is a deletion. It empties the slot of its number, or creates an empty slot
        // if the number is new.
        if (record.process != "99") corporation = FromDownloadRecord(record);
        // Example: A, B, A' gives slots [A', B]; A, B, then a deletion of A gives [empty, B]. The
        // key comes from the corporation when there is one, because record.corporateNumber has
        // then been moved out.
        const auto [slot, added] = slotOfNumber.try_emplace(
            corporation ? corporation->number : record.corporateNumber, slots.size());
        if (added) {
            slots.push_back(std::move(corporation));
        } else {
            slots[slot->second] = std::move(corporation);
        }
    }
    std::vector<Corporation> corporations;
    corporations.reserve(slots.size());
    // Emptied slots are dropped here. The result keeps the order in which each number first
    // appeared.
    for (std::optional<Corporation>& slot : slots) {
        if (slot) corporations.push_back(std::move(*slot));
    }
    result.corpus = Corpus(std::move(corporations));
    return result;
}

}  // namespace velmora::site_sim
