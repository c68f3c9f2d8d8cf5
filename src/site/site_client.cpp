#include "site/site_client.h"

#include <curl/curl.h>

#include "site/detail_page.h"
#include "site/page_lines.h"
#include "site/site_constants.h"

namespace velmora::site {
namespace {

constexpr int kFailuresMeaningUnreachable = 3;

SiteWorkResult Unreachable() { return {SiteWorkResult::Status::SiteUnreachable, {}}; }

}  // namespace

std::string DetailPageUrl(const std::string& siteBase, const std::string& corporateNumber) {
    // A number is digits; anything else in the column must not turn into query syntax.
    char* escaped =
        curl_easy_escape(nullptr, corporateNumber.data(), static_cast<int>(corporateNumber.size()));
    std::string url = siteBase + std::string(kDetailPath) + (escaped != nullptr ? escaped : "");
    curl_free(escaped);
    return url;
}

SiteClient::SiteClient(HttpSession& http, std::string& cookieText,
                       std::filesystem::path responseFile)
    : http_(http), cookieText_(cookieText), responseFile_(std::move(responseFile)) {}

bool SiteClient::EnsureSession(RunControl& control) {
    if (!cookieText_.empty() || warmUpTried_) return true;
    warmUpTried_ = true;
    const auto warmUp = http_.WarmUp(responseFile_, [&control] { return control.StopRequested(); });
    if (warmUp.outcome == HttpOutcome::NoAnswer) return false;
    cookieText_ = warmUp.cookieText;
    return true;
}

bool SiteClient::Reachable(HttpOutcome outcome) {
    failuresInARow_ = outcome == HttpOutcome::NoAnswer ? failuresInARow_ + 1 : 0;
    return failuresInARow_ < kFailuresMeaningUnreachable;
}

SiteWorkResult SiteClient::SearchByName(RowRecord&, RunControl& control) {
    if (!EnsureSession(control)) return Unreachable();
    return {};
}

SiteWorkResult SiteClient::ReadDetailPage(RowRecord& row, RunControl& control) {
    if (!EnsureSession(control)) return Unreachable();
    const StopCheck stopRequested = [&control] { return control.StopRequested(); };
    const std::string detailUrl = DetailPageUrl(http_.SiteBase(), row.corporateNumber);
    const HttpOutcome outcome =
        http_.HttpGetToFile(detailUrl, responseFile_, cookieText_, stopRequested);
    control.WaitAfterRequest();
    ScanDetailPage(LoadPageLines(responseFile_), row, stopRequested);
    if (!row.companyName.empty()) row.sourceUrl = detailUrl;
    if (!Reachable(outcome)) return Unreachable();
    return {};
}

}  // namespace velmora::site
