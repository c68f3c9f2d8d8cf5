/*
 * Carries out one run's site lookups over an HTTP session. Each request goes through Fetch, which
 * may wait out one short Retry-After. Judge then reads its outcome and resets or advances a count
 * of failures in a row, which turns into SiteUnreachable at three. EnsureSession runs the warm-up
 * before the first request while the shared cookie text is empty. SearchByName posts the form
 * through PostSearch, once or twice, and offers the rows to a CandidateChoice, while
 * ReadDetailPage fetches one detail page. All pages land in the one work file made by Begin, so
 * each must be read before the next request overwrites it.
 */
#include "site/site_client.h"

#include "text/encoding.h"

#include <curl/curl.h>

#include "matching/candidate_choice.h"
#include "platform/system_files.h"
#include "site/detail_page.h"
#include "site/page_lines.h"
#include "site/search_page.h"
#include "site/site_constants.h"

namespace velmora::site {
namespace {

// Only an answer resets the count. A stop or a work file write failure neither counts nor resets
// it.
constexpr int kFailuresMeaningUnreachable = 3;

using Status = LookupResult::Status;

}  // namespace

std::string DetailPageUrl(const std::string& siteBase, const std::string& corporateNumber) {
    // A number is digits; anything else in the column must not turn into query syntax.
    char* escaped =
        curl_easy_escape(nullptr, corporateNumber.data(), static_cast<int>(corporateNumber.size()));
    // When the escape gives null, the number is left out of the address; curl_free accepts that
    // null.
    std::string url = siteBase + std::string(kDetailPath) + (escaped != nullptr ? escaped : "");
    curl_free(escaped);
    return url;
}

// Keeps references to the session and to the host's cookie text, so both must outlive the client.
// A cookie stored here is the host's own.
SiteClient::SiteClient(HttpSession& http, std::string& cookieText, ReferenceDatabase& database,
                       std::filesystem::path workFolder)
    : http_(http), cookieText_(cookieText), area_(database), workFolder_(std::move(workFolder)) {}

Result<void> SiteClient::Begin() {
    // A failure names the folder, since the file has no name until it is created.
    if (!workFile_.Create(workFolder_))
        return Failure{FailureCode::WorkFileFailed, PathText(workFolder_)};
    return Done();
}

HttpReply SiteClient::Fetch(const std::function<HttpReply()>& request, RunControl& control) {
    HttpReply reply = request();
    // Only an error status of 429 or 503, with a Retry-After above zero and at most
    // kLongestRetryWait, is waited out. A 120-second or zero wait comes back as it is and is
    // judged a failure.
    const bool askedToWait =
        reply.outcome == HttpOutcome::ErrorStatus && (reply.status == 429 || reply.status == 503) &&
        reply.retryAfter > std::chrono::seconds(0) && reply.retryAfter <= kLongestRetryWait;
    if (!askedToWait) return reply;
    control.Pause(reply.retryAfter);
    if (control.StopToken().stop_requested()) return {HttpOutcome::Stopped, 0, {}};
    // The second reply is returned whatever it holds, so a repeated 429 counts as one failure.
    return request();
}

LookupResult SiteClient::CountFailure() {
    ++failuresInARow_;
    // Example: failed requests give RequestFailed, then RequestFailed, then SiteUnreachable on the
    // third in a row. An answer in between starts the count again at zero.
    return {failuresInARow_ >= kFailuresMeaningUnreachable ? Status::SiteUnreachable
                                                           : Status::RequestFailed,
            {}};
}

LookupResult SiteClient::Judge(HttpOutcome outcome) {
    switch (outcome) {
        case HttpOutcome::Answered:
            failuresInARow_ = 0;
            return {};
        case HttpOutcome::Stopped:
            return {Status::Stopped, {}};
        case HttpOutcome::WriteFailed:
            return {Status::Failed,
                    Failure{FailureCode::WorkFileFailed, PathText(workFile_.Path().parent_path())}};
        case HttpOutcome::ErrorStatus:
        case HttpOutcome::Broken:
        case HttpOutcome::NoAnswer:
        case HttpOutcome::TooLarge:
            break;
    }
    return CountFailure();
}

LookupResult SiteClient::EnsureSession(RunControl& control) {
    if (!cookieText_.empty() || warmUpTried_) return {};
    // Set before the request, so a failed warm-up is not repeated for every row.
    warmUpTried_ = true;
    std::string cookieText;
    const HttpReply reply = Fetch(
        [&] {
            const auto warmUp = http_.WarmUp(workFile_.Path(), control.StopToken());
            // Assigned inside the request, so after a retry the cookie is the second attempt's.
            cookieText = warmUp.cookieText;
            return warmUp.reply;
        },
        control);
    switch (reply.outcome) {
        case HttpOutcome::Answered:
            cookieText_ = cookieText;
            return {};
        case HttpOutcome::Stopped:
        case HttpOutcome::WriteFailed:
            // A stop or a write failure says nothing about the site, so the warm-up is tried again
            // on the next call.
            warmUpTried_ = false;
            return Judge(reply.outcome);
        default:
            // Any other outcome ends the run as unreachable at once, without the failure count.
            return {Status::SiteUnreachable, {}};
    }
}

LookupResult SiteClient::PostSearch(const Cp932String& name, const Cp932String& areaCode,
                                    const Cp932String& cityCode, RunControl& control) {
    const std::filesystem::path& page = workFile_.Path();
    const std::stop_token stop = control.StopToken();
    const HttpReply topPage = Fetch(
        [&] { return http_.HttpGetToFile(http_.SiteBase(), page, cookieText_, stop); }, control);
    if (topPage.outcome == HttpOutcome::Stopped) return {Status::Stopped, {}};
    // A fixed 300 ms gap between top page and post. It is taken even when the top page failed,
    // before the outcome is judged.
    control.Pause(std::chrono::milliseconds(300));
    // An answer without the token is no answer: no search can be posted without it.
    const std::string token = topPage.outcome == HttpOutcome::Answered
                                  ? ScanFormToken(LoadPageLines(page), {})
                                  : std::string();
    // Counted here, before Judge could reset the count for what was an answer.
    if (topPage.outcome == HttpOutcome::Answered && token.empty()) return CountFailure();
    if (auto judged = Judge(topPage.outcome); judged.status != Status::Done) {
        return judged;
    }
    if (control.StopToken().stop_requested()) return {Status::Stopped, {}};

    // With an empty city code, the body carries no city field.
    const std::string body = BuildSearchBody(token, name, areaCode, cityCode);
    const HttpReply results = Fetch(
        [&] { return http_.HttpPostToFile(body, page, kSearchPath, cookieText_, stop); }, control);
    if (results.outcome == HttpOutcome::Stopped) return {Status::Stopped, {}};
    // The spacing comes before Judge, so it also follows a failed post.
    control.WaitAfterRequest();
    return Judge(results.outcome);
}

LookupResult SiteClient::SearchByName(RowRecord& row, RunControl& control) {
    NameSearch search;
    // A row that cannot be prepared ends as Failed with the preparation's error, before any
    // request is made.
    if (auto prepared = PrepareNameSearch(row, area_, search); !prepared.has_value()) {
        return {Status::Failed, std::move(prepared).error()};
    }
    if (auto session = EnsureSession(control); session.status != Status::Done) return session;
    const Cp932String query = QueryName(search, control.NameMatching());
    if (auto searched = PostSearch(query, search.areaCode, search.cityCode, control);
        searched.status != Status::Done) {
        return searched;
    }
    // The answer is here: a stop from now on still lets the row be read from it.
    CandidateChoice choice(control.NameMatching(), search);
    // Turns a CandidateChoice member into a visitor that always returns true, so every result row
    // is offered. Offer and OfferElsewhere share it.
    const auto offerTo = [&choice](void (CandidateChoice::*offer)(const Candidate&)) {
        return [&choice, offer](const Cp932String& number, const Cp932String& name,
                                const Cp932String& address) {
            (choice.*offer)({BytesOf(number), name, address, {}});
            return true;
        };
    };
    // Read straight after the post, since the next request overwrites the work file.
    VisitSearchResults(LoadPageLines(workFile_.Path()), offerTo(&CandidateChoice::Offer), {});
    if (choice.WantsNamesakesElsewhere()) {
        // The row's search stayed in its municipality: only a search over the prefecture tells
        // of namesakes elsewhere. Without its answer the row is not looked up in full.
        if (control.StopToken().stop_requested()) return {Status::Stopped, {}};
        // The empty city code makes BuildSearchBody leave out the city field, so this search
        // covers the whole prefecture.
        if (auto searched = PostSearch(query, search.areaCode, {}, control);
            searched.status != Status::Done) {
            return searched;
        }
        VisitSearchResults(LoadPageLines(workFile_.Path()),
                           offerTo(&CandidateChoice::OfferElsewhere), {});
    }
    LookupResult found;
    found.match = choice.Decide();
    // An empty number from Decide leaves the row's number and source untouched.
    if (!found.match.number.empty()) {
        row.corporateNumber = AsCp932(found.match.number);  // digits: the same bytes
        row.sourceUrl = ToCp932(DetailPageUrl(http_.SiteBase(), found.match.number));
    }
    return found;
}

LookupResult SiteClient::ReadDetailPage(RowRecord& row, RunControl& control) {
    if (auto session = EnsureSession(control); session.status != Status::Done) return session;
    const std::filesystem::path& page = workFile_.Path();
    const std::stop_token stop = control.StopToken();
    const std::string number(BytesOf(row.corporateNumber));  // checked digits
    const std::string detailUrl = DetailPageUrl(http_.SiteBase(), number);
    const HttpReply reply =
        Fetch([&] { return http_.HttpGetToFile(detailUrl, page, cookieText_, stop); }, control);
    if (reply.outcome == HttpOutcome::Stopped) return {Status::Stopped, {}};
    control.WaitAfterRequest();
    const LookupResult judged = Judge(reply.outcome);
    if (judged.status != Status::Done) return judged;
    // ScanDetailPage's result decides Match or NotFound. The source address instead depends on the
    // row holding a company name afterwards.
    const bool named = ScanDetailPage(LoadPageLines(page), row, {});
    if (!row.companyName.empty()) row.sourceUrl = ToCp932(detailUrl);
    LookupResult found;
    found.match = named ? RowMatch{MatchResult::Match, 1, number, {}}
                        : RowMatch{MatchResult::NotFound, 0, {}, {}};
    return found;
}

}  // namespace velmora::site
