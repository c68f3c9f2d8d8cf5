// What velmora-cli sends: the warm-up, the browser's headers, the session cookie, and HTTPS with
// certificate checks on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "site_run_fixture.h"
#include "support/match_summary.h"

namespace velmora::test {
namespace {

// Every logged request's User-Agent list must equal exactly this one value, so a changed text or a
// second User-Agent header both fail.
constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:57.0) Gecko/20100101 Firefox/57.0";

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Order and duplicates are kept, which lets the tests check where a header falls and how many
// times it was sent.
Pairs PairsOf(const nlohmann::json& list) {
    Pairs pairs;
    for (const auto& pair : list) pairs.emplace_back(pair[0], pair[1]);
    return pairs;
}

// Names compare exactly, case included. An empty result means the name was absent, and a size
// above 1 means it was sent more than once.
std::vector<std::string> ValuesOf(const Pairs& pairs, const std::string& name) {
    std::vector<std::string> values;
    for (const auto& [key, value] : pairs) {
        if (key == name) values.push_back(value);
    }
    return values;
}

class CliSiteSessionTest : public SiteRunTest {};

TEST_F(CliSiteSessionTest, RequestsCarryTheBrowserHeadersAndTheSessionCookie) {
    StartSite();
    // Rows 1 and 3 carry only a number, so they go straight to the detail page. Row 2 has only a
    // name and address, so it needs the top page and a search. That gives the order asserted
    // below.
    WriteList(
        "会社名,住所,法人番号\r\n"
        ",,4010001087461\r\n"
        "山田商事株式会社,大阪府大阪市北区梅田2-4-9,\r\n"
        ",,9120001135502\r\n");
    const std::vector<std::string> columns{"--name-column",   "0", "--address-column", "1",
                                           "--number-column", "2"};
    const auto result = Cli(columns);
    ASSERT_EQ(result.exitCode, 0) << result.err;

    const auto log = site_->Log();
    // Warm-up, detail, top page, search, detail.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0]["method"], "GET");
    EXPECT_EQ(log[0]["path"], kWarmUpPath);
    // The warm-up is the one request sent before any session exists, so the site logs it with no
    // session and it carries no Cookie header.
    EXPECT_EQ(log[0]["session"], "none");
    EXPECT_TRUE(ValuesOf(PairsOf(log[0]["headers"]), "Cookie").empty());
    EXPECT_EQ(Requests("GET", kWarmUpPath).size(), 1u);

    // The warm-up page's readable cookie is the session cookie text; the site's own cookies,
    // the HttpOnly one too, go back as a browser would send them.
    const auto firstCookies = PairsOf(log[1]["cookies"]);
    // Asserting the counts first keeps the [0] reads below inside each vector.
    ASSERT_EQ(ValuesOf(firstCookies, "JSESSIONID").size(), 1u);
    ASSERT_EQ(ValuesOf(firstCookies, "SERVERID").size(), 1u);
    const std::string session = ValuesOf(firstCookies, "JSESSIONID")[0];
    const std::string server = ValuesOf(firstCookies, "SERVERID")[0];
    EXPECT_FALSE(session.empty());
    EXPECT_FALSE(server.empty());
    // User-Agent is checked on all five requests, but cookies only from the second on, since the
    // warm-up has none to send.
    for (std::size_t i = 0; i < log.size(); ++i) {
        const auto headers = PairsOf(log[i]["headers"]);
        EXPECT_EQ(ValuesOf(headers, "User-Agent"), std::vector<std::string>{kUserAgent}) << i;
        if (i == 0) continue;
        const auto cookies = PairsOf(log[i]["cookies"]);
        // MyCookie carries the session as text, so a session value "abc" must come back as
        // "JSESSIONID=abc", exactly once.
        EXPECT_EQ(ValuesOf(cookies, "MyCookie"), std::vector<std::string>{"JSESSIONID=" + session})
            << i;
        EXPECT_EQ(ValuesOf(cookies, "JSESSIONID"), std::vector<std::string>{session}) << i;
        EXPECT_EQ(ValuesOf(cookies, "SERVERID"), std::vector<std::string>{server}) << i;
        EXPECT_EQ(log[i]["session"], "known") << i;
    }

    // Index 3 is the search, after the warm-up, the first detail page and the top page.
    const auto& post = log[3];
    EXPECT_EQ(post["method"], "POST");
    EXPECT_EQ(post["path"], "/kensaku-kekka.html");
    EXPECT_EQ(post["version"], "HTTP/1.0");
    EXPECT_EQ(post["outcome"], "results:1");
    const auto headers = PairsOf(post["headers"]);
    // The search names the site's base URL as its Referer.
    EXPECT_EQ(ValuesOf(headers, "Referer"), std::vector<std::string>{site_->Base()});
    const Pairs block{
        {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8"},
        {"Accept-Language", "ja,en-US;q=0.7,en;q=0.3"},
        {"Accept-Encoding", "none"},
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"Upgrade-Insecure-Requests", "1"},
        {"Connection", "keep-alive"},
    };
    // The block is found by its first pair and then compared as one slice. If Accept is the 3rd of
    // 8 headers, headers 3 to 8 must equal the six pairs in order. The size check keeps the slice
    // from reading past the end.
    const auto start = std::find(headers.begin(), headers.end(), block.front());
    ASSERT_NE(start, headers.end());
    ASSERT_GE(static_cast<std::size_t>(headers.end() - start), block.size());
    EXPECT_EQ(Pairs(start, start + static_cast<std::ptrdiff_t>(block.size())), block);
    // Each block header must appear once in the whole list, so a repeat outside the block fails as
    // well.
    for (const auto& [name, value] : block) {
        EXPECT_EQ(ValuesOf(headers, name).size(), 1u) << name;
    }

    // A new run has no session cookie text yet: it warms up again, before anything else.
    const std::size_t firstRunRequests = log.size();
    ASSERT_EQ(Cli(columns).exitCode, 0);
    const auto both = site_->Log();
    ASSERT_GT(both.size(), firstRunRequests);
    EXPECT_EQ(both[firstRunRequests]["path"], kWarmUpPath);
    EXPECT_EQ(Requests("GET", kWarmUpPath).size(), 2u);
}

// With these site options, the warm-up page sets no readable cookie. The run must still warm up
// only once, send no MyCookie, and keep returning SERVERID.
TEST_F(CliSiteSessionTest, WarmUpWithoutAReadableCookieHappensOnceAndSendsNoMyCookie) {
    StartSite({"--no-readable-cookie", "--no-session-check"});
    WriteList(
        "会社名,住所,法人番号\r\n"
        ",,4010001087461\r\n"
        ",,9120001135502\r\n"
        "山田商事株式会社,大阪府大阪市北区梅田2-4-9,\r\n");

    const auto result =
        Cli({"--name-column", "0", "--address-column", "1", "--number-column", "2"});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto log = site_->Log();
    // The two number rows come first here, so the search is the last of the five requests.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0]["path"], kWarmUpPath);
    EXPECT_EQ(Requests("GET", kWarmUpPath).size(), 1u);
    for (std::size_t i = 1; i < log.size(); ++i) {
        const auto cookies = PairsOf(log[i]["cookies"]);
        EXPECT_TRUE(ValuesOf(cookies, "MyCookie").empty()) << i;
        EXPECT_EQ(ValuesOf(cookies, "SERVERID").size(), 1u) << i;
    }
    EXPECT_EQ(log[4]["outcome"], "results:1");
    // The output is Shift_JIS-encoded, so the expected row start is converted the same way before
    // it is searched for.
    EXPECT_NE(Output().find(Sjis("\"9120001135502\",\"山田商事株式会社\",\"大阪府大阪市北区梅田")),
              std::string::npos);
}

class CliHttpsTest : public SiteRunTest {
  protected:
    void SetUp() override {
        SiteRunTest::SetUp();
        // command -v exits non-zero when openssl cannot be found, and the test is then skipped,
        // not failed.
        if (std::system("command -v openssl >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "openssl is not installed";
        }
        // The single quotes keep paths with spaces as one shell word each.
        const std::string command = "bash '" + std::string(VELMORA_SITE_SIM_CERT_SCRIPT) + "' '" +
                                    (dir_ / "certs").string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    std::string CaFile() const { return (dir_ / "certs" / "ca.crt").string(); }
};

TEST_F(CliHttpsTest, TrustsTheTestCaOnlyWhenGivenIt) {
    StartSite({"--cert", (dir_ / "certs" / "server.crt").string(), "--key",
               (dir_ / "certs" / "server.key").string()});
    ASSERT_TRUE(site_->Base().starts_with("https://"));
    WriteList(
        "会社名,住所,法人番号\r\n"
        ",,4010001087461\r\n"
        "山田商事株式会社,大阪府大阪市北区梅田2-4-9,\r\n");
    const std::vector<std::string> columns{"--name-column",   "0", "--address-column", "1",
                                           "--number-column", "2"};
    const std::string found =
        Sjis(std::string(kOutputHeader) +
             OutputLine("4010001087461", "山田商事株式会社", "東京都千代田区千代田１－１",
                        DetailUrl("4010001087461")) +
             OutputLine("9120001135502", "山田商事株式会社", "大阪府大阪市北区梅田2-4-9",
                        DetailUrl("9120001135502")));
    // Both rows are matched when the CA is trusted: the number row and the row with name and
    // address.
    const std::string bothFound = MatchSummaryShown({.match = 2});
    // The first row never reached the site: it is left for the next run.
    const std::string unreachable = Sjis(kOutputHeader);

    const struct {
        const char* name;
        std::vector<std::string> extra;
        std::map<std::string, std::string> environment;
        int exitCode;
        std::string err;
        std::string output;
        bool served;
    } cases[] = {
        {"option", {"--ca-file", CaFile()}, {{"VELMORA_CA_FILE", ""}}, 0, bothFound, found, true},
        {"environment", {}, {{"VELMORA_CA_FILE", CaFile()}}, 0, bothFound, found, true},
        // No row got past the warm-up: nothing to sum up.
        {"no CA", {}, {{"VELMORA_CA_FILE", ""}}, 1, UnreachableShown(2), unreachable, false},
    };
    // All cases share one site. Counting the log before each run lets each case see only the
    // requests it caused.
    for (const auto& c : cases) {
        auto arguments = columns;
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const std::size_t before = site_->Log().size();

        // Each case sets VELMORA_CA_FILE itself, so the CA can only come from what the case
        // supplies.
        const auto result = Cli(arguments, c.environment);

        EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(Output(), c.output) << c.name;
        // The data folder must hold no work file afterwards, even for the run that failed.
        EXPECT_FALSE(test::HoldsWorkFile(DataDir())) << c.name;
        // An untrusted certificate stops the client before it sends a request.
        EXPECT_EQ(site_->Log().size() > before, c.served) << c.name;
    }
}

}  // namespace
}  // namespace velmora::test
