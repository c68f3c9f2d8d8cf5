#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "common/result.h"
#include "list/row_record.h"
#include "matching/row_match.h"

namespace velmora {

/** What the site lookups may use of the run they serve. */
class RunControl {
  public:
    virtual ~RunControl() = default;
    /** The run's stop: requests and page scans end early on it. */
    virtual std::stop_token StopToken() const = 0;
    /** The pause after a site request, by the run's wait setting; ends early on a stop request. */
    virtual void WaitAfterRequest() = 0;
    /** A fixed pause that a stop request also ends early. */
    virtual void Pause(std::chrono::milliseconds duration) = 0;
    /** How the run compares names. */
    virtual MatchMode NameMatching() const { return MatchMode::Exact; }
};

/** How a row's lookup ended. */
struct LookupResult {
    enum class Status {
        Done,             // looked up; the row holds what was found, if anything
        RequestFailed,    // a request failed; the row keeps the list's values
        SiteUnreachable,  // the latest of several failed requests in a row: the run ends
        Stopped,          // a stop request cut the lookup off before it was answered
        Failed,           // the run cannot go on; `message` says why
    };
    LookupResult() = default;
    LookupResult(Status status, std::optional<Failure> failure)
        : status(status), failure(std::move(failure)) {}
    explicit LookupResult(RowMatch found) : match(std::move(found)) {}

    Status status = Status::Done;
    std::optional<Failure> failure;  // for `Failed`
    /** For `Done`: what the lookup found, for the report. */
    RowMatch match;
};

/** The two site lookups a row can need. */
class LookupSource {
  public:
    virtual ~LookupSource() = default;
    /** Readies what one run needs, before its first row; a failure ends the run at once. */
    virtual Result<void> Begin() { return Done(); }
    /** Frees what `Begin` made; called before the host hears of the run's end. */
    virtual void End() {}
    /**
     * Reads `companyName` and `address`; sets `corporateNumber` and `sourceUrl` when the candidate
     * chosen by the run's NameMatching fills the row.
     */
    virtual LookupResult SearchByName(RowRecord& row, RunControl& control) = 0;
    /**
     * Reads `corporateNumber` (13 digits that pass the check); sets `companyName`, `address` and
     * `sourceUrl` from its page.
     */
    virtual LookupResult ReadDetailPage(RowRecord& row, RunControl& control) = 0;
};

/** Where a run looks its rows up: the agency's site, or the local register of its download data. */
enum class DataSource { Site, Register };

/** "site" or "register", as settings and options write them; letter case aside. */
inline std::optional<DataSource> ParseDataSource(std::string_view text) {
    const auto is = [text](std::string_view name) {
        return text.size() == name.size() &&
               std::equal(text.begin(), text.end(), name.begin(),
                          [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b; });
    };
    if (is("site")) return DataSource::Site;
    if (is("register")) return DataSource::Register;
    return std::nullopt;
}

inline std::string_view DataSourceName(DataSource source) {
    return source == DataSource::Register ? "register" : "site";
}

/** Leaves every row as the list gave it. */
class NoLookupSource final : public LookupSource {
  public:
    LookupResult SearchByName(RowRecord&, RunControl&) override { return {}; }
    LookupResult ReadDetailPage(RowRecord&, RunControl&) override { return {}; }
};

}  // namespace velmora
