/*
 * Drives SiteClient against RawHttpServer handlers that script each reply, covering the warm-up
 * and session cookie, detail fills, search posts and the name match. Failures are counted across
 * lookups: three in a row give SiteUnreachable and an answer in between resets the count. A short
 * Retry-After is waited out once, a stop is honoured before the answer but not after it, and each
 * client's work file lives from Begin to End. CountingControl stands in for the run: it counts
 * waits, keeps Retry-After pauses, sets the match mode and can raise a stop during the wait.
 */
#include "site/site_client.h"

#include <gtest/gtest.h>

#include "support/form_body.h"
#include "support/raw_http_server.h"
#include "support/test_files.h"

namespace velmora::site {
namespace {

using test::Cp932Of;
using test::RawHttpServer;

// Pauses are counted, never slept.
class CountingControl final : public RunControl {
  public:
    // The token comes from stop, which a test triggers up front or, through stopInPause, during
    // the wait after an answer.
    std::stop_token StopToken() const override { return stop.get_token(); }
    // Called by the client; tests read pauses to see how many waits a lookup took, and stopInPause
    // makes this the moment a stop arrives.
    void WaitAfterRequest() override {
        ++pauses;
        if (stopInPause) stop.request_stop();
    }
    // Retry-After waits arrive here; their durations are kept, not slept.
    void Pause(std::chrono::milliseconds duration) override { fixedPauses.push_back(duration); }
    // Exact unless a test sets matching to Tolerant before a search.
    MatchMode NameMatching() const override { return matching; }

    test::TempDir dir;
    MatchMode matching = MatchMode::Exact;
    int pauses = 0;
    std::vector<std::chrono::milliseconds> fixedPauses;
    std::stop_source stop;
    bool stopInPause = false;
};

// Shared by every test here.
ReferenceDatabase database_(VELMORA_REFERENCE_DB);
// The clients' work files; each client makes its own under a fresh name.
test::TempDir workFolder_;

// A client on `base` holding a session cookie unless given none, with its run's control.
struct ClientOn {
    // control, http and cookieText are declared before client, so the folder, the session and the
    // cookie string exist when the client is built on them.
    explicit ClientOn(const std::string& base, std::string cookie = "s=1")
        : http(base, {}),
          cookieText(std::move(cookie)),
          client(http, cookieText, database_, control.dir.Path()) {
        EXPECT_TRUE(client.Begin().has_value());
    }
    CountingControl control;
    HttpSession http;
    std::string cookieText;
    SiteClient client;
};

// A detail page with CRLF line ends: two dt labels, each followed by a dd whose middle line is the
// value the client reads as the name and the address.
const std::string kDetailPage =
    "<html>\r\n<dl>\r\n<dt>商号又は名称</dt>\r\n<dd>\r\n株式会社テスト\r\n</dd>\r\n"
    "<dt>本店又は主たる事務所の所在地</dt>\r\n<dd>\r\n東京都千代田区霞が関3-1-1\r\n</dd>\r\n"
    "</dl>\r\n</html>\r\n";

// No cookie is given, so the first lookup sends the warm-up. Its Set-Cookie is kept as name=value
// only, without Path, and is sent with later requests. One wait is counted for the warm-up and the
// detail page together, and the second lookup does not warm up again.
TEST(SiteClient, DetailLookupWarmsUpOnceThenFillsTheRow) {
    RawHttpServer server([](const std::string& request, std::size_t) {
        // The warm-up is recognised by its number in the query.
        if (request.find("selHouzinNo=7000012050002") != std::string::npos) {
            return RawHttpServer::Ok("warm", "Set-Cookie: JSESSIONID=s1; Path=/\r\n");
        }
        return RawHttpServer::Ok(kDetailPage);
    });
    HttpSession http(server.Base(), {});
    std::string cookieText;
    SiteClient client(http, cookieText, database_, workFolder_.Path());
    ASSERT_TRUE(client.Begin().has_value());
    CountingControl control;

    RowRecord row{"1234567890123", "", "", ""};
    EXPECT_EQ(client.ReadDetailPage(row, control).status, LookupResult::Status::Done);
    EXPECT_EQ(row.companyName, Cp932Of("株式会社テスト"));
    EXPECT_EQ(row.address, Cp932Of("東京都千代田区霞が関3-1-1"));
    EXPECT_EQ(BytesOf(row.sourceUrl),
              server.Base() + "henkorireki-johoto.html?selHouzinNo=1234567890123");
    EXPECT_EQ(cookieText, "JSESSIONID=s1");
    EXPECT_EQ(control.pauses, 1);

    RowRecord second{"2", "", "", ""};
    client.ReadDetailPage(second, control);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);  // one warm-up, two detail pages
    // The third request is the second detail page, and it carries the stored cookie.
    EXPECT_NE(requests[2].find("MyCookie=JSESSIONID=s1"), std::string::npos);
}

// '&', '=', space and '/' become %26, %3D, %20 and %2F, so a space in the address is %20, not the
// '+' used in the form body.
TEST(SiteClient, NumberIsEscapedInTheAddress) {
    EXPECT_EQ(DetailPageUrl("https://s/", "1234567890123"),
              "https://s/henkorireki-johoto.html?selHouzinNo=1234567890123");
    EXPECT_EQ(DetailPageUrl("https://s/", "12&a=b /x"),
              "https://s/henkorireki-johoto.html?selHouzinNo=12%26a%3Db%20%2Fx");
}

// A lookup with no answer leaves the row as the list gave it, not filled from the previous page
// still in the work file.
TEST(SiteClient, FailedRequestKeepsTheListValuesNotThePreviousPage) {
    RawHttpServer server([](const std::string& request, std::size_t) {
        // The space after the number ends the request target, so selHouzinNo=2 does not also match
        // a number such as 20.
        if (request.find("selHouzinNo=2 ") != std::string::npos) {
            return RawHttpServer::Reply{"", true, std::chrono::milliseconds(0)};
        }
        return RawHttpServer::Ok(kDetailPage);
    });
    HttpSession http(server.Base(), {});
    std::string cookieText = "already=1";
    SiteClient client(http, cookieText, database_, workFolder_.Path());
    ASSERT_TRUE(client.Begin().has_value());
    CountingControl control;
    RowRecord first{"1", "", "", ""};
    client.ReadDetailPage(first, control);
    RowRecord second{"2", "list name", "list address", ""};
    EXPECT_EQ(client.ReadDetailPage(second, control).status, LookupResult::Status::RequestFailed);
    EXPECT_EQ(second.companyName, "list name");
    EXPECT_EQ(second.address, "list address");
    EXPECT_EQ(second.sourceUrl, "");
}

// Every failure kind counts the same way. Numbers 1 and 2 fail, 9 is served and resets the count,
// 3 and 4 fail, and 5, the third failure in a row, returns SiteUnreachable. A Retry-After of 3600
// is not waited out and counts like a plain 503.
TEST(SiteClient, ThreeFailedRequestsInARowMeanTheSiteCannotServe) {
    using Status = LookupResult::Status;
    // Promises 900 bytes but sends only <html>, so the body is cut short.
    const std::string cut =
        "HTTP/1.1 200 OK\r\nContent-Length: 900\r\nConnection: close\r\n\r\n<html>";
    const struct {
        const char* name;
        RawHttpServer::Reply failure;
    } cases[] = {
        {"no answer", {"", true, std::chrono::milliseconds(0)}},
        {"server error", {"HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", false, {}}},
        {"forbidden", {"HTTP/1.1 403 No\r\nContent-Length: 0\r\n\r\n", false, {}}},
        {"maintenance without Retry-After",
         {"HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n", false, {}}},
        {"maintenance far longer than waited for",
         {"HTTP/1.1 503 Busy\r\nRetry-After: 3600\r\nContent-Length: 0\r\n\r\n", false, {}}},
        {"body cut short", {cut, false, {}}},
    };
    for (const auto& c : cases) {
        RawHttpServer server([&](const std::string& request, std::size_t) {
            // Number 9 is served; every other number fails.
            return request.find("selHouzinNo=9 ") != std::string::npos
                       ? RawHttpServer::Ok(kDetailPage)
                       : c.failure;
        });
        ClientOn on(server.Base());
        SiteClient& client = on.client;
        CountingControl& control = on.control;
        std::vector<Status> statuses;
        for (const char* number : {"1", "2", "9", "3", "4", "5"}) {
            RowRecord row{number, "", "", ""};
            statuses.push_back(client.ReadDetailPage(row, control).status);
        }
        // An answer in between starts the count again.
        EXPECT_EQ(statuses, (std::vector<Status>{Status::RequestFailed, Status::RequestFailed,
                                                 Status::Done, Status::RequestFailed,
                                                 Status::RequestFailed, Status::SiteUnreachable}))
            << c.name;
        // After the last failure no page is left in the work file.
        EXPECT_FALSE(std::filesystem::exists(client.WorkFilePath())) << c.name;
    }
}

// A server made and destroyed at once leaves a port with no listener, so every request fails.
TEST(SiteClient, SiteThatNeverAnswersEndsTheRun) {
    int closedPort = 0;
    {
        RawHttpServer gone([](const std::string&, std::size_t) { return RawHttpServer::Reply{}; });
        closedPort = gone.Port();
    }
    HttpSession http("http://127.0.0.1:" + std::to_string(closedPort) + "/", {});
    CountingControl control;

    // With no session cookie the warm-up comes first, and its failure is enough.
    std::string noCookie;
    // Without a cookie the warm-up fails, and that alone returns SiteUnreachable.
    SiteClient coldClient(http, noCookie, database_, workFolder_.Path());
    ASSERT_TRUE(coldClient.Begin().has_value());
    RowRecord row{"1", "", "", ""};
    EXPECT_EQ(coldClient.ReadDetailPage(row, control).status,
              LookupResult::Status::SiteUnreachable);

    // With a cookie, three requests in a row without an answer.
    std::string cookie = "s=1";
    SiteClient client(http, cookie, database_, workFolder_.Path());
    ASSERT_TRUE(client.Begin().has_value());
    // With a cookie the count starts fresh: two RequestFailed, then SiteUnreachable on the third.
    EXPECT_EQ(client.ReadDetailPage(row, control).status, LookupResult::Status::RequestFailed);
    EXPECT_EQ(client.ReadDetailPage(row, control).status, LookupResult::Status::RequestFailed);
    EXPECT_EQ(client.ReadDetailPage(row, control).status, LookupResult::Status::SiteUnreachable);
}

// An error page in answer to the warm-up also ends the run, and no detail request follows.
TEST(SiteClient, WarmUpThatGetsAnErrorPageEndsTheRun) {
    RawHttpServer server([](const std::string&, std::size_t) {
        return RawHttpServer::Reply{"HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n", false, {}};
    });
    HttpSession http(server.Base(), {});
    std::string noCookie;
    SiteClient client(http, noCookie, database_, workFolder_.Path());
    ASSERT_TRUE(client.Begin().has_value());
    CountingControl control;
    RowRecord row{"1", "", "", ""};
    EXPECT_EQ(client.ReadDetailPage(row, control).status, LookupResult::Status::SiteUnreachable);
    EXPECT_EQ(server.Requests().size(), 1u);
}

// A 503 or 429 with Retry-After 2 is waited out by exactly one Pause of 2 s and one more try. A
// second busy answer fails the row after two requests, with no further wait.
TEST(SiteClient, ShortRetryAfterIsWaitedOutAndTriedOnceMore) {
    const struct {
        const char* name;
        const char* status;
        int failures;  // answers before the page
        LookupResult::Status expected;
        std::size_t requests;
    } cases[] = {
        {"maintenance, then served", "503 Service Unavailable", 1, LookupResult::Status::Done, 2},
        {"too many requests, then served", "429 Too Many Requests", 1, LookupResult::Status::Done,
         2},
        {"still busy on the second try", "503 Service Unavailable", 2,
         LookupResult::Status::RequestFailed, 2},
    };
    for (const auto& c : cases) {
        // index counts the server's requests, so the first c.failures requests get the busy
        // answer.
        RawHttpServer server([&](const std::string&, std::size_t index) {
            if (static_cast<int>(index) < c.failures) {
                return RawHttpServer::Reply{std::string("HTTP/1.1 ") + c.status +
                                                "\r\nRetry-After: 2\r\nContent-Length: 0\r\n\r\n",
                                            false,
                                            {}};
            }
            return RawHttpServer::Ok(kDetailPage);
        });
        ClientOn on(server.Base());
        SiteClient& client = on.client;
        CountingControl& control = on.control;
        RowRecord row{"1", "", "", ""};
        EXPECT_EQ(client.ReadDetailPage(row, control).status, c.expected) << c.name;
        EXPECT_EQ(server.Requests().size(), c.requests) << c.name;
        EXPECT_EQ(control.fixedPauses,
                  std::vector<std::chrono::milliseconds>{std::chrono::seconds(2)})
            << c.name;
        // The name is filled only when the page was read.
        EXPECT_EQ(row.companyName.empty(), c.expected != LookupResult::Status::Done) << c.name;
    }
}

// A stop during the wait after the answer does not discard it: the page is still read and the row
// filled.
TEST(SiteClient, StopAfterTheAnswerStillReadsThePage) {
    RawHttpServer server(
        [](const std::string&, std::size_t) { return RawHttpServer::Ok(kDetailPage); });
    ClientOn on(server.Base());
    SiteClient& client = on.client;
    CountingControl& control = on.control;
    control.stopInPause = true;  // Ctrl-C during the pause after the answer
    RowRecord row{"1", "", "", ""};
    EXPECT_EQ(client.ReadDetailPage(row, control).status, LookupResult::Status::Done);
    EXPECT_EQ(row.companyName, Cp932Of("株式会社テスト"));
}

// A stop already requested before the lookup gives Stopped and no fill.
TEST(SiteClient, StopBeforeTheAnswerLeavesTheRowUnlookedUp) {
    RawHttpServer server(
        [](const std::string&, std::size_t) { return RawHttpServer::Ok(kDetailPage); });
    ClientOn on(server.Base());
    SiteClient& client = on.client;
    CountingControl& control = on.control;
    control.stop.request_stop();
    RowRecord row{"1", "", "", ""};
    EXPECT_EQ(client.ReadDetailPage(row, control).status, LookupResult::Status::Stopped);
    EXPECT_EQ(row.companyName, "");
}

// Each run's pages go to a file of its own, made when the run begins and gone when it ends.
TEST(SiteClient, WorkFileIsTheRunsOwnAndGoesWithTheRunsEnd) {
    RawHttpServer server(
        [](const std::string&, std::size_t) { return RawHttpServer::Ok(kDetailPage); });
    HttpSession http(server.Base(), {});
    std::string cookieText = "s=1";
    test::TempDir folder;
    SiteClient mine(http, cookieText, database_, folder.Path());
    SiteClient theirs(http, cookieText, database_, folder.Path());
    // The work file path stays empty until Begin. After Begin, two clients in one folder get
    // different names, both inside the folder and both accepted by IsWorkFileName.
    EXPECT_TRUE(mine.WorkFilePath().empty());
    ASSERT_TRUE(mine.Begin().has_value());
    ASSERT_TRUE(theirs.Begin().has_value());
    EXPECT_NE(mine.WorkFilePath(), theirs.WorkFilePath());
    for (const SiteClient* client : {&mine, &theirs}) {
        EXPECT_EQ(client->WorkFilePath().parent_path(), folder.Path());
        EXPECT_TRUE(IsWorkFileName(client->WorkFilePath().filename().string()));
    }

    CountingControl control;
    RowRecord row{"1", "", "", ""};
    EXPECT_EQ(mine.ReadDetailPage(row, control).status, LookupResult::Status::Done);
    EXPECT_TRUE(std::filesystem::exists(mine.WorkFilePath()));
    const std::filesystem::path page = mine.WorkFilePath();
    // End removes each client's own file; once both have ended, the folder is empty.
    mine.End();
    theirs.End();
    EXPECT_FALSE(std::filesystem::exists(page));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// Begin fails with WorkFileFailed, naming the folder, when the folder does not exist.
TEST(SiteClient, FolderThatCannotTakeAWorkFileFailsNamingIt) {
    HttpSession http("http://127.0.0.1:9/", {});
    std::string cookieText = "s=1";
    const std::filesystem::path missing = workFolder_ / "missing";
    SiteClient client(http, cookieText, database_, missing);
    EXPECT_EQ(client.Begin(), (Failure{FailureCode::WorkFileFailed, missing.string()}));
}

// The folder is removed after Begin, so writing the page fails. The lookup returns Failed with
// WorkFileFailed naming the folder, not RequestFailed.
TEST(SiteClient, PageThatCannotBeWrittenEndsTheRunNamingTheFolder) {
    RawHttpServer server(
        [](const std::string&, std::size_t) { return RawHttpServer::Ok(kDetailPage); });
    CountingControl control;
    const std::filesystem::path folder = control.dir / "gone";
    std::filesystem::create_directory(folder);
    HttpSession http(server.Base(), {});
    std::string cookieText = "s=1";
    SiteClient client(http, cookieText, database_, folder);
    ASSERT_TRUE(client.Begin().has_value());
    std::filesystem::remove_all(folder);
    RowRecord row{"1", "", "", ""};
    const LookupResult result = client.ReadDetailPage(row, control);
    EXPECT_EQ(result.status, LookupResult::Status::Failed);
    EXPECT_EQ(result.failure,
              (Failure{FailureCode::WorkFileFailed, (control.dir / "gone").string()}));
}

}  // namespace
}  // namespace velmora::site

namespace velmora::site {
namespace {

// One result row in CRLF lines after a form line carrying token T1. After the row header, the
// number is at +1, the name at +7 and the address at +12. Four lines follow the address, so the
// row runs 16 lines past its header.
std::string ResultPage(const std::string& number, const std::string& name,
                       const std::string& address) {
    std::string page = "<html>\r\n<form houjin_bangou value=\"T1\" />\r\n<table>\r\n";
    page += "<th scope=\"row\">\r\n<td>" + number + "</td>\r\n";
    for (int i = 0; i < 5; ++i) page += "<td></td>\r\n";
    page += "<td>" + name + "</td>\r\n";
    for (int i = 0; i < 4; ++i) page += "<td></td>\r\n";
    page += "<td>" + address + "</td>\r\n";
    for (int i = 0; i < 4; ++i) page += "<td></td>\r\n";
    return page + "</table>\r\n</html>\r\n";
}

// A search reads the top page, takes the token from its form and posts to /kensaku-kekka.html. The
// post carries the token, the encoded name, and the prefecture and city codes the client derived
// from the address. The matching row's number and detail URL fill the row, while the list's own
// name stays. A top page and its post make one counted wait.
TEST(SiteClient, SearchPostsTheTokenNameAndCodesAndTakesTheMatchingRow) {
    RawHttpServer server([](const std::string& request, std::size_t) {
        if (request.starts_with("GET / ")) {
            return RawHttpServer::Ok(
                "<html>\r\n<form id=\"f\" action=\"/kensaku-kekka.html\">"
                "<input name=\"jp.go.nta.houjin_bangou.token\" value=\"tok123\" /></form>\r\n");
        }
        return RawHttpServer::Ok(
            ResultPage("7010001000001", "山田商事株式会社", "東京都千代田区千代田1-1"));
    });
    HttpSession http(server.Base(), {});
    std::string cookieText = "s=1";
    SiteClient client(http, cookieText, database_, workFolder_.Path());
    ASSERT_TRUE(client.Begin().has_value());
    CountingControl control;

    RowRecord row{"", Cp932Of("山田商事（株）"), Cp932Of("東京都千代田区千代田1-1"), ""};
    EXPECT_EQ(client.SearchByName(row, control).status, LookupResult::Status::Done);
    EXPECT_EQ(row.corporateNumber, "7010001000001");
    EXPECT_EQ(BytesOf(row.sourceUrl),
              server.Base() + "henkorireki-johoto.html?selHouzinNo=7010001000001");
    EXPECT_EQ(row.companyName, Cp932Of("山田商事（株）"));  // the list's name stays

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The post goes out as HTTP/1.0.
    EXPECT_TRUE(requests[1].starts_with("POST /kensaku-kekka.html HTTP/1.0\r\n"));
    // The body starts four bytes past the \r\n\r\n that ends the headers.
    const std::string body = requests[1].substr(requests[1].find("\r\n\r\n") + 4);
    EXPECT_EQ(body, std::string(test::kSearchTokenField) + "tok123" + test::kSearchOptions +
                        "&houzinNmTxtf=%E5%B1%B1%E7%94%B0%E5%95%86%E4%BA%8B%E6%A0%AA%E5%BC%8F"
                        "%E4%BC%9A%E7%A4%BE&prefectureLst=13&cityLst=101&houzinNoShTyoumeSts=0");
    EXPECT_EQ(control.pauses, 1);
}

// A fill with the legal form at the other end, found by a search in the row's municipality: one
// more search, over the prefecture, names the list's namesakes elsewhere; the row waits for its
// answer.
TEST(SiteClient, WeakFitIsFollowedByASearchOverThePrefectureForNamesakesElsewhere) {
    constexpr const char* kFound = "7010001000001";
    constexpr const char* kNamesake = "4010001087461";
    // Builds the server's handler. The first search carries &cityLst= and gets the weak fit. The
    // prefecture-wide search, without it, gets the namesake, or no answer when answerTheSecond is
    // false. The flag is copied into the handler, which the server keeps after this call returns.
    const auto script = [&](bool answerTheSecond) {
        return [=](const std::string& request, std::size_t) {
            if (request.starts_with("GET / ")) {
                return RawHttpServer::Ok(
                    "<html>\r\n<form id=\"f\" action=\"/kensaku-kekka.html\">"
                    "<input name=\"jp.go.nta.houjin_bangou.token\" value=\"tok\" /></form>\r\n");
            }
            if (request.find("&cityLst=") != std::string::npos) {
                return RawHttpServer::Ok(
                    ResultPage(kFound, "アオバ株式会社", "東京都千代田区千代田1-1"));
            }
            if (!answerTheSecond)
                return RawHttpServer::Reply{"", true, std::chrono::milliseconds(0)};
            return RawHttpServer::Ok(
                ResultPage(kNamesake, "株式会社アオバ", "東京都港区芝公園1-1"));
        };
    };
    {
        RawHttpServer server(script(true));
        ClientOn on(server.Base());
        // Tolerant mode accepts the legal form at the other end as a weak fit, and that fit
        // triggers the follow-up search.
        on.control.matching = MatchMode::Tolerant;
        RowRecord row{"", Cp932Of("株式会社アオバ"), Cp932Of("東京都千代田区千代田1-1"), ""};
        const LookupResult result = on.client.SearchByName(row, on.control);
        EXPECT_EQ(result.status, LookupResult::Status::Done);
        EXPECT_EQ(row.corporateNumber, kFound);
        // The detail names the number of the namesake found elsewhere in the prefecture.
        EXPECT_EQ(result.match.detail,
                  std::string("法人格の位置、同名の法人が他の市区町村にあり: ") + kNamesake);
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 4u);  // top page and search, twice
        const std::string body = requests[3].substr(requests[3].find("\r\n\r\n") + 4);
        // The second body has the name and the prefecture code only, with no city code.
        EXPECT_EQ(body, test::SearchBody("tok", "株式会社アオバ", "13"));
        // One counted wait for each top page and post pair.
        EXPECT_EQ(on.control.pauses, 2);
    }
    {
        RawHttpServer server(script(false));
        ClientOn on(server.Base());
        on.control.matching = MatchMode::Tolerant;
        RowRecord row{"", Cp932Of("株式会社アオバ"), Cp932Of("東京都千代田区千代田1-1"), ""};
        // When the follow-up search fails, the whole lookup fails and the weak fit is not written
        // to the row.
        EXPECT_EQ(on.client.SearchByName(row, on.control).status,
                  LookupResult::Status::RequestFailed);
        EXPECT_EQ(row.corporateNumber, "");
        EXPECT_EQ(row.sourceUrl, "");
    }
    {
        // A stop after the first answer: the row is not looked up in full, and is left as it was.
        RawHttpServer server(script(true));
        ClientOn on(server.Base());
        on.control.matching = MatchMode::Tolerant;
        on.control.stopInPause = true;
        RowRecord row{"", Cp932Of("株式会社アオバ"), Cp932Of("東京都千代田区千代田1-1"), ""};
        EXPECT_EQ(on.client.SearchByName(row, on.control).status, LookupResult::Status::Stopped);
        EXPECT_EQ(row.corporateNumber, "");
        // The stop came during the wait after the first search, so the follow-up was never sent.
        EXPECT_EQ(server.Requests().size(), 2u);
    }
    {
        // Exact mode, and a fill in full, ask once.
        RawHttpServer server(script(true));
        ClientOn on(server.Base());
        // アオバ株式会社 matches the result name as written, so neither mode sees a weak fit: two
        // searches of two requests each make four.
        RowRecord row{"", Cp932Of("アオバ株式会社"), Cp932Of("東京都千代田区千代田1-1"), ""};
        EXPECT_EQ(on.client.SearchByName(row, on.control).status, LookupResult::Status::Done);
        on.control.matching = MatchMode::Tolerant;
        RowRecord again{"", Cp932Of("アオバ株式会社"), Cp932Of("東京都千代田区千代田1-1"), ""};
        EXPECT_EQ(on.client.SearchByName(again, on.control).status, LookupResult::Status::Done);
        EXPECT_EQ(again.corporateNumber, kFound);
        EXPECT_EQ(server.Requests().size(), 4u);
    }
}

// A top page without a token fails the search before any post, leaving the row's number and no
// URL. The third failure in a row returns SiteUnreachable.
TEST(SiteClient, TopPageWithoutTokenIsAFailedRequestAndSendsNoForm) {
    RawHttpServer server(
        [](const std::string&, std::size_t) { return RawHttpServer::Ok("<html>busy</html>"); });
    HttpSession http(server.Base(), {});
    std::string cookieText = "s=1";
    SiteClient client(http, cookieText, database_, workFolder_.Path());
    ASSERT_TRUE(client.Begin().has_value());
    CountingControl control;
    std::vector<LookupResult::Status> statuses;
    for (int i = 0; i < 3; ++i) {
        RowRecord row{"123", Cp932Of("山田商事"), Cp932Of("東京都千代田区千代田1-1"), ""};
        statuses.push_back(client.SearchByName(row, control).status);
        EXPECT_EQ(row.corporateNumber, "123");
        EXPECT_EQ(row.sourceUrl, "");
    }
    EXPECT_EQ(statuses, (std::vector<LookupResult::Status>{LookupResult::Status::RequestFailed,
                                                           LookupResult::Status::RequestFailed,
                                                           LookupResult::Status::SiteUnreachable}));
    EXPECT_EQ(server.Requests().size(), 3u);  // top pages only
}

// A reference database at a path that does not exist makes the search return Failed with
// DatabaseFailed, its detail starting with that path, and nothing is sent to the site.
TEST(SiteClient, SearchReportsAnUnusableDatabase) {
    RawHttpServer server([](const std::string&, std::size_t) { return RawHttpServer::Ok(""); });
    HttpSession http(server.Base(), {});
    std::string cookieText = "s=1";
    CountingControl control;
    const auto dir = control.dir.Path();
    ReferenceDatabase missing(dir / "vlm_data.db");
    SiteClient client(http, cookieText, missing, workFolder_.Path());
    ASSERT_TRUE(client.Begin().has_value());
    RowRecord row{"", Cp932Of("山田商事"), Cp932Of("東京都千代田区千代田1-1"), ""};
    const LookupResult result = client.SearchByName(row, control);
    EXPECT_EQ(result.status, LookupResult::Status::Failed);
    ASSERT_TRUE(result.failure.has_value());
    EXPECT_EQ(result.failure->code, FailureCode::DatabaseFailed);
    EXPECT_TRUE(result.failure->detail.starts_with((dir / "vlm_data.db").string()));
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace velmora::site
