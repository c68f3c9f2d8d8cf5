#include "matching/row_match.h"
#include "texts/report_texts.h"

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
    if (!detail.empty()) detail += messages::kNoteSeparator;
    detail += note;
}

std::string_view MatchResultLabel(MatchResult result) {
    switch (result) {
        case MatchResult::Match:
            return messages::kResultMatch;
        case MatchResult::TolerantMatch:
            return messages::kResultTolerantMatch;
        case MatchResult::Ambiguous:
            return messages::kResultAmbiguous;
        case MatchResult::NotFound:
            return messages::kResultNotFound;
        case MatchResult::BadNumber:
            return messages::kResultBadNumber;
        case MatchResult::Failed:
            return messages::kResultFailed;
        case MatchResult::NothingToLookUp:
            return messages::kResultNothingToLookUp;
    }
    return {};
}

}  // namespace velmora
