// The executable itself: the port line, its ways of stopping, and its refusals.

#include <signal.h>

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "page_scanner.h"
#include "site_sim_test_support.h"
#include "support/download_data.h"
#include "support/process.h"

namespace velmora::site_sim::test {
namespace {

/** The simulator binary run with pipes on stdin and stdout; killed if still running at the end. */
class SimulatorProcess {
  public:
    // The binary named by VELMORA_SITE_SIM_BINARY starts at once, so tests see it only through the
    // members below.
    explicit SimulatorProcess(const std::vector<std::string>& arguments)
        : process_(velmora::test::ChildProcess::Piped{}, VELMORA_SITE_SIM_BINARY, arguments) {}

    /** The first stdout line, or empty when none came within a few seconds. */
    std::string FirstLine() { return process_.ReadLine(std::chrono::seconds(5)); }

    // Consumes the first stdout line, so call it once and never after FirstLine. "port=40123"
    // gives 40123; no line or another prefix gives -1, which the callers' ASSERT_GT turns into a
    // failure. std::stoi throws if no digits follow.
    int Port() {
        const std::string line = FirstLine();
        return line.rfind("port=", 0) == 0 ? std::stoi(line.substr(5)) : -1;
    }

    void CloseStdin() { process_.CloseStdin(); }
    void Signal(int number) { process_.Signal(number); }

    /** The exit code once the process has ended by itself, or nothing after `seconds`. */
    std::optional<int> WaitForExit(int seconds) {
        return process_.WaitForExit(std::chrono::seconds(seconds));
    }

  private:
    velmora::test::ChildProcess process_;
};

// True only when GET / answers 200 and its body holds a token that ScanToken finds, so a top page
// without a token counts as not serving.
bool ServesTopPage(int port) {
    httplib::Client client("127.0.0.1", port);
    const auto result = client.Get("/");
    return result && result->status == 200 && ScanToken(SplitLines(result->body)).has_value();
}

TEST(SiteSimulatorBinaryTest, PrintsItsPortFirstAndStopsAtTheEndOfStdin) {
    SimulatorProcess process(
        {"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS, "--port", "0", "--exit-on-stdin-eof"});
    // With --port 0 the port is not known in advance; the first line is the only way to learn it.
    const int port = process.Port();
    ASSERT_GT(port, 0);
    EXPECT_TRUE(ServesTopPage(port));
    // Closing stdin is the only stop request here, and --exit-on-stdin-eof must turn it into exit
    // code 0.
    process.CloseStdin();
    EXPECT_EQ(process.WaitForExit(10), 0);
}

TEST(SiteSimulatorBinaryTest, StopsOnSignalsAndAtTheEndOfItsLifetime) {
    // Each signal gets a fresh process; reading the port line first makes the signal arrive after
    // startup.
    for (int signal : {SIGTERM, SIGINT}) {
        SimulatorProcess process({"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS});
        ASSERT_GT(process.Port(), 0);
        process.Signal(signal);
        EXPECT_EQ(process.WaitForExit(10), 0) << "signal " << signal;
    }
    // No signal and stdin still open: --lifetime 1 alone must end the process within the
    // ten-second wait.
    SimulatorProcess process({"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS, "--lifetime", "1"});
    ASSERT_GT(process.Port(), 0);
    EXPECT_EQ(process.WaitForExit(10), 0);
}

TEST(SiteSimulatorBinaryTest, SwitchesReachTheServedPages) {
    TempFolder folder;
    // Mixes the joined form --status=503 with the separate form, as in --retry-after 2, so both
    // spellings reach the pages.
    SimulatorProcess process({"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS, "--log",
                              (folder / "log.jsonl").string(), "--status=503", "--retry-after", "2",
                              "--eol", "lf", "--exit-on-stdin-eof"});
    const int port = process.Port();
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    const auto result = client.Get("/henkorireki-johoto.html?selHouzinNo=7000012050002");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 503);
    EXPECT_EQ(result->get_header_value("Retry-After"), "2");
    EXPECT_EQ(result->body.find('\r'), std::string::npos);
    // One request gives one JSON line, whose outcome records that the forced status was served.
    const auto log = ReadJsonLines(folder / "log.jsonl");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["outcome"], "status");
}

TEST(SiteSimulatorBinaryTest, RefusesBadCommandLinesWithExitCodeTwo) {
    // Each case must exit with code 2 and print no port line; the cases run from no arguments at
    // all to an unknown option.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--corpus"},
        {"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS, "--port", "70000"},
        {"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS, "--layout", "grid"},
        {"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS, "--cert", "a.crt"},
        {"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS, "--frobnicate"},
        {"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS, "--drop=1"},
    };
    for (const auto& arguments : cases) {
        SimulatorProcess process(arguments);
        EXPECT_EQ(process.FirstLine(), "");
        EXPECT_EQ(process.WaitForExit(10), 2) << ::testing::PrintToString(arguments);
    }
    // A corpus that cannot be read exits with code 1, not 2.
    SimulatorProcess missingCorpus({"--corpus", "/nonexistent/velmora/corpus.csv"});
    EXPECT_EQ(missingCorpus.WaitForExit(10), 1);
}

TEST(SiteSimulatorBinaryTest, ServesAZippedDownloadFileAndRefusesABrokenOne) {
    TempFolder folder;
    velmora::test::DownloadRow shown;
    // hidden keeps shown's name; it differs only in number, street and hihyoji set to "1".
    velmora::test::DownloadRow hidden = shown;
    hidden.corporateNumber = velmora::test::CorporateNumberFrom(7);
    hidden.streetNumber = "大手町２丁目３番４号";
    hidden.hihyoji = "1";
    // The zip holds one CSV entry written in Cp932, which the simulator must read for the names
    // below to match.
    const auto zip = folder / "13_tokyo_all_20240329.zip";
    velmora::test::WriteDownloadFile(
        zip, {shown, hidden},
        {.encoding = velmora::test::DownloadFileOptions::Encoding::Cp932,
         .zipEntry = "13_tokyo_all_20240329.csv"});

    SimulatorProcess process(
        {"--corpus", zip.string(), "--no-session-check", "--exit-on-stdin-eof"});
    const int port = process.Port();
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    // Both rows, the hidden one included, must have a detail page with the name and the address
    // joined from prefecture, city and street.
    for (const auto* row : {&shown, &hidden}) {
        const auto detail =
            client.Get("/henkorireki-johoto.html?selHouzinNo=" + row->corporateNumber);
        ASSERT_TRUE(detail);
        const ScannedDetail scanned = ScanDetail(SplitLines(detail->body));
        EXPECT_EQ(scanned.name, row->name) << row->corporateNumber;
        EXPECT_EQ(scanned.address, row->prefectureName + row->cityName + row->streetNumber);
    }
    const auto top = client.Get("/");
    ASSERT_TRUE(top);
    const std::string token = ScanToken(SplitLines(top->body)).value_or("");
    // Both rows share the name, yet only shown must come back, so hidden is left out of results
    // while its detail page is still served.
    const auto search = client.Post("/kensaku-kekka.html", SearchBody(token, shown.name),
                                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(search);
    const std::vector<ScannedRow> rows = ScanResultRows(SplitLines(search->body));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].number, shown.corporateNumber);
    process.CloseStdin();
    EXPECT_EQ(process.WaitForExit(10), 0);

    // A row one column short on line 2: refused as a bad corpus line is.
    std::string broken =
        velmora::test::DownloadLine(shown) + "\r\n" + velmora::test::DownloadLine(hidden);
    broken.resize(broken.rfind(','));
    velmora::test::WriteBytes(folder / "broken.csv", broken + "\r\n");
    SimulatorProcess refused({"--corpus", (folder / "broken.csv").string()});
    EXPECT_EQ(refused.FirstLine(), "");
    // A corpus refused while loading exits with code 1 and prints no port line, as a missing file
    // does.
    EXPECT_EQ(refused.WaitForExit(10), 1);
}

}  // namespace
}  // namespace velmora::site_sim::test
