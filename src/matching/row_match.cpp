#include "matching/row_match.h"

#include <algorithm>

namespace velmora {

std::optional<MatchMode> ParseMatchMode(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (lower == "exact") return MatchMode::Exact;
    if (lower == "tolerant") return MatchMode::Tolerant;
    return std::nullopt;
}

std::string_view MatchModeName(MatchMode mode) {
    return mode == MatchMode::Tolerant ? "tolerant" : "exact";
}

void AppendNote(std::string& detail, std::string_view note) {
    if (note.empty()) return;
    if (!detail.empty()) detail += "、";
    detail += note;
}

std::string_view MatchResultLabel(MatchResult result) {
    switch (result) {
        case MatchResult::Match:
            return "一致";
        case MatchResult::TolerantMatch:
            return "表記ゆれ一致";
        case MatchResult::Ambiguous:
            return "候補複数";
        case MatchResult::NotFound:
            return "該当なし";
        case MatchResult::BadNumber:
            return "番号不正";
        case MatchResult::Failed:
            return "取得失敗";
        case MatchResult::NothingToLookUp:
            return "対象外";
    }
    return {};
}

}  // namespace velmora
