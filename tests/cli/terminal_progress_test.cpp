/*
 * Checks TimeText, which shows the elapsed time and, once some rows are done and some remain, the
 * time left at the pace so far.
 */
#include "cli/terminal_progress.h"

#include <gtest/gtest.h>

namespace velmora::cli {
namespace {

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
    // 500 ms shows 0:00 elapsed, and with 1 of 3 done it leaves 1000 ms, shown as 0:01; hours
    // appear only from 3600 s, as in 1:02:05 for 3725 s.
    for (const auto& c : cases) {
        EXPECT_EQ(TimeText(c.elapsed, c.done, c.total), c.text) << c.text;
    }
}

}  // namespace
}  // namespace velmora::cli
