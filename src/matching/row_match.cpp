/*
 * Maps the matching enums to the words that options, the report and the summary use, and joins
 * notes into a report's detail. Mode parsing ignores case in ASCII only. The label switches cover
 * every enumerator.
 */
#include "matching/row_match.h"
#include "texts/report_texts.h"

#include <algorithm>

namespace velmora {

std::optional<MatchMode> ParseMatchMode(std::string_view text) {
    std::string lower(text);
    // Only A-Z are lowered, byte by byte, so "TOLERANT" and "Exact" parse, but text with
    // surrounding spaces gives nullopt.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (lower == "exact") return MatchMode::Exact;
    if (lower == "tolerant") return MatchMode::Tolerant;
    return std::nullopt;
}

std::string_view MatchModeName(MatchMode mode) {
    // Every mode other than Tolerant is named "exact".
    return mode == MatchMode::Tolerant ? "tolerant" : "exact";
}

void AppendNote(std::string& detail, std::string_view note) {
    // An empty note adds nothing, not even the separator. The separator goes in only after
    // existing text, so "a" then "b" gives "a", the separator, then "b".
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
    // Reached only for a value outside the enumerators, such as one cast from an integer, which
    // gets an empty label.
    return {};
}

std::string_view InvoiceAnswerLabel(InvoiceAnswer answer) {
    switch (answer) {
        case InvoiceAnswer::Registered:
            return messages::kInvoiceRegistered;
        case InvoiceAnswer::Revoked:
            return messages::kInvoiceRevoked;
        case InvoiceAnswer::Expired:
            return messages::kInvoiceExpired;
        case InvoiceAnswer::NotYetRegistered:
            return messages::kInvoiceNotYetRegistered;
        case InvoiceAnswer::NotRegistered:
            return messages::kInvoiceNotRegistered;
        case InvoiceAnswer::Unconfirmed:
            return messages::kInvoiceUnconfirmed;
    }
    return {};
}

}  // namespace velmora
