#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

/** How names are compared: the site's own comparison, or also under the tolerant key. */
enum class MatchMode { Exact, Tolerant };

/** "exact" or "tolerant", as options and settings write them. */
std::optional<MatchMode> ParseMatchMode(std::string_view text);
std::string_view MatchModeName(MatchMode mode);

/** What became of one row; the report's 照合結果. */
enum class MatchResult {
    Match,            // 一致
    TolerantMatch,    // 表記ゆれ一致
    Ambiguous,        // 候補複数
    NotFound,         // 該当なし
    BadNumber,        // 番号不正
    Failed,           // 取得失敗: the lookup got no answer
    NothingToLookUp,  // 対象外
};
inline constexpr std::size_t kMatchResultCount = 7;

/** The result's word in the report and the summary, UTF-8. */
std::string_view MatchResultLabel(MatchResult result);

/** One row's line of the match report. */
struct RowMatch {
    MatchResult result = MatchResult::NothingToLookUp;
    /** Candidates that fitted. */
    std::size_t candidates = 0;
    /** The number filled in, if any. */
    std::string number;
    /** A short note, UTF-8: what made the match, why none was taken. */
    std::string detail;
};

/** Adds `note` to a report's 詳細, after what is there, the two joined by "、". */
void AppendNote(std::string& detail, std::string_view note);

/** How many rows ended in each result. */
struct MatchCounts {
    std::array<std::size_t, kMatchResultCount> rows{};

    void Add(MatchResult result) { ++rows[static_cast<std::size_t>(result)]; }
    std::size_t Of(MatchResult result) const { return rows[static_cast<std::size_t>(result)]; }
    std::size_t Total() const {
        std::size_t total = 0;
        for (const std::size_t count : rows) total += count;
        return total;
    }
};

}  // namespace velmora
