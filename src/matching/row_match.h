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
/** The invoice registration of a row on the run's reference date. */
enum class InvoiceAnswer {
    Registered,        // 登録
    Revoked,           // 取消
    Expired,           // 失効
    NotYetRegistered,  // 登録前
    NotRegistered,     // 登録なし: not in data that holds every registration it could be
    Unconfirmed,       // 未確認: a kind of person it could be was never imported in full
};
inline constexpr std::size_t kInvoiceAnswerCount = 6;

/** The answer's word in the output, the report and the summary, UTF-8. */
std::string_view InvoiceAnswerLabel(InvoiceAnswer answer);

/** What the added columns found of a row, for the summary. */
struct RowFacts {
    bool closed = false;
    bool differs = false;
    std::optional<InvoiceAnswer> invoice;
};

struct MatchCounts {
    std::array<std::size_t, kMatchResultCount> rows{};
    /** The added columns' counts; the summary shows those of the columns the run adds. */
    bool detailsCounted = false;
    std::size_t closed = 0;
    std::size_t differing = 0;
    bool invoiceCounted = false;
    std::array<std::size_t, kInvoiceAnswerCount> invoice{};

    void Add(MatchResult result) { ++rows[static_cast<std::size_t>(result)]; }
    void Add(const RowFacts& facts) {
        closed += facts.closed ? 1 : 0;
        differing += facts.differs ? 1 : 0;
        if (facts.invoice) ++invoice[static_cast<std::size_t>(*facts.invoice)];
    }
    std::size_t Of(MatchResult result) const { return rows[static_cast<std::size_t>(result)]; }
    std::size_t Of(InvoiceAnswer answer) const { return invoice[static_cast<std::size_t>(answer)]; }
    std::size_t Total() const {
        std::size_t total = 0;
        for (const std::size_t count : rows) total += count;
        return total;
    }
};

}  // namespace velmora
