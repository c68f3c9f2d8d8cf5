#pragma once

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

    /** Prefecture, municipality and street as one text, as the site shows an address. */
    std::string Address() const { return prefecture + municipality + street; }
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
     * Corporations whose name contains the query name (bytes compared exactly) and, for each code
     * given, whose code equals it; in corpus order.
     */
    std::vector<const Corporation*> Search(const SearchQuery& query) const;

  private:
    std::vector<Corporation> corporations_;
};

struct CorpusLoadResult {
    std::optional<Corpus> corpus;
    std::string error;  // set when `corpus` is empty
};

/**
 * Reads a UTF-8 CSV file whose first line is a header and whose other lines hold number, name,
 * furigana, prefecture, municipality, street, prefecture code, municipality code. Fields may be
 * double-quoted with doubled quotes inside. Blank lines are skipped.
 */
CorpusLoadResult LoadCorpus(const std::filesystem::path& path);

/** The same, from text already in memory; `sourceName` only appears in error texts. */
CorpusLoadResult ParseCorpus(std::string_view text, std::string_view sourceName);

}  // namespace velmora::site_sim
