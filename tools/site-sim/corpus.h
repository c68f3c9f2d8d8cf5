#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::site_sim {

/** One corporation the simulated site knows; all texts UTF-8. */
struct Corporation {
    std::string number;  // 13 digits
    std::string name;
    std::string
        furigana;  // may be empty: such a corporation is listed in the row layout without it
    std::string prefecture;
    std::string municipality;
    std::string street;
    std::string prefectureCode;    // two digits, "01" to "47"
    std::string municipalityCode;  // three digits
    /** Served on its detail page but never listed by a name search (hihyoji in download data). */
    bool hidden = false;

    /** Prefecture, municipality and street as one text, as the site shows an address. */
    std::string Address() const { return prefecture + municipality + street; }

    bool operator==(const Corporation&) const = default;
};

struct SearchQuery {
    std::string name;  // partial match; required
    std::string prefectureCode;
    std::string municipalityCode;
};

class Corpus {
  public:
    Corpus() = default;
    explicit Corpus(std::vector<Corporation> corporations);

    const std::vector<Corporation>& Corporations() const { return corporations_; }

    /** The corporation with this number, or null. */
    const Corporation* FindByNumber(std::string_view number) const;

    /**
     * Corporations not hidden whose name contains the query name (bytes compared exactly) and, for
     * each code given, whose code equals it; in corpus order.
     */
    std::vector<const Corporation*> Search(const SearchQuery& query) const;

  private:
    std::vector<Corporation> corporations_;
};

struct CorpusLoadResult {
    std::optional<Corpus> corpus;
    std::string error;  // set when `corpus` is empty
    /** Download data only: rows left out because their corporate number fails its check. */
    std::size_t badNumberRows = 0;
    bool fromDownloadFile = false;
};

/** The text every corpus file in our own format starts with (after an optional UTF-8 BOM). */
inline constexpr std::string_view kCorpusHeaderStart = "法人番号,";

/**
 * Whether a file starting with these bytes is in our own corpus format: its first line, after
 * an optional UTF-8 byte order mark, starts with kCorpusHeaderStart. Anything else is read as an
 * agency download file (a headerless CSV or a zip), which refuses what is not download data.
 */
bool IsCorpusFormat(std::string_view firstBytes);

/**
 * Reads a corpus file of either kind, told by its first bytes (IsCorpusFormat). Our format: a
 * UTF-8 CSV whose first line is a header and whose other lines hold number, name, furigana,
 * prefecture, municipality, street, prefecture code, municipality code; fields may be
 * double-quoted with doubled quotes inside; blank lines are skipped. Download data: see
 * LoadDownloadCorpus.
 */
CorpusLoadResult LoadCorpus(const std::filesystem::path& path);

/**
 * Reads an agency download file (基本3情報, plain or zipped, UTF-8 or code page 932) through the
 * register's reader. In file order; deleted records (process 99) are left out, a number seen
 * again is replaced in place by its later record (a later deletion removes it), rows whose number
 * fails its check are skipped and counted. Values are taken as the agency wrote them: empty codes
 * (a seat abroad) load and are never found by an area search.
 */
CorpusLoadResult LoadDownloadCorpus(const std::filesystem::path& path);

/** The same, from text already in memory; `sourceName` only appears in error texts. */
CorpusLoadResult ParseCorpus(std::string_view text, std::string_view sourceName);

}  // namespace velmora::site_sim
