#pragma once

#include <cstddef>
#include <string>

// The line a run ends with, written out here for tests that compare a program's whole stderr.
// Kept apart from the program's own texts on purpose: an expectation built from them would pass
// whatever words or order they held.
namespace velmora::test {

/** Output lines per result, in the order the line names them; name only the ones a test has. */
struct SummaryCounts {
    std::size_t match = 0;            // 一致
    std::size_t tolerantMatch = 0;    // 表記ゆれ一致
    std::size_t ambiguous = 0;        // 候補複数
    std::size_t notFound = 0;         // 該当なし
    std::size_t badNumber = 0;        // 番号不正
    std::size_t failed = 0;           // 取得失敗
    std::size_t nothingToLookUp = 0;  // 対象外
};

/** "照合結果 一致 2件、…、対象外 0件" and its line break, as the CLI shows it (UTF-8). */
inline std::string MatchSummaryShown(const SummaryCounts& counts) {
    const auto rows = [](std::size_t count) { return " " + std::to_string(count) + "件"; };
    return "照合結果 一致" + rows(counts.match) + "、表記ゆれ一致" + rows(counts.tolerantMatch) +
           "、候補複数" + rows(counts.ambiguous) + "、該当なし" + rows(counts.notFound) +
           "、番号不正" + rows(counts.badNumber) + "、取得失敗" + rows(counts.failed) + "、対象外" +
           rows(counts.nothingToLookUp) + "\n";
}

}  // namespace velmora::test
