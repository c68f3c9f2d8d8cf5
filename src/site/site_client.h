#pragma once

#include <filesystem>
#include <string>

#include "site/http_session.h"
#include "text/area_resolution.h"
#include "worker/site_work.h"

namespace velmora::site {

/**
 * The site lookups of one run. The session cookie text lives with the host and outlives the run;
 * while it is empty, the first request of the run is preceded by the warm-up.
 */
class SiteClient final : public SiteWork {
  public:
    SiteClient(HttpSession& http, std::string& cookieText, std::filesystem::path responseFile,
               ReferenceDatabase& database);

    /** The host has already warmed the session up for this run. */
    void SkipWarmUp() { warmUpTried_ = true; }

    SiteWorkResult SearchByName(RowRecord& row, RunControl& control) override;
    SiteWorkResult ReadDetailPage(RowRecord& row, RunControl& control) override;

  private:
    /** False when the warm-up got no answer: the site cannot be reached. */
    bool EnsureSession(RunControl& control);
    /** Counts requests that got no answer; three in a row mean the site is gone. */
    bool Reachable(HttpOutcome outcome);

    /** A request's outcome as the row sees it: unreachable after three without an answer. */
    SiteWorkResult AfterRequest(HttpOutcome outcome);

    HttpSession& http_;
    std::string& cookieText_;
    std::filesystem::path responseFile_;
    AreaResolution area_;
    bool warmUpTried_ = false;
    int failuresInARow_ = 0;
};

/** The detail page's address for a corporate number; the number is escaped for the address. */
std::string DetailPageUrl(const std::string& siteBase, const std::string& corporateNumber);

}  // namespace velmora::site
