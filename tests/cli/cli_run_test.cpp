/*
 * Runs the whole command line with the interrupt flag already raised and checks that the run stops
 * before any row. Also checks the elapsed-time and remaining-time text that the terminal progress
 * display shows.
 */
#include "cli/cli_run.h"

#include <gtest/gtest.h>

#include "cli/terminal_progress.h"
#include "support/test_files.h"

namespace velmora {
namespace {

using test::Sjis;
using test::TempDir;

TEST(CliRun, InterruptBeforeTheFirstRowLeavesAHeaderOnlyOutput) {
    TempDir dir;
    std::string list;
    // The address role goes to an empty column: rows would be written without any site work.
    for (int i = 0; i < 20000; ++i) list += "name" + std::to_string(i) + ",address,\r\n";
    test::WriteBytes(dir / "list.csv", list);
    // Raised before RunCli starts, so the stop is seen before the first of the 20000 rows.
    const std::atomic<bool> interrupted{true};
    const int status = cli::RunCli({"--list", (dir / "list.csv").string(), "--output",
                                    (dir / "out.csv").string(), "--no-header", "--name-column", "0",
                                    "--address-column", "2", "--data-dir", dir.Path().string()},
                                   interrupted);
    EXPECT_EQ(status, cli::kExitInterrupted);
    // Only the header line is written; Sjis gives its expected bytes.
    EXPECT_EQ(test::ReadBytes(dir / "out.csv"),
              Sjis("\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n"));
    EXPECT_EQ(test::ReadBytes(dir / "list.csv"), list);
    // No work file may be left in the data directory after the stop.
    EXPECT_FALSE(test::HoldsWorkFile(dir.Path()));
}

}  // namespace
}  // namespace velmora

namespace velmora::cli {
namespace {

// The remaining time is the elapsed time scaled by rows left over rows done. For example, 12 s for
// 25 of 100 leaves 12 × 75 / 25 = 36 s, and 90 s for 1 of 41 leaves 3600 s, shown as 1:00:00.
TEST(TerminalProgress, TimeTextTellsTheTimeTakenAndTheTimeLeftAtThePaceSoFar) {
    using std::chrono::seconds;
    const struct {
        std::chrono::steady_clock::duration elapsed;
        std::uint64_t done;
        std::uint64_t total;
        const char* text;
    } cases[] = {
        {seconds(0), 0, 100, "経過 0:00"},  // no pace yet
        {seconds(12), 25, 100, "経過 0:12 残り 0:36"},
        {seconds(90), 1, 41, "経過 1:30 残り 1:00:00"},
        {seconds(3725), 50, 100, "経過 1:02:05 残り 1:02:05"},
        {seconds(30), 100, 100, "経過 0:30"},  // done: nothing left
        {std::chrono::milliseconds(500), 1, 3, "経過 0:00 残り 0:01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeText(c.elapsed, c.done, c.total), c.text) << c.text;
    }
}

}  // namespace
}  // namespace velmora::cli
