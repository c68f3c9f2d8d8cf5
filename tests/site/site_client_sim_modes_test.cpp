// The client against the simulator's faulty pages, and an HTTPS site that sends it elsewhere.

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "site/site_client.h"
#include "site/site_constants.h"
#include "support/site_sim_process.h"
#include "support/test_files.h"

namespace velmora::site {
namespace {

using Status = LookupResult::Status;
using test::Cp932Of;
using test::SiteSimProcess;
using namespace std::chrono_literals;

// One reference database for every test here, opened from the path in VELMORA_REFERENCE_DB and
// passed to each SiteClient.
ReferenceDatabase database_(VELMORA_REFERENCE_DB);

// Pauses are recorded, never slept.
class RecordingControl final : public RunControl {
  public:
    // A default stop token never asks for a stop, so no lookup here ends as Stopped.
    std::stop_token StopToken() const override { return {}; }
    // No wait after requests, so runs against the simulator go at full speed.
    void WaitAfterRequest() override {}
    // Every Pause duration is kept, so a test can pick out the Retry-After waits.
    void Pause(std::chrono::milliseconds duration) override { pauses.push_back(duration); }

    test::TempDir dir;
    // Download target for the HTTPS test's direct requests, inside the temporary folder.
    std::filesystem::path workFile = dir / "tmp-0001.dat";
    std::vector<std::chrono::milliseconds> pauses;
};

// A simulator of the test's own and a client on it; without a cookie the client warms up first.
struct SimClient {
    // Members are built in declaration order. The control's folder exists before the simulator
    // writes requests.jsonl into it. http and cookieText exist before the client, which receives
    // both and writes into cookieText the session cookie it is given.
    explicit SimClient(const std::vector<std::string>& simArguments, std::string cookie = "")
        : site(VELMORA_SITE_SIM_SAMPLE_CORPUS, control.dir / "requests.jsonl", simArguments),
          http(site.Base(), {}),
          cookieText(std::move(cookie)),
          client(http, cookieText, database_, control.dir.Path()) {
        // Begin makes the client's work file in the control's folder; every test here looks things
        // up only after it succeeds.
        EXPECT_TRUE(client.Begin().has_value());
    }

    RecordingControl control;
    SiteSimProcess site;
    HttpSession http;
    std::string cookieText;
    SiteClient client;
};

// Corporations of the sample corpus: the same name in Tokyo (with furigana) and in Osaka.
constexpr const char* kTokyoNumber = "4010001087461";
constexpr const char* kOsakaNumber = "9120001135502";
constexpr const char* kShinYamadaNumber = "2010001152218";

// A row as the list gives it to a name search: no number or source URL, with name and address in
// code page 932.
RowRecord TokyoSearchRow() {
    return {"", Cp932Of("山田商事株式会社"), Cp932Of("東京都千代田区千代田1-1"), ""};
}
// Same name as the Tokyo row, so only the address tells the two apart.
RowRecord OsakaSearchRow() {
    return {"", Cp932Of("山田商事株式会社"), Cp932Of("大阪府大阪市北区梅田2-4-9"), ""};
}

enum class Lookup { Detail, Search };

// Runs the chosen lookup on row in place and returns its result.
LookupResult LookUp(SiteClient& client, Lookup lookup, RowRecord& row, RunControl& control) {
    return lookup == Lookup::Detail ? client.ReadDetailPage(row, control)
                                    : client.SearchByName(row, control);
}

// Three rows as the list gives them to a lookup.
std::vector<RowRecord> ListRows(Lookup lookup) {
    // Detail rows carry only a number. Search rows carry a name and an address, and the third row
    // has a different name in Tokyo.
    if (lookup == Lookup::Detail) {
        return {{kTokyoNumber, "", "", ""},
                {kOsakaNumber, "", "", ""},
                {kShinYamadaNumber, "", "", ""}};
    }
    return {TokyoSearchRow(),
            OsakaSearchRow(),
            {"", Cp932Of("新山田商事株式会社"), Cp932Of("東京都千代田区神田神保町1-3"), ""}};
}

// All four fields in one vector, so a whole row compares in one expectation.
std::vector<Cp932String> Fields(const RowRecord& row) {
    return {row.corporateNumber, row.companyName, row.address, row.sourceUrl};
}

// The simulator's log as "METHOD PATH STATUS OUTCOME" lines.
std::vector<std::string> LogLines(const SiteSimProcess& site) {
    // A missing key shows as empty text or status -1, so an incomplete log entry still gives a
    // line that fails the comparison.
    std::vector<std::string> lines;
    for (const auto& entry : site.Log()) {
        lines.push_back(entry.value("method", "") + " " + entry.value("path", "") + " " +
                        std::to_string(entry.value("status", -1)) + " " +
                        entry.value("outcome", ""));
    }
    return lines;
}

// For example, DetailLine(kTokyoNumber, "200 detail") is GET, a slash, the detail path with the
// number appended, then 200 detail.
std::string DetailLine(const std::string& number, const std::string& statusAndOutcome) {
    return "GET /" + std::string(kDetailPath) + number + " " + statusAndOutcome;
}

// The warm-up that a client without a cookie sends first: a detail page request for
// kWarmUpCorporateNumber.
const std::string kWarmUpLine = DetailLine(std::string(kWarmUpCorporateNumber), "200 detail");
// Prefix of a successful search post's log line; the simulator's outcome, such as results:2, is
// appended.
const std::string kSearchPost = "POST " + std::string(kSearchPath) + " 200 ";

// Every error status counts as a failed request, and the third in a row ends the run. Only a
// Retry-After short enough is waited out, once. That case logs two requests per row and pauses a
// second per row, yet a failed retry still counts as one failure, not two.
TEST(SiteClientSimModes, ErrorPagesAreFailedRequestsAndThreeInARowEndTheRun) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::size_t requestsPerRow;
        std::chrono::milliseconds waited;  // the Retry-After waited out before the one retry
    } cases[] = {
        {"maintenance without Retry-After", {"--status", "503"}, 503, 1, 0ms},
        {"forbidden", {"--status", "403"}, 403, 1, 0ms},
        {"server error", {"--status", "500"}, 500, 1, 0ms},
        {"not found", {"--status", "404"}, 404, 1, 0ms},
        {"too many requests without Retry-After", {"--status", "429"}, 429, 1, 0ms},
        {"maintenance far longer than waited for",
         {"--status", "503", "--retry-after", "3600"},
         503,
         1,
         0ms},
        {"maintenance waited out, still down",
         {"--status", "503", "--retry-after", "1"},
         503,
         2,
         1000ms},
    };
    // A fresh simulator for each case and lookup, holding a cookie, so no warm-up comes first and
    // the log holds only the rows' requests.
    for (const auto& c : cases) {
        for (const Lookup lookup : {Lookup::Detail, Lookup::Search}) {
            const std::string context =
                std::string(c.name) + (lookup == Lookup::Detail ? ", detail" : ", search");
            SimClient on(c.arguments, "s=1");
            // A port above zero shows the simulator process started.
            ASSERT_GT(on.site.Port(), 0) << context;

            std::vector<Status> statuses;
            std::vector<std::string> expectedLog;
            for (const RowRecord& listRow : ListRows(lookup)) {
                RowRecord row = listRow;
                statuses.push_back(LookUp(on.client, lookup, row, on.control).status);
                // A failed lookup leaves every field as the list gave it.
                EXPECT_EQ(Fields(row), Fields(listRow)) << context;
                // No page from a failed request is left in the work file.
                EXPECT_FALSE(std::filesystem::exists(on.client.WorkFilePath())) << context;
                // An error page never leads on to the search form's post.
                const std::string line =
                    lookup == Lookup::Detail
                        ? DetailLine(std::string(BytesOf(listRow.corporateNumber)),
                                     std::to_string(c.status) + " status")
                        : "GET / " + std::to_string(c.status) + " status";
                // Two identical lines per row when the short Retry-After was waited out and the
                // request retried.
                expectedLog.insert(expectedLog.end(), c.requestsPerRow, line);
            }
            // The count runs across rows: two RequestFailed, then SiteUnreachable on the third.
            EXPECT_EQ(statuses, (std::vector<Status>{Status::RequestFailed, Status::RequestFailed,
                                                     Status::SiteUnreachable}))
                << context;
            EXPECT_EQ(LogLines(on.site), expectedLog) << context;
            // Only pauses of a second or more count as Retry-After waits, so any shorter pauses
            // the client records do not disturb the check.
            std::vector<std::chrono::milliseconds> waits;
            std::copy_if(on.control.pauses.begin(), on.control.pauses.end(),
                         std::back_inserter(waits), [](auto pause) { return pause >= 1s; });
            // Three rows give three waits of c.waited, or none when the case waits nothing.
            EXPECT_EQ(waits,
                      (std::vector<std::chrono::milliseconds>(c.waited > 0ms ? 3 : 0, c.waited)))
                << context;

            // Without a session cookie the warm-up comes first, and its error page ends the run.
            std::string noCookie;
            // A second client on the same session and simulator with an empty cookie, so its
            // lookup must warm up first.
            SiteClient cold(on.http, noCookie, database_, on.control.dir.Path());
            ASSERT_TRUE(cold.Begin().has_value());
            RowRecord row = ListRows(lookup).front();
            // A failed warm-up ends the run at once, without the three-failure count.
            EXPECT_EQ(LookUp(cold, lookup, row, on.control).status, Status::SiteUnreachable)
                << context;
            // No cookie is stored from an error page.
            EXPECT_EQ(noCookie, "") << context;
            // Three rows plus one warm-up, each sent requestsPerRow times: 4 requests with no
            // retry, 8 with one.
            EXPECT_EQ(on.site.Log().size(), 4 * c.requestsPerRow) << context;
        }
    }
}

// From the simulator's second request on, every answer is a 500. The first search reads its top
// page, then its post fails; the next two searches fail on the top page itself. Post failures and
// top-page failures feed the same count, so the third search returns SiteUnreachable.
TEST(SiteClientSimModes, ErrorPageForTheSearchCountsWithTheTopPagesAndLeavesNoPage) {
    SimClient on({}, "s=1");
    ASSERT_GT(on.site.Port(), 0);
    ASSERT_EQ(on.site.Control("status=500&from_request=2"), 200);

    std::vector<Status> statuses;
    for (int i = 0; i < 3; ++i) {
        RowRecord row = TokyoSearchRow();
        statuses.push_back(on.client.SearchByName(row, on.control).status);
        EXPECT_EQ(Fields(row), Fields(TokyoSearchRow())) << i;
        // The top page the first search read is gone with the failed post.
        EXPECT_FALSE(std::filesystem::exists(on.client.WorkFilePath())) << i;
    }
    EXPECT_EQ(statuses, (std::vector<Status>{Status::RequestFailed, Status::RequestFailed,
                                             Status::SiteUnreachable}));
    EXPECT_EQ(LogLines(on.site),
              (std::vector<std::string>{"GET / 200 top",
                                        "POST " + std::string(kSearchPath) + " 500 status",
                                        "GET / 500 status", "GET / 500 status"}));
}

// Detail pages without the expected markers are answers. Each lookup is Done with the row
// untouched, even when a number repeats, and none of them moves the run toward its end. With no
// cookie given, the warm-up comes first and its session cookie is kept.
TEST(SiteClientSimModes, DetailPageWithoutMarkersIsAnAnswerThatYieldsNothing) {
    SimClient on({"--no-markers"});
    ASSERT_GT(on.site.Port(), 0);
    std::vector<Status> statuses;
    std::vector<std::string> expectedLog{kWarmUpLine};
    for (const char* number : {kTokyoNumber, kOsakaNumber, kShinYamadaNumber, kTokyoNumber}) {
        RowRecord row{number, "", "", ""};
        statuses.push_back(on.client.ReadDetailPage(row, on.control).status);
        EXPECT_EQ(Fields(row), Fields(RowRecord{number, "", "", ""})) << number;
        expectedLog.push_back(DetailLine(number, "200 detail"));
    }
    // Four answers in a row, none of them a failure that counts toward the end of the run.
    EXPECT_EQ(statuses, std::vector<Status>(4, Status::Done));
    EXPECT_TRUE(on.cookieText.starts_with("JSESSIONID=")) << on.cookieText;
    EXPECT_EQ(LogLines(on.site), expectedLog);
}

// A top page without the token fails the search before any post. The log holds three top-page
// GETs, and the third search returns SiteUnreachable.
TEST(SiteClientSimModes, TopPageWithoutMarkersHoldsNoTokenSoNoSearchIsPosted) {
    SimClient on({"--no-markers"}, "s=1");
    ASSERT_GT(on.site.Port(), 0);
    std::vector<Status> statuses;
    for (int i = 0; i < 3; ++i) {
        RowRecord row = TokyoSearchRow();
        statuses.push_back(on.client.SearchByName(row, on.control).status);
        EXPECT_EQ(Fields(row), Fields(TokyoSearchRow())) << i;
    }
    EXPECT_EQ(statuses, (std::vector<Status>{Status::RequestFailed, Status::RequestFailed,
                                             Status::SiteUnreachable}));
    EXPECT_EQ(LogLines(on.site), std::vector<std::string>(3, "GET / 200 top"));
}

TEST(SiteClientSimModes, ResultPageWithoutMarkersIsAnAnswerThatFindsNothing) {
    SimClient on({}, "s=1");
    ASSERT_GT(on.site.Port(), 0);
    // Every search's top page as usual (odd requests), its result page without markers (even).
    for (int request = 2; request <= 6; ++request) {
        // Each search is a top page and a post: requests 1 and 2, 3 and 4, 5 and 6. Request 1 runs
        // with the simulator's defaults, and each later setting takes over from its request on.
        const std::string form = std::string("no_markers=") + (request % 2 == 0 ? "1" : "0") +
                                 "&from_request=" + std::to_string(request);
        ASSERT_EQ(on.site.Control(form), 200) << form;
    }
    std::vector<Status> statuses;
    for (const RowRecord& listRow : {TokyoSearchRow(), OsakaSearchRow(), TokyoSearchRow()}) {
        RowRecord row = listRow;
        statuses.push_back(on.client.SearchByName(row, on.control).status);
        EXPECT_EQ(Fields(row), Fields(listRow));
    }
    // A result page with no rows to read is an answer, not a failure, so all three searches are
    // Done with the rows as listed.
    EXPECT_EQ(statuses, std::vector<Status>(3, Status::Done));
    // The site did find the corporations; only the page showed them without markers.
    EXPECT_EQ(LogLines(on.site),
              (std::vector<std::string>{"GET / 200 top", kSearchPost + "results:2", "GET / 200 top",
                                        kSearchPost + "results:1", "GET / 200 top",
                                        kSearchPost + "results:2"}));
}

// Padded pages are read like plain ones, giving the same fills and the same log. A detail fill
// takes name and address from the page, so the address comes back in the page's full-width form. A
// search fill keeps the list's address and adds the number and the detail URL.
TEST(SiteClientSimModes, HugePagesGiveTheSameRowsAsPlainOnes) {
    for (const bool huge : {false, true}) {
        SimClient on(huge ? std::vector<std::string>{"--huge"} : std::vector<std::string>{});
        ASSERT_GT(on.site.Port(), 0) << huge;
        const std::string base = on.site.Base();
        const Cp932String tokyoName = Cp932Of("山田商事株式会社");
        const struct {
            Lookup lookup;
            RowRecord listRow;
            RowRecord expected;
        } lookups[] = {
            {Lookup::Detail,
             {kTokyoNumber, "", "", ""},
             {kTokyoNumber, tokyoName, Cp932Of("東京都千代田区千代田１－１"),
              ToCp932(DetailPageUrl(base, kTokyoNumber))}},
            {Lookup::Detail,
             {kOsakaNumber, "", "", ""},
             {kOsakaNumber, tokyoName, Cp932Of("大阪府大阪市北区梅田２丁目４－９"),
              ToCp932(DetailPageUrl(base, kOsakaNumber))}},
            {Lookup::Search,
             TokyoSearchRow(),
             {kTokyoNumber, tokyoName, Cp932Of("東京都千代田区千代田1-1"),
              ToCp932(DetailPageUrl(base, kTokyoNumber))}},
            {Lookup::Search,
             OsakaSearchRow(),
             {kOsakaNumber, tokyoName, Cp932Of("大阪府大阪市北区梅田2-4-9"),
              ToCp932(DetailPageUrl(base, kOsakaNumber))}},
        };
        for (const auto& l : lookups) {
            RowRecord row = l.listRow;
            EXPECT_EQ(LookUp(on.client, l.lookup, row, on.control).status, Status::Done) << huge;
            EXPECT_EQ(Fields(row), Fields(l.expected)) << huge;
            // The page the row came from really was the padded one.
            ASSERT_TRUE(std::filesystem::exists(on.client.WorkFilePath())) << huge;
            // 5 << 20 is 5,242,880 bytes, so the work file really held a huge page.
            if (huge) {
                EXPECT_GE(std::filesystem::file_size(on.client.WorkFilePath()),
                          std::uintmax_t{5} << 20);
            }
        }
        // One warm-up for the whole run, then one GET per detail lookup and a top page plus a post
        // per search.
        EXPECT_EQ(LogLines(on.site),
                  (std::vector<std::string>{kWarmUpLine, DetailLine(kTokyoNumber, "200 detail"),
                                            DetailLine(kOsakaNumber, "200 detail"), "GET / 200 top",
                                            kSearchPost + "results:2", "GET / 200 top",
                                            kSearchPost + "results:1"}))
            << huge;
    }
}

// Bad bytes in a cell become question marks in the fill. A search whose result name is damaged
// finds no match and is Done with the row untouched. Once the simulator stops damaging pages, the
// next detail lookup and search come back clean.
TEST(SiteClientSimModes, InvalidUtf8InCellsBecomesQuestionMarksAndLaterRowsAreClean) {
    SimClient on({"--bad-utf8"});
    ASSERT_GT(on.site.Port(), 0);
    const std::string base = on.site.Base();

    // Each cell carries a three-byte sequence cut short and a 0xFF, in its middle; each of those
    // bytes becomes one "?".
    RowRecord detail{kTokyoNumber, "", "", ""};
    EXPECT_EQ(on.client.ReadDetailPage(detail, on.control).status, Status::Done);
    EXPECT_EQ(Fields(detail),
              Fields(RowRecord{kTokyoNumber, Cp932Of("山田商事") + "???" + Cp932Of("株式会社"),
                               Cp932Of("東京都千代田") + "???" + Cp932Of("区千代田１－１"),
                               ToCp932(DetailPageUrl(base, kTokyoNumber))}));

    // The damaged name on the result page is no longer the name searched for.
    RowRecord search = TokyoSearchRow();
    EXPECT_EQ(on.client.SearchByName(search, on.control).status, Status::Done);
    EXPECT_EQ(Fields(search), Fields(TokyoSearchRow()));

    // Turns the damaged cells off for the rest of this simulator's run.
    ASSERT_EQ(on.site.Control("bad_utf8=0"), 200);
    RowRecord laterDetail{kOsakaNumber, "", "", ""};
    EXPECT_EQ(on.client.ReadDetailPage(laterDetail, on.control).status, Status::Done);
    EXPECT_EQ(Fields(laterDetail), Fields(RowRecord{kOsakaNumber, Cp932Of("山田商事株式会社"),
                                                    Cp932Of("大阪府大阪市北区梅田２丁目４－９"),
                                                    ToCp932(DetailPageUrl(base, kOsakaNumber))}));
    RowRecord laterSearch = TokyoSearchRow();
    EXPECT_EQ(on.client.SearchByName(laterSearch, on.control).status, Status::Done);
    EXPECT_EQ(laterSearch.corporateNumber, kTokyoNumber);

    EXPECT_EQ(LogLines(on.site),
              (std::vector<std::string>{kWarmUpLine, DetailLine(kTokyoNumber, "200 detail"),
                                        "GET / 200 top", kSearchPost + "results:2",
                                        DetailLine(kOsakaNumber, "200 detail"), "GET / 200 top",
                                        kSearchPost + "results:2"}));
}

// An httplib server on 127.0.0.1, on a port of the system's choosing, until it goes.
class ServerThread {
  public:
    // Binds first, so the port is known before listening. A port not above zero means the bind
    // failed, and no thread is started.
    explicit ServerThread(httplib::Server& server) : server_(server) {
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // httplib ignores a stop that comes before its accept loop runs.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Polls in 1 ms steps, for at most 10 seconds, until the accept loop runs.
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
    }
    // Stops and joins only when a thread was started; a failed bind leaves nothing to join.
    ~ServerThread() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }
    // Not copyable, because it holds a thread and a reference to the server.
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    int Port() const { return port_; }

  private:
    // The server must outlive this object, whose destructor calls stop on it.
    httplib::Server& server_;
    std::thread thread_;
    int port_ = -1;
};

// An HTTPS site answers every path except /landing with a 302 to a Location the case sets. A
// redirect to plain http is refused: Broken, no file written, and no hit on the plain server. A
// redirect to https on the same server is followed for the GET, the POST and the client's detail
// lookup.
TEST(HttpsSiteRedirect, ToPlainHttpIsRefusedToHttpsIsFollowed) {
    // The certificate script needs openssl, so the test is skipped without it.
    if (std::system("command -v openssl >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "openssl is not installed";
    }
    RecordingControl control;
    const auto certs = control.dir / "certs";
    const std::string command = "bash '" + std::string(VELMORA_SITE_SIM_CERT_SCRIPT) + "' '" +
                                certs.string() + "' >/dev/null 2>&1";
    // Writes the CA, server certificate and key used below into certs.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::string landing = "<html>landing</html>";
    // Hits on the plain server, which must stay at zero in both cases.
    std::atomic<int> plainHits{0};
    httplib::Server plain;
    const auto countHit = [&](const httplib::Request&, httplib::Response& response) {
        ++plainHits;
        response.set_content(landing, "text/html");
    };
    plain.Get(".*", countHit);
    plain.Post(".*", countHit);

    // location is written by the test thread and read by the TLS server's handler thread, so both
    // sides take the mutex.
    std::mutex mutex;
    std::string location;
    std::atomic<int> landingHits{0};
    httplib::SSLServer tls((certs / "server.crt").c_str(), (certs / "server.key").c_str());
    ASSERT_TRUE(tls.is_valid());
    const auto redirect = [&](const httplib::Request& request, httplib::Response& response) {
        if (request.path == "/landing") {
            ++landingHits;
            response.set_content(landing, "text/html");
            return;
        }
        std::lock_guard lock(mutex);
        response.status = 302;
        response.set_header("Location", location);
    };
    tls.Get(".*", redirect);
    tls.Post(".*", redirect);

    ServerThread plainThread(plain);
    ServerThread tlsThread(tls);
    ASSERT_GT(plainThread.Port(), 0);
    ASSERT_GT(tlsThread.Port(), 0);

    HttpOptions options;
    options.caFile = (certs / "ca.crt").string();
    // The session trusts the test's own CA through caFile.
    HttpSession http("https://127.0.0.1:" + std::to_string(tlsThread.Port()) + "/", options);

    const struct {
        const char* name;
        std::string location;
        HttpOutcome outcome;
        Status clientStatus;
        int landingHits;  // GET, POST and the client's detail page
    } cases[] = {
        {"to plain http", "http://127.0.0.1:" + std::to_string(plainThread.Port()) + "/landing",
         HttpOutcome::Broken, Status::RequestFailed, 0},
        {"to https on the same server",
         "https://127.0.0.1:" + std::to_string(tlsThread.Port()) + "/landing",
         HttpOutcome::Answered, Status::Done, 3},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard lock(mutex);
            location = c.location;
        }
        // Reset per case, so 3 means exactly the GET, the POST and the detail lookup.
        landingHits = 0;
        const bool followed = c.outcome == HttpOutcome::Answered;

        EXPECT_EQ(http.HttpGetToFile(http.SiteBase(), control.workFile, "", {}).outcome, c.outcome)
            << c.name;
        // A refused redirect leaves no file; a followed one writes the landing page.
        EXPECT_EQ(std::filesystem::exists(control.workFile), followed) << c.name;
        if (followed) {
            EXPECT_EQ(test::ReadBytes(control.workFile), landing) << c.name;
        }

        EXPECT_EQ(http.HttpPostToFile("&a=1", control.workFile, kSearchPath, "", {}).outcome,
                  c.outcome)
            << c.name;
        EXPECT_EQ(std::filesystem::exists(control.workFile), followed) << c.name;

        // A cookie is given, so the client sends no warm-up and the detail request is its only
        // request.
        std::string cookie = "s=1";
        SiteClient client(http, cookie, database_, control.dir.Path());
        ASSERT_TRUE(client.Begin().has_value());
        RowRecord row{kTokyoNumber, "", "", ""};
        // The landing page has no detail markers, so a followed redirect gives Done with the row
        // unchanged, and a refused one gives RequestFailed.
        EXPECT_EQ(client.ReadDetailPage(row, control).status, c.clientStatus) << c.name;
        EXPECT_EQ(Fields(row), Fields(RowRecord{kTokyoNumber, "", "", ""})) << c.name;

        EXPECT_EQ(landingHits, c.landingHits) << c.name;
        EXPECT_EQ(plainHits, 0) << c.name;
    }
}

}  // namespace
}  // namespace velmora::site
