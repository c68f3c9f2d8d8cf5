// Runs that cannot finish: the site goes away or never answers, the user presses Ctrl-C, the
// reference database is missing. Each must leave a complete, readable output list.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "site_run_fixture.h"
#include "support/match_summary.h"

namespace velmora::test {
namespace {

/** A loopback port that is bound but never listened on: every connection is refused. */
class ClosedPort {
  public:
    ClosedPort() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~ClosedPort() { ::close(socket_); }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int Port() const { return port_; }

  private:
    int socket_ = -1;
    int port_ = -1;
};

std::size_t DataLines(const std::string& output) {
    std::size_t lines = 0;
    for (std::size_t at = output.find("\r\n"); at != std::string::npos;
         at = output.find("\r\n", at + 2)) {
        ++lines;
    }
    return lines > 0 ? lines - 1 : 0;
}

class CliSiteFailureTest : public SiteRunTest {};

TEST_F(CliSiteFailureTest, SiteThatDropsOffMidwayEndsTheRunWithTheRowsSoFar) {
    const struct {
        const char* name;
        std::vector<std::string> siteArguments;
        const char* control;  // posted before the run; empty for none
        std::vector<std::string> columns;
        std::string list;    // name, address, number
        std::string output;  // after the header
        std::size_t found;   // its lines; the rows left out are not summed up
        std::size_t resumeLine;
    } cases[] = {
        // Warm-up and two detail pages are served; three rows without an answer end the run,
        // and none of the three is written: they are left for the run that resumes.
        {"fail-after on the command line",
         {"--fail-after", "3"},
         "",
         {"--number-column", "2"},
         ",,4010001087461\r\n,,9120001135502\r\n,,3010001064073\r\n,,3430002018845\r\n"
         ",,4011003012977\r\n,,1020003004516\r\n",
         OutputLine("4010001087461", "山田商事株式会社", "東京都千代田区千代田１－１",
                    "@4010001087461") +
             OutputLine("9120001135502", "山田商事株式会社", "大阪府大阪市北区梅田２丁目４－９",
                        "@9120001135502"),
         2,
         4},
        // Warm-up, top page and search of the first row are served, then every request dropped.
        {"control endpoint",
         {},
         "drop=1&from_request=4",
         {"--name-column", "0", "--address-column", "1"},
         "山田商事株式会社,大阪府大阪市北区梅田2-4-9,\r\n"
         "株式会社さくら精機,東京都中央区日本橋本町2-5-1,\r\n"
         "北斗運輸株式会社,北海道旭川市宮下通8丁目1,\r\n"
         "株式会社静岡茶園,静岡県静岡市葵区追手町9-6,\r\n"
         "株式会社琉球ブルー,沖縄県那覇市久茂地1丁目1-1,\r\n",
         OutputLine("9120001135502", "山田商事株式会社", "大阪府大阪市北区梅田2-4-9",
                    "@9120001135502"),
         1,
         3},
    };
    for (const auto& c : cases) {
        site_.reset();
        StartSite(c.siteArguments);
        if (*c.control != 0) {
            ASSERT_EQ(site_->Control(c.control), 200) << c.name;
        }
        WriteList("会社名,住所,法人番号\r\n" + c.list);

        const auto result = Cli(c.columns);

        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_EQ(result.err,
                  MatchSummaryShown({.match = c.found}) + UnreachableShown(c.resumeLine))
            << c.name;
        // "@N" stands for the detail address of N on this run's site.
        std::string expected = c.output;
        for (std::size_t at = expected.find('@'); at != std::string::npos;
             at = expected.find('@', at)) {
            const std::string url = DetailUrl(expected.substr(at + 1, 13));
            expected.replace(at, 14, url);
            at += url.size();
        }
        EXPECT_EQ(Output(), Sjis(kOutputHeader + expected)) << c.name;
        EXPECT_FALSE(test::HoldsWorkFile(DataDir())) << c.name;
    }
}

TEST_F(CliSiteFailureTest, SiteThatIsDownFromTheStartEndsTheRunAtTheFirstRow) {
    WriteList(
        "会社名,住所,法人番号\r\n"
        ",,4010001087461\r\n"
        "山田商事株式会社,大阪府大阪市北区梅田2-4-9,\r\n");
    const std::string expected = Sjis(kOutputHeader);
    const std::vector<std::string> columns{"--name-column",   "0", "--address-column", "1",
                                           "--number-column", "2"};

    {
        SCOPED_TRACE("every connection dropped");
        StartSite({"--drop"});
        const auto result = Cli(columns);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, UnreachableShown(2));
        EXPECT_EQ(Output(), expected);
        EXPECT_FALSE(test::HoldsWorkFile(DataDir()));
        const auto log = site_->Log();
        ASSERT_EQ(log.size(), 1u);  // the warm-up, and nothing after it
        EXPECT_EQ(log[0]["path"], kWarmUpPath);
        site_.reset();
    }
    {
        SCOPED_TRACE("nothing listening");
        const ClosedPort closed;
        ASSERT_GT(closed.Port(), 0);
        auto arguments = columns;
        arguments.insert(arguments.end(), {"--site", closed.Base()});
        const auto result = Cli(arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, UnreachableShown(2));
        EXPECT_EQ(Output(), expected);
        EXPECT_FALSE(test::HoldsWorkFile(DataDir()));
    }
}

TEST_F(CliSiteFailureTest, InterruptStopsAfterTheCurrentRowWithTheOutputComplete) {
    const std::string list =
        "会社名,住所,法人番号\r\n"
        ",,4010001087461\r\n"
        ",,9120001135502\r\n"
        ",,3010001064073\r\n"
        ",,3430002018845\r\n";
    const struct {
        const char* name;
        std::vector<std::string> siteArguments;
        const char* wait;
        int signal;
        bool firstRowAnswered;  // the signal comes in the pause after the first row's answer
    } cases[] = {
        {"Ctrl-C, slow site", {"--delay-ms", "1500"}, "1", SIGINT, false},
        {"Ctrl-C, long pause", {}, "9", SIGINT, true},
        {"SIGTERM, long pause", {}, "9", SIGTERM, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site_.reset();
        StartSite(c.siteArguments);
        WriteBytes(ListPath(), Sjis(list));
        std::filesystem::remove(OutputPath());

        ChildProcess cli(VELMORA_CLI,
                         RunArguments({"--name-column", "0", "--address-column", "1",
                                       "--number-column", "2", "--wait", c.wait}),
                         dir_.Path());
        const bool firstRowAsked = site_->WaitForRequest(
            [](const nlohmann::json& entry) {
                return entry["path"] == "/henkorireki-johoto.html?selHouzinNo=4010001087461";
            },
            std::chrono::seconds(30));
        EXPECT_TRUE(firstRowAsked);
        // The simulator logs a request as it comes in; the nine-second pause starts once the
        // answer is read. A signal sent at once can meet the answer still on its way (a slow
        // build, a busy machine), and that row is rightly left out: give the answer time to land.
        if (c.firstRowAnswered) std::this_thread::sleep_for(std::chrono::seconds(2));
        cli.Signal(c.signal);
        const auto result = cli.Wait();

        EXPECT_EQ(result.exitCode, 130);
        const std::string output = Output();
        ExpectCompleteOutput(output, c.name);
        EXPECT_LT(DataLines(output), 4u);
        // The rows written were looked up and found; the next run starts right after them. A
        // run stopped before its first row has nothing to sum up.
        const std::size_t found = DataLines(output);
        const std::string resume = std::to_string(found + 2);
        EXPECT_EQ(result.err, (found > 0 ? MatchSummaryShown({.match = found}) : "") +
                                  "抽出処理を中断しました。\n" + resume +
                                  "行目から再開できます。 (--start-row " + resume + ")\n");
        if (c.firstRowAnswered) {
            EXPECT_TRUE(output.starts_with(
                Sjis(std::string(kOutputHeader) + OutputLine("4010001087461", "山田商事株式会社",
                                                             "東京都千代田区千代田１－１",
                                                             DetailUrl("4010001087461")))))
                << output;
        }
        EXPECT_EQ(ReadBytes(ListPath()), Sjis(list));
        EXPECT_FALSE(test::HoldsWorkFile(DataDir()));
    }
}

// A reference database that is missing or cannot be read refuses the start: nothing is written
// and the site hears nothing, rather than a failure at the first row that needs it.
TEST_F(CliSiteFailureTest, UnusableDatabaseRefusesTheStart) {
    StartSite();
    WriteList(
        "会社名,住所,法人番号\r\n"
        ",,4010001087461\r\n"
        "山田商事株式会社,大阪府大阪市北区梅田2-4-9,\r\n"
        ",,9120001135502\r\n");
    const auto database = DataDir() / "vlm_data.db";
    const struct {
        const char* name;
        const char* content;  // nullptr: no file at all
    } cases[] = {
        {"missing", nullptr},
        {"not a database", "this is not an SQLite file, only some text of no use\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(database);
        if (c.content != nullptr) WriteBytes(database, c.content);
        const std::size_t requestsBefore = site_->Log().size();

        const auto result =
            Cli({"--name-column", "0", "--address-column", "1", "--number-column", "2"});

        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("参照データベースを読み込めませんでした。"), std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find(database.string()), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(OutputPath()));
        EXPECT_EQ(std::filesystem::exists(database), c.content != nullptr);
        EXPECT_FALSE(test::HoldsWorkFile(DataDir()));
        EXPECT_EQ(site_->Log().size(), requestsBefore);
    }
}

}  // namespace
}  // namespace velmora::test
