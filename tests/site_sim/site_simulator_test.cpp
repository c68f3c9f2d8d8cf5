/*
 * Runs a SiteSimulator on a loopback port over a small corpus and checks it from outside: through
 * an HTTP client, through raw socket bytes, and through the JSON-lines request log it writes. Most
 * tests first open the top page to get a session cookie and a one-use form token, then search,
 * fetch detail pages or change behaviour through the /__control endpoint. The log holds one line
 * per served request, top-page visits included and control requests left out, in the order they
 * arrived. So log indices follow the order of calls in each test, and counts of expected lines
 * include every OpenTopPage call.
 */
#include "site-sim/site_simulator.h"

#include "site-sim/page_renderer.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "page_scanner.h"
#include "site_sim_test_support.h"

namespace velmora::site_sim::test {
namespace {

// A header row, then six rows. The first three all contain one company name, the third only as
// part of a longer name, and two of the three carry codes 13/101. Two more rows share a name part
// across codes 13/209 and 27/205. Rows two and six have empty furigana. This lets partial
// matching, code filters and both row layouts each be told apart.
constexpr std::string_view kCorpus =
    "法人番号,商号又は名称,フリガナ,都道府県,市区町村,丁目番地等,都道府県コード,市区町村コード\n"
    "4010001087461,山田商事株式会社,ヤマダショウジ,東京都,千代田区,千代田１－１,13,101\n"
    "9120001135502,山田商事株式会社,,大阪府,大阪市北区,梅田２丁目４－９,27,127\n"
    "2010001152218,新山田商事株式会社,シンヤマダショウジ,東京都,千代田区,神田神保町１丁目３,13,"
    "101\n"
    "4011003012977,合同会社NextWave,ネクストウェーブ,東京都,渋谷区,道玄坂１丁目１２－１,13,113\n"
    "9012301045128,株式会社みどり建設,ミドリケンセツ,東京都,町田市,原町田６丁目１－６,13,209\n"
    "1120902014456,有限会社みどり建設,,大阪府,吹田市,泉町１丁目３－４０,27,205\n";

// One Set-Cookie header split at its first '=' and first ';'. The attributes keep the leading "; "
// so tests can compare them whole, e.g. "; Path=/; HttpOnly".
struct Cookie {
    std::string name;
    std::string value;
    std::string attributes;
};

std::vector<Cookie> SetCookies(const httplib::Response& response) {
    std::vector<Cookie> cookies;
    // equal_range yields every Set-Cookie header, not just the first. With no ';' the value length
    // wraps to a huge count, so substr takes the rest of the text and the attributes stay empty.
    const auto [begin, end] = response.headers.equal_range("Set-Cookie");
    for (auto it = begin; it != end; ++it) {
        const std::string& text = it->second;
        const std::size_t equals = text.find('=');
        const std::size_t semicolon = text.find(';');
        cookies.push_back({text.substr(0, equals), text.substr(equals + 1, semicolon - equals - 1),
                           semicolon == std::string::npos ? "" : text.substr(semicolon)});
    }
    return cookies;
}

std::vector<std::string> NumbersOf(const std::string& page) {
    std::vector<std::string> numbers;
    // Scanned rows with an empty name are skipped, so only rows that carry a name count as
    // results.
    for (const ScannedRow& row : ScanResultRows(SplitLines(page))) {
        if (!row.name.empty()) numbers.push_back(row.number);
    }
    return numbers;
}

/** A GET as bytes, asking to keep the connection, so only the server's own close ends it. */
std::string RawGet(std::string_view target) {
    return "GET " + std::string(target) +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n";
}

// Owns a temporary folder, which holds the request log and any certificate files, and the
// simulator under test. simulator_ stays null until Start, so every helper that reads Port must
// run after it.
class SiteSimulatorTest : public ::testing::Test {
  protected:
    // The ASSERTs here only return from this helper, so the calling test keeps running after a
    // failed start. With tls set, the paths point at files that MakeTestCertificate must already
    // have written into folder_.
    void Start(SiteBehaviour behaviour = {}, bool tls = false) {
        SimulatorOptions options;
        CorpusLoadResult corpus = ParseCorpus(kCorpus, "corpus");
        ASSERT_TRUE(corpus.corpus.has_value()) << corpus.error;
        options.corpus = std::move(*corpus.corpus);
        options.logPath = LogPath();
        options.behaviour = behaviour;
        if (tls) {
            options.certPath = folder_ / "server.crt";
            options.keyPath = folder_ / "server.key";
        }
        simulator_ = std::make_unique<SiteSimulator>(std::move(options));
        // Start answers with an empty text on success and error text otherwise. The options name
        // no port, so the test only requires Port to be positive afterwards.
        ASSERT_EQ(simulator_->Start(), "");
        ASSERT_GT(simulator_->Port(), 0);
    }

    std::filesystem::path LogPath() const { return folder_ / "requests.jsonl"; }

    // A new client for each call. The 10-second read timeout keeps a hanging server from holding
    // the test indefinitely.
    std::unique_ptr<httplib::Client> Client() const {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", simulator_->Port());
        client->set_read_timeout(10, 0);
        return client;
    }

    /** What a client holds after the top page: its session cookie and the form token. */
    struct Visit {
        std::string cookie;
        std::string token;
    };

    // Only the JSESSIONID cookie is kept, rebuilt as a Cookie header value such as
    // "JSESSIONID=<value>". EXPECT rather than ASSERT lets a failure return an empty visit. Each
    // call adds one line to the log.
    Visit OpenTopPage() {
        const auto result = Client()->Get("/");
        EXPECT_TRUE(result);
        if (!result) return {};
        Visit visit;
        for (const Cookie& cookie : SetCookies(*result)) {
            if (cookie.name == "JSESSIONID") visit.cookie = "JSESSIONID=" + cookie.value;
        }
        visit.token = ScanToken(SplitLines(result->body)).value_or("");
        EXPECT_FALSE(visit.token.empty());
        return visit;
    }

    httplib::Result Search(const std::string& cookie, const std::string& body,
                           const std::string& path = "/kensaku-kekka.html") {
        httplib::Headers headers;
        // An empty cookie sends no Cookie header at all, which the session checks below rely on.
        if (!cookie.empty()) headers.emplace("Cookie", cookie);
        return Client()->Post(path.c_str(), headers, body, "application/x-www-form-urlencoded");
    }

    void Control(const std::string& query) {
        // Settings travel in the query string with no body; any answer other than 200 fails with
        // the server's message.
        const auto result = Client()->Post(("/__control?" + query).c_str());
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body;
    }

    TempFolder folder_;
    std::unique_ptr<SiteSimulator> simulator_;
};

TEST_F(SiteSimulatorTest, SearchFiltersByPartialNameAndGivenCodes) {
    Start();
    struct Case {
        std::string name;
        std::string prefecture;
        std::string municipality;
        std::vector<std::string> numbers;
    };
    // An empty code means no filter on it, so all three rows come back, in corpus order. Name
    // matching is case-sensitive: the lower-case Latin spelling finds nothing.
    const std::vector<Case> cases = {
        {"山田商事株式会社", "13", "101", {"4010001087461", "2010001152218"}},
        {"山田商事株式会社", "27", "127", {"9120001135502"}},
        {"山田商事株式会社", "", "", {"4010001087461", "9120001135502", "2010001152218"}},
        {"山田商事株式会社", "27", "", {"9120001135502"}},
        {"みどり建設", "13", "209", {"9012301045128"}},
        {"合同会社NextWave", "13", "113", {"4011003012977"}},
        {"合同会社nextwave", "13", "113", {}},
        {"みどり建設", "13", "101", {}},
    };
    for (const Case& c : cases) {
        // A new visit per case, because a token serves only one search.
        const Visit visit = OpenTopPage();
        const auto result =
            Search(visit.cookie, SearchBody(visit.token, c.name, c.prefecture, c.municipality));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(NumbersOf(result->body), c.numbers) << c.name << " " << c.prefecture;
    }
}

TEST_F(SiteSimulatorTest, RowsUseTheLayoutTheirFuriganaCallsFor) {
    Start();
    const Visit visit = OpenTopPage();
    // Without codes, the three matching rows come back in corpus order. The first has furigana and
    // scans as form row-9; the second has none and scans as row-7. Addresses join prefecture,
    // municipality and street with no separator.
    const auto result = Search(visit.cookie, SearchBody(visit.token, "山田商事株式会社"));
    ASSERT_TRUE(result);
    const std::vector<ScannedRow> rows = ScanResultRows(SplitLines(result->body));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].form, "row-9");
    EXPECT_EQ(rows[0].address, "東京都千代田区千代田１－１");
    EXPECT_EQ(rows[1].form, "row-7");
    EXPECT_EQ(rows[1].name, "山田商事株式会社");
    EXPECT_EQ(rows[1].address, "大阪府大阪市北区梅田２丁目４－９");
}

TEST_F(SiteSimulatorTest, ATokenServesOneSearchOnly) {
    Start();
    const Visit visit = OpenTopPage();
    const std::string body = SearchBody(visit.token, "山田商事株式会社", "13", "101");
    const auto first = Search(visit.cookie, body);
    const auto second = Search(visit.cookie, body);
    // A token of the right shape that the site never issued.
    const auto invented = Search(visit.cookie, SearchBody("0123456789abcdef", "山田商事株式会社"));
    // The body has no token field at all, only the name.
    const auto missing = Search(visit.cookie, "&houzinNmTxtf=" + FormEncoded("山田商事株式会社"));
    ASSERT_TRUE(first && second && invented && missing);
    EXPECT_EQ(NumbersOf(first->body).size(), 2u);
    // Each rejection still answers 200, with no rows and the page's error text, rather than an
    // error status.
    for (const auto* rejected : {&second, &invented, &missing}) {
        EXPECT_EQ((*rejected)->status, 200);
        EXPECT_TRUE(ScanResultRows(SplitLines((*rejected)->body)).empty());
        EXPECT_NE((*rejected)->body.find("不正な画面遷移"), std::string::npos);
    }
    const auto log = ReadJsonLines(LogPath());
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[1]["outcome"], "results:2");
    EXPECT_EQ(log[2]["outcome"], "bad-token");
    EXPECT_EQ(log[3]["outcome"], "bad-token");
    EXPECT_EQ(log[4]["outcome"], "bad-token");
}

TEST_F(SiteSimulatorTest, SearchNeedsTheSessionCookieUnlessTheCheckIsOff) {
    Start();
    struct Case {
        std::string label;
        std::function<std::string(const Visit&)> cookie;
        bool answered;
    };
    // The cookie counts when the pair JSESSIONID=value appears, even inside another cookie's
    // value. It does not count under a longer name: substr(11) drops the 11 characters of
    // "JSESSIONID=", giving "XJSESSIONID=<value>". The expected 2 is the number of corpus rows
    // holding the searched name part.
    const std::vector<Case> cases = {
        {"as set", [](const Visit& v) { return v.cookie; }, true},
        {"wrapped in the client's own cookie",
         [](const Visit& v) { return "MyCookie=" + v.cookie; }, true},
        {"among others", [](const Visit& v) { return "a=b; " + v.cookie + "; c=d"; }, true},
        {"none", [](const Visit&) { return std::string(); }, false},
        {"unknown value", [](const Visit&) { return std::string("JSESSIONID=ABCDEF"); }, false},
        {"name only inside another value",
         [](const Visit& v) { return "XJSESSIONID=" + v.cookie.substr(11); }, false},
    };
    for (const Case& c : cases) {
        const Visit visit = OpenTopPage();
        const auto result = Search(c.cookie(visit), SearchBody(visit.token, "みどり建設"));
        ASSERT_TRUE(result);
        EXPECT_EQ(NumbersOf(result->body).size(), c.answered ? 2u : 0u) << c.label;
    }

    // With the check off, even a search that sends no cookie is answered.
    Control("session_check=0");
    const Visit visit = OpenTopPage();
    const auto result = Search("", SearchBody(visit.token, "みどり建設"));
    ASSERT_TRUE(result);
    EXPECT_EQ(NumbersOf(result->body).size(), 2u);
}

TEST_F(SiteSimulatorTest, SearchWithoutAFormBodyOrNameFindsNothing) {
    Start();
    Visit visit = OpenTopPage();
    httplib::Headers headers{{"Cookie", visit.cookie}};
    // A valid form body sent as text/plain is logged as no-form.
    const auto untyped = Client()->Post("/kensaku-kekka.html", headers,
                                        SearchBody(visit.token, "みどり建設"), "text/plain");
    visit = OpenTopPage();
    const auto nameless = Search(visit.cookie, SearchBody(visit.token, ""));
    const auto notPosted = Client()->Get("/kensaku-kekka.html");
    ASSERT_TRUE(untyped && nameless && notPosted);
    for (const auto* result : {&untyped, &nameless, &notPosted}) {
        EXPECT_TRUE(ScanResultRows(SplitLines((*result)->body)).empty());
    }
    const auto log = ReadJsonLines(LogPath());
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[1]["outcome"], "no-form");
    EXPECT_EQ(log[3]["outcome"], "no-name");
    EXPECT_EQ(log[4]["outcome"], "search-not-posted");
}

TEST_F(SiteSimulatorTest, DetailPageForKnownUnknownAndMissingNumbers) {
    Start();
    auto client = Client();
    const auto known = client->Get("/henkorireki-johoto.html?selHouzinNo=9120001135502");
    const auto unknown = client->Get("/henkorireki-johoto.html?selHouzinNo=7000012050002");
    const auto missing = client->Get("/henkorireki-johoto.html");
    ASSERT_TRUE(known && unknown && missing);
    const ScannedDetail detail = ScanDetail(SplitLines(known->body));
    EXPECT_EQ(detail.name, "山田商事株式会社");
    EXPECT_EQ(detail.address, "大阪府大阪市北区梅田２丁目４－９");
    // Unknown and missing numbers still answer 200, only without a name or address; an unknown
    // path is a 404.
    for (const auto* result : {&unknown, &missing}) {
        EXPECT_EQ((*result)->status, 200);
        const ScannedDetail none = ScanDetail(SplitLines((*result)->body));
        EXPECT_FALSE(none.name.has_value() || none.address.has_value());
    }
    const auto other = client->Get("/no-such-page.html");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
}

TEST_F(SiteSimulatorTest, EveryPageSetsAReadableAndAnHttpOnlyCookie) {
    Start();
    auto client = Client();
    // The 404 path is included to show that error pages also set both cookies.
    for (const std::string path :
         {"/", "/henkorireki-johoto.html?selHouzinNo=4010001087461", "/missing"}) {
        const auto result = client->Get(path.c_str());
        ASSERT_TRUE(result);
        const std::vector<Cookie> cookies = SetCookies(*result);
        // The order is fixed: the readable JSESSIONID first, then the HttpOnly SERVERID.
        ASSERT_EQ(cookies.size(), 2u) << path;
        EXPECT_EQ(cookies[0].name, "JSESSIONID");
        EXPECT_EQ(cookies[0].attributes, "; Path=/");
        EXPECT_EQ(cookies[1].name, "SERVERID");
        EXPECT_EQ(cookies[1].attributes, "; Path=/; HttpOnly");
    }

    // A session the client carries is kept; one the site never gave is replaced.
    const Visit visit = OpenTopPage();
    // A known session comes back unchanged, while a value the site never issued gets a new one.
    const auto kept = client->Get("/", {{"Cookie", visit.cookie}});
    const auto replaced = client->Get("/", {{"Cookie", "JSESSIONID=FEEDFACE"}});
    ASSERT_TRUE(kept && replaced);
    EXPECT_EQ("JSESSIONID=" + SetCookies(*kept)[0].value, visit.cookie);
    EXPECT_NE(SetCookies(*replaced)[0].value, "FEEDFACE");

    // Turning the readable cookie off leaves SERVERID as the only Set-Cookie.
    Control("readable_cookie=0");
    const auto httpOnlyOnly = client->Get("/");
    ASSERT_TRUE(httpOnlyOnly);
    const std::vector<Cookie> cookies = SetCookies(*httpOnlyOnly);
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].name, "SERVERID");
}

TEST_F(SiteSimulatorTest, LogKeepsTheRequestAsSent) {
    Start();
    const Visit visit = OpenTopPage();
    const std::string body = SearchBody(visit.token, "山田商事株式会社", "27", "127");
    // The client's request: HTTP/1.0, its header block in its order, the cookie it was given.
    const std::string request =
        "POST /kensaku-kekka.html HTTP/1.0\r\n"
        "User-Agent: Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:57.0) Gecko/20100101 "
        "Firefox/57.0\r\n"
        "Host: 127.0.0.1\r\n"
        "Referer: https://127.0.0.1/\r\n"
        "Cookie: MyCookie=" +
        visit.cookie +
        "\r\n"
        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8\r\n"
        "Accept-Language: ja,en-US;q=0.7,en;q=0.3\r\n"
        "Accept-Encoding: none\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n"
        "Upgrade-Insecure-Requests: 1\r\n"
        "Connection: keep-alive\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    // Sent raw because an HTTP client would choose its own version and header order. The server
    // closes the connection after this HTTP/1.0 answer, which ends the read.
    const std::string response = SendRaw(simulator_->Port(), request);
    ASSERT_NE(response.find("\r\n\r\n"), std::string::npos);
    EXPECT_EQ(NumbersOf(response.substr(response.find("\r\n\r\n") + 4)),
              std::vector<std::string>{"9120001135502"});

    const auto log = ReadJsonLines(LogPath());
    ASSERT_EQ(log.size(), 2u);
    const nlohmann::json& line = log[1];
    // seq is 2 because the top-page visit was request 1.
    EXPECT_EQ(line["seq"], 2);
    EXPECT_EQ(line["method"], "POST");
    EXPECT_EQ(line["path"], "/kensaku-kekka.html");
    EXPECT_EQ(line["version"], "HTTP/1.0");
    EXPECT_EQ(line["client"], "127.0.0.1");
    EXPECT_EQ(line["body"], body);
    EXPECT_EQ(line["session"], "known");
    EXPECT_EQ(line["status"], 200);
    EXPECT_EQ(line["outcome"], "results:1");
    std::vector<std::string> names;
    for (const auto& header : line["headers"]) names.push_back(header[0]);
    // Header names are logged in the order sent, with their original case.
    EXPECT_EQ(names, (std::vector<std::string>{"User-Agent", "Host", "Referer", "Cookie", "Accept",
                                               "Accept-Language", "Accept-Encoding", "Content-Type",
                                               "Upgrade-Insecure-Requests", "Connection",
                                               "Content-Length"}));
    EXPECT_EQ(line["headers"][3][1], "MyCookie=" + visit.cookie);
    // Cookies are split at the first '=', so the wrapper cookie's value is the whole
    // "JSESSIONID=<value>".
    EXPECT_EQ(line["cookies"][0][0], "MyCookie");
    EXPECT_EQ(line["cookies"][0][1], visit.cookie);
}

TEST_F(SiteSimulatorTest, LogSeparatesRequestsOnOneConnectionAndEscapesBodies) {
    SiteBehaviour behaviour;
    // With the session check off, the bare POST needs no visit first, so the log holds exactly
    // these two requests.
    behaviour.sessionCheck = false;
    Start(behaviour);
    auto client = Client();
    client->set_keep_alive(true);
    // The body mixes JSON escapes, a NUL and bytes above 0x7F, and is sent with a content type
    // that is not a form.
    const std::string awkward =
        std::string("quote\" backslash\\ newline\n tab\t nul") + '\0' + " broken \xFF\xFE end";
    const auto first = client->Post("/kensaku-kekka.html", {{"X-First", "1"}}, awkward,
                                    "application/octet-stream");
    const auto second = client->Get("/", {{"X-Second", "2"}});
    ASSERT_TRUE(first && second);

    const auto log = ReadJsonLines(LogPath());
    ASSERT_EQ(log.size(), 2u);
    // The same client port on both lines shows that one kept-alive connection carried both
    // requests, so headers must not leak from the first to the second.
    EXPECT_EQ(log[0]["client_port"], log[1]["client_port"]) << "expected one kept-alive connection";
    auto headerNames = [](const nlohmann::json& line) {
        std::vector<std::string> names;
        for (const auto& header : line["headers"]) names.push_back(header[0]);
        return names;
    };
    const auto firstNames = headerNames(log[0]);
    const auto secondNames = headerNames(log[1]);
    EXPECT_NE(std::find(firstNames.begin(), firstNames.end(), "X-First"), firstNames.end());
    EXPECT_EQ(std::find(secondNames.begin(), secondNames.end(), "X-First"), secondNames.end());
    EXPECT_NE(std::find(secondNames.begin(), secondNames.end(), "X-Second"), secondNames.end());

    std::string hex;
    // Two lowercase digits per byte, high half first, e.g. '"' (0x22) becomes "22" and the NUL
    // becomes "00".
    for (unsigned char byte : awkward) {
        static constexpr char kDigits[] = "0123456789abcdef";
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    EXPECT_EQ(log[0]["body_hex"], hex);
    // Only a leading slice is compared, so the check holds whatever text form the log chooses for
    // the NUL and the bytes after it.
    EXPECT_EQ(log[0]["body"].get<std::string>().substr(0, 30),
              std::string("quote\" backslash\\ newline\n tab\t nul").substr(0, 30));
    EXPECT_FALSE(log[1].contains("body_hex"));
}

TEST_F(SiteSimulatorTest, ControlChangesBehaviourFromAGivenRequest) {
    Start();
    // from_request counts logged requests from 1, and none has been made yet, so the fault starts
    // with the third GET.
    Control("status=503&from_request=3");
    auto client = Client();
    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i) {
        const auto result = client->Get("/");
        ASSERT_TRUE(result);
        statuses.push_back(result->status);
        if (result->status == 503) {
            // The 503 page carries no marker lines but still sets both cookies.
            EXPECT_EQ(CountMarkerLines(SplitLines(result->body)), 0u);
            EXPECT_EQ(SetCookies(*result).size(), 2u);
        }
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 503, 503}));

    Control("reset=1");
    const auto afterReset = client->Get("/");
    ASSERT_TRUE(afterReset);
    EXPECT_EQ(afterReset->status, 200);

    // Each text is refused with 400: a value that is not a number, an unknown key, an unknown
    // layout, from_request 0, or a value past its range.
    for (const std::string bad :
         {"status=abc", "no_such_switch=1", "layout=grid", "status=503&from_request=0",
          "retry_after=86401", "pad_bytes=67108865", "cut_body=2"}) {
        const auto rejected = client->Post(("/__control?" + bad).c_str());
        ASSERT_TRUE(rejected);
        EXPECT_EQ(rejected->status, 400) << bad;
    }
    const auto state = client->Get("/__control");
    ASSERT_TRUE(state);
    const auto json = nlohmann::json::parse(state->body);
    // Five requests: four GETs and the one after reset. The refused control posts are not counted.
    EXPECT_EQ(json["requests"], 5);
    EXPECT_EQ(json["settings"]["status"], 0);
    EXPECT_TRUE(json["pending"].empty());
    EXPECT_EQ(ReadJsonLines(LogPath()).size(), 5u) << "control requests are not logged";

    // The state names each setting by its control key.
    Control(
        "retry_after=5&stall_ms=10&amp_flood=3&pad_bytes=4&no_token=1&cut_body=1&control_chars=1");
    const auto pending = client->Get("/__control");
    ASSERT_TRUE(pending);
    // A change posted without from_request is listed under pending. Its settings are keyed by
    // control name, with flags shown as booleans.
    const auto settings = nlohmann::json::parse(pending->body)["pending"][0]["settings"];
    EXPECT_EQ(settings["retry_after"], 5);
    EXPECT_EQ(settings["stall_ms"], 10);
    EXPECT_EQ(settings["amp_flood"], 3);
    EXPECT_EQ(settings["pad_bytes"], 4);
    EXPECT_EQ(settings["no_token"], true);
    EXPECT_EQ(settings["cut_body"], true);
    EXPECT_EQ(settings["control_chars"], true);
}

TEST_F(SiteSimulatorTest, RetryAfterComesWithA429Or503Only) {
    Start();
    struct Case {
        std::string settings;
        int status;
        std::string retryAfter;  // empty: no header
    };
    // Retry-After appears only with 429 or 503 and a nonzero value. status=0 means no override, so
    // the page answers 200.
    const std::vector<Case> cases = {
        {"status=503&retry_after=2", 503, "2"}, {"status=429&retry_after=86400", 429, "86400"},
        {"status=500&retry_after=2", 500, ""},  {"status=0&retry_after=2", 200, ""},
        {"status=503&retry_after=0", 503, ""},
    };
    auto client = Client();
    for (const Case& c : cases) {
        // reset=1 first, so that each case starts from the defaults instead of the previous case's
        // settings.
        Control("reset=1&" + c.settings);
        const auto result = client->Get("/");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status) << c.settings;
        EXPECT_EQ(result->has_header("Retry-After"), !c.retryAfter.empty()) << c.settings;
        EXPECT_EQ(result->get_header_value("Retry-After"), c.retryAfter) << c.settings;
    }
}

TEST_F(SiteSimulatorTest, ExactlyOneRequestCanAnswer503WithRetryAfter) {
    Start();
    // As the README shows: the fault from the third request on, normal again from the fourth.
    Control("status=503&retry_after=1&from_request=3");
    // A second pending change turns the fault off again from request 4, so exactly one request
    // sees it.
    Control("status=0&from_request=4");
    auto client = Client();
    auto answers = [&](int count) {
        std::vector<std::string> seen;
        for (int i = 0; i < count; ++i) {
            const auto result = client->Get("/");
            seen.push_back(result ? std::to_string(result->status) + " " +
                                        result->get_header_value("Retry-After")
                                  : "none");
        }
        return seen;
    };
    // An absent Retry-After header reads as empty, which gives "200 " with a trailing space.
    EXPECT_EQ(answers(5), (std::vector<std::string>{"200 ", "200 ", "503 1", "200 ", "200 "}));

    // A change posted later never takes effect before an earlier one: here both apply at request
    // 8, the later one last, so the fault is never seen.
    Control("status=503&from_request=8");
    Control("status=0&from_request=7");
    // These are requests 6 to 9, which include request 8 where both changes apply.
    EXPECT_EQ(answers(4), (std::vector<std::string>{"200 ", "200 ", "200 ", "200 "}));
}

TEST_F(SiteSimulatorTest, ATopPageWithoutTokenStillLeavesSearchesToValidTokens) {
    Start();
    const Visit earlier = OpenTopPage();
    Control("no_token=1");
    // The earlier visit's cookie is sent so that its token, issued before no_token, stays usable.
    const auto top = Client()->Get("/", {{"Cookie", earlier.cookie}});
    ASSERT_TRUE(top);
    const std::vector<std::string> lines = SplitLines(top->body);
    EXPECT_EQ(CountMarkerLines(lines), 1u) << "the form line stays";
    EXPECT_FALSE(ScanToken(lines).has_value());

    // An empty token counts as a bad token rather than a missing one.
    const auto empty = Search(earlier.cookie, SearchBody("", "みどり建設"));
    const auto valid = Search(earlier.cookie, SearchBody(earlier.token, "みどり建設"));
    ASSERT_TRUE(empty && valid);
    EXPECT_TRUE(NumbersOf(empty->body).empty());
    EXPECT_EQ(NumbersOf(valid->body).size(), 2u);
    const auto log = ReadJsonLines(LogPath());
    ASSERT_EQ(log.size(), 4u);
    // The top page without a token is still logged as top.
    EXPECT_EQ(log[1]["outcome"], "top");
    EXPECT_EQ(log[2]["outcome"], "bad-token");
    EXPECT_EQ(log[3]["outcome"], "results:2");
}

TEST_F(SiteSimulatorTest, ACutBodyEndsHalfWayThroughTheAnnouncedLength) {
    SiteBehaviour behaviour;
    behaviour.cutBody = true;
    Start(behaviour);
    const std::vector<std::string> targets = {
        "/", "/henkorireki-johoto.html?selHouzinNo=4010001087461", "/no-such-page"};
    for (const std::string& target : targets) {
        RawConnection connection(simulator_->Port());
        // A raw GET with keep-alive, so only the server's own close ends the read.
        ASSERT_TRUE(connection.Send(RawGet(target)));
        EXPECT_TRUE(connection.ReadToClose()) << target << ": the connection stays open";
        const RawAnswer answer = SplitAnswer(connection.Received());
        ASSERT_TRUE(answer.complete) << target;
        ASSERT_NE(answer.ContentLength(), std::string::npos) << answer.head;
        // The head announces the full length, which is over 1000 bytes. Exactly half, rounded
        // down, follows before the close, e.g. 2001 announced gives 1000 received.
        EXPECT_GT(answer.ContentLength(), 1000u);
        EXPECT_EQ(answer.body.size(), answer.ContentLength() / 2) << target;
    }
    // The HTTP client sees fewer bytes than announced and reports the request as failed.
    EXPECT_FALSE(Client()->Get("/")) << "a client must see the transfer fail";

    const auto log = ReadJsonLines(LogPath());
    ASSERT_EQ(log.size(), 4u);
    // Every answer is cut, including the 404 and the client's request, making four lines.
    for (const auto& line : log) EXPECT_EQ(line["outcome"], "cut");
    EXPECT_EQ(log[2]["status"], 404);
}

TEST_F(SiteSimulatorTest, AStalledAnswerSendsTheRestAfterThePauseOrEndsAtAStop) {
    SiteBehaviour behaviour;
    behaviour.stallMs = 200;
    Start(behaviour);
    // A 200 ms pause still delivers the whole page within the client's timeout.
    const auto whole = Client()->Get("/");
    ASSERT_TRUE(whole);
    EXPECT_TRUE(ScanToken(SplitLines(whole->body)).has_value());

    Control("stall_ms=600000");
    RawConnection connection(simulator_->Port());
    ASSERT_TRUE(connection.Send(RawGet("/")));
    // The head and the first half come before the pause.
    ASSERT_TRUE(connection.ReadUntil([](const std::string& received) {
        const RawAnswer answer = SplitAnswer(received);
        return answer.complete && answer.ContentLength() != std::string::npos &&
               answer.body.size() >= answer.ContentLength() / 2;
    }));
    // Stopping the simulator ends the pause by closing the connection, so exactly half the body
    // remains.
    simulator_->Stop();
    EXPECT_TRUE(connection.ReadToClose());
    const RawAnswer cut = SplitAnswer(connection.Received());
    EXPECT_EQ(cut.body.size(), cut.ContentLength() / 2);

    const auto log = ReadJsonLines(LogPath());
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]["outcome"], "stalled");
    EXPECT_EQ(log[1]["outcome"], "stalled");
}

TEST_F(SiteSimulatorTest, DroppedAndFailingRequestsGetNoAnswer) {
    SiteBehaviour behaviour;
    // failAfter=2 answers the first two requests and leaves the third unanswered.
    behaviour.failAfter = 2;
    Start(behaviour);
    auto client = Client();
    EXPECT_TRUE(client->Get("/"));
    EXPECT_TRUE(client->Get("/henkorireki-johoto.html?selHouzinNo=4010001087461"));
    const auto third = client->Get("/");
    EXPECT_FALSE(third);
    const auto log = ReadJsonLines(LogPath());
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2]["outcome"], "dropped-fail-after");
    // A dropped request is still logged, with status 0 since no answer was sent.
    EXPECT_EQ(log[2]["status"], 0);

    Control("reset=1&fail_after=-1&drop=1");
    // With drop on, requests go unanswered until drop is set back to 0.
    EXPECT_FALSE(client->Get("/"));
    Control("drop=0");
    EXPECT_TRUE(client->Get("/"));
}

TEST_F(SiteSimulatorTest, ADelayedAnswerOutlastsAShortClientTimeoutAndStopCutsItShort) {
    SiteBehaviour behaviour;
    behaviour.delayMs = 600'000;
    Start(behaviour);
    auto client = Client();
    // A 200 ms read timeout is far shorter than the ten-minute delay, so the first request fails.
    client->set_read_timeout(0, 200'000);
    EXPECT_FALSE(client->Get("/"));

    auto waiting = Client();
    std::thread request([&] { EXPECT_FALSE(waiting->Get("/")); });
    // Waits until the second request has reached the server, so Stop happens while that request is
    // waiting out the delay.
    while (simulator_->RequestCount() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    simulator_->Stop();
    // join returns only if Stop ends the waiting request; the thread's EXPECT requires that
    // request to fail.
    request.join();
}

TEST_F(SiteSimulatorTest, ARequestCanAskForItsOwnPageShape) {
    Start();
    const Visit visit = OpenTopPage();
    // The layout can be asked for by query string on the search path. Here the scanner reports two
    // rows, and the second carries the name-block form and the number.
    const auto blocks = Search(visit.cookie, SearchBody(visit.token, "新山田商事株式会社"),
                               "/kensaku-kekka.html?layout=name-block");
    ASSERT_TRUE(blocks);
    const std::vector<ScannedRow> rows = ScanResultRows(SplitLines(blocks->body));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].form, "name-block");
    EXPECT_EQ(rows[1].number, "2010001152218");

    auto client = Client();
    // huge makes the page at least kHugePageBytes, and eol=lf ends every line with a bare LF; the
    // token must survive both.
    const auto huge = client->Get("/?huge=1&eol=lf");
    ASSERT_TRUE(huge);
    EXPECT_GE(huge->body.size(), kHugePageBytes);
    EXPECT_EQ(huge->body.find('\r'), std::string::npos);
    EXPECT_TRUE(ScanToken(SplitLines(huge->body)).has_value());

    // Over 16 MiB, beyond what a careful client accepts.
    const auto padded = client->Get("/?pad_bytes=17000000");
    ASSERT_TRUE(padded);
    EXPECT_GE(padded->body.size(), 17'000'000u);
    EXPECT_TRUE(ScanToken(SplitLines(padded->body)).has_value());

    // amp_flood=5 shows as five bare '&' after the name. control_chars puts raw and
    // character-reference control characters inside the name.
    const auto noisy = client->Get(
        "/henkorireki-johoto.html?selHouzinNo=9120001135502&amp_flood=5&control_chars=1");
    ASSERT_TRUE(noisy);
    EXPECT_EQ(ScanDetail(SplitLines(noisy->body)).name,
              "山田商事\t\x01&#13;&#10;株式会社&#9;&&&&&");

    // How the answer is delivered is no page shape: a request cannot ask for it.
    const auto whole = client->Get("/?cut_body=1&stall_ms=600000");
    ASSERT_TRUE(whole);
    EXPECT_TRUE(ScanToken(SplitLines(whole->body)).has_value());

    // Bad page-shape values in a query are refused with 400, as they are through control.
    for (const std::string target : {"/?layout=sideways", "/?pad_bytes=67108865", "/?no_token=2"}) {
        const auto bad = client->Get(target.c_str());
        ASSERT_TRUE(bad);
        EXPECT_EQ(bad->status, 400) << target;
    }
}

TEST_F(SiteSimulatorTest, ServesHttpsWithTheTestCertificate) {
    // folder_ / "" adds a trailing separator to the folder path given to the script.
    if (!MakeTestCertificate(folder_ / "")) GTEST_SKIP() << "openssl is not installed";
    Start({}, true);
    httplib::SSLClient trusting("127.0.0.1", simulator_->Port());
    // Trusts only the CA the script generated, so verification succeeds against the server
    // certificate signed by it.
    trusting.set_ca_cert_path((folder_ / "ca.crt").c_str());
    trusting.enable_server_certificate_verification(true);
    const auto top = trusting.Get("/");
    ASSERT_TRUE(top) << httplib::to_string(top.error());
    EXPECT_TRUE(ScanToken(SplitLines(top->body)).has_value());
    for (const Cookie& cookie : SetCookies(*top)) {
        // Over TLS, every cookie gains "; Secure".
        EXPECT_NE(cookie.attributes.find("; Secure"), std::string::npos);
    }

    httplib::SSLClient untrusting("127.0.0.1", simulator_->Port());
    untrusting.enable_server_certificate_verification(true);
    // Without the generated CA, verification fails and the request gets no answer.
    EXPECT_FALSE(untrusting.Get("/"));

    const auto log = ReadJsonLines(LogPath());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0]["outcome"], "top");
}

TEST_F(SiteSimulatorTest, BadCertificateFilesStopTheStart) {
    // No corpus is given. The missing certificate files alone must make Start return error text.
    SimulatorOptions options;
    options.certPath = folder_ / "missing.crt";
    options.keyPath = folder_ / "missing.key";
    SiteSimulator simulator(std::move(options));
    EXPECT_NE(simulator.Start(), "");
}

}  // namespace
}  // namespace velmora::site_sim::test
