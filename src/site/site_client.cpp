#include "site/site_client.h"

#include <curl/curl.h>

#include "site/detail_page.h"
#include "site/page_lines.h"
#include "site/search_page.h"
#include "site/site_constants.h"
#include "text/legal_form.h"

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
                       std::filesystem::path responseFile, ReferenceDatabase& database)
    : http_(http),
      cookieText_(cookieText),
      responseFile_(std::move(responseFile)),
      area_(database) {}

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

SiteWorkResult SiteClient::AfterRequest(HttpOutcome outcome) {
    return Reachable(outcome) ? SiteWorkResult{} : Unreachable();
}

SiteWorkResult SiteClient::SearchByName(RowRecord& row, RunControl& control) {
    const auto databaseFailed = [this] {
        return SiteWorkResult{SiteWorkResult::Status::Failed, area_.Error()};
    };
    if (!area_.SplitAddress(row.address)) return databaseFailed();
    if (!EnsureSession(control)) return Unreachable();
    const StopCheck stopRequested = [&control] { return control.StopRequested(); };

    const HttpOutcome topPage =
        http_.HttpGetToFile(http_.SiteBase(), responseFile_, cookieText_, stopRequested);
    if (!Reachable(topPage)) return Unreachable();
    control.Pause(std::chrono::milliseconds(300));
    const std::string token = ScanFormToken(LoadPageLines(responseFile_), stopRequested);
    if (token.empty() || control.StopRequested()) return {};

    const std::string searchName = ExpandLegalForm(row.companyName);
    std::string areaCode;
    std::string cityCode;
    if (!area_.RowArea().empty()) {
        if (!area_.LookupAreaCode()) return databaseFailed();
        areaCode = area_.LookupCode();
    }
    if (!area_.RowCity().empty()) {
        if (!area_.LookupCityCode()) return databaseFailed();
        cityCode = area_.LookupCode();
    }
    const HttpOutcome results =
        http_.HttpPostToFile(BuildSearchBody(token, searchName, areaCode, cityCode), responseFile_,
                             kSearchPath, cookieText_, stopRequested);
    control.WaitAfterRequest();
    const auto number =
        ScanSearchResults(LoadPageLines(responseFile_), searchName, area_.RowArea(), stopRequested);
    if (number) {
        row.corporateNumber = *number;
        row.sourceUrl = DetailPageUrl(http_.SiteBase(), *number);
    }
    return AfterRequest(results);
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
    return AfterRequest(outcome);
}

}  // namespace velmora::site
