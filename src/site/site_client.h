#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "area/area_resolution.h"
#include "lookup/lookup_source.h"
#include "site/http_session.h"
#include "site/work_file.h"

namespace velmora::site {

/** The longest Retry-After that is waited out; a site that asks for more is taken as down. */
inline constexpr std::chrono::seconds kLongestRetryWait{60};

/**
 * The site lookups of one run. The session cookie text lives with the host and outlives the run;
 * while it is empty, the first request of the run is preceded by the warm-up. Pages go to the
 * run's own work file in `workFolder`, made by `Begin` under a fresh name (two runs on one folder
 * never read each other's pages) and removed by `End`.
 *
 * A request fails when it gets no answer, an error status, a page cut short, stalled or too
 * large, or a top page without the form token; three failures in a row mean the site cannot
 * serve, and the run ends.
 */
class SiteClient final : public LookupSource {
  public:
    SiteClient(HttpSession& http, std::string& cookieText, ReferenceDatabase& database,
               std::filesystem::path workFolder);

    Result<void> Begin() override;
    void End() override { workFile_.Remove(); }
    /** The run's file for pages; empty before `Begin`. */
    const std::filesystem::path& WorkFilePath() const { return workFile_.Path(); }

    /** The host has already warmed the session up for this run. */
    void SkipWarmUp() { warmUpTried_ = true; }

    LookupResult SearchByName(RowRecord& row, RunControl& control) override;
    LookupResult ReadDetailPage(RowRecord& row, RunControl& control) override;

  private:
    /** `Done` once the session has its cookie; the warm-up's failure ends the run. */
    LookupResult EnsureSession(RunControl& control);
    /** One request; a 429 or 503 with a short Retry-After is waited out and tried once more. */
    HttpReply Fetch(const std::function<HttpReply()>& request, RunControl& control);
    /**
     * The search form posted for `name` in the area of the codes given (a top page for the form's
     * token, then the form); `Done` when the result page is in the work file.
     */
    LookupResult PostSearch(const Cp932String& name, const Cp932String& areaCode,
                            const Cp932String& cityCode, RunControl& control);
    /** What a request's outcome means for the row; counts failures in a row. */
    LookupResult Judge(HttpOutcome outcome);
    LookupResult CountFailure();

    HttpSession& http_;
    std::string& cookieText_;
    AreaResolution area_;
    std::filesystem::path workFolder_;
    WorkFile workFile_;
    bool warmUpTried_ = false;
    int failuresInARow_ = 0;
};

/** The detail page's address for a corporate number; the number is escaped for the address. */
std::string DetailPageUrl(const std::string& siteBase, const std::string& corporateNumber);

}  // namespace velmora::site
