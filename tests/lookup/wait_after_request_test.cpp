/*
 * Checks the pause made after each request, using a RecordingSleeper that records pause lengths
 * instead of sleeping. It also checks SleepUnlessStopped, which sleeps on a stop token and wakes
 * as soon as a stop is requested.
 */
#include <gtest/gtest.h>

#include <thread>

#include "lookup/extraction_run.h"
#include "support/fake_run.h"
#include "support/test_files.h"

namespace velmora {
namespace {

// A setting below 2, or text that is not a whole number, gives one pause of 300. A setting of n
// from 2 up gives n pauses of 1000, and each of them is a point where a stop can end the wait.
TEST(WaitAfterRequest, PausesByTheWaitSetting) {
    const struct {
        std::string waitSetting;
        std::vector<long> pauses;
    } cases[] = {
        {"1", {300}},   {"0", {300}},  {"-3", {300}},       {"", {300}},
        {"abc", {300}}, {"2x", {300}}, {"2", {1000, 1000}}, {"5", {1000, 1000, 1000, 1000, 1000}},
    };
    for (const auto& c : cases) {
        RunSettings settings;
        settings.waitSetting = c.waitSetting;
        NoLookupSource site;
        test::RecordingHost host;
        test::RecordingSleeper sleeper;
        ExtractionRun run(settings, site, host, sleeper);
        run.WaitAfterRequest();
        EXPECT_EQ(sleeper.pauses, c.pauses) << "wait " << c.waitSetting;
    }
}

TEST(WaitAfterRequest, StopEndsThePauseAtTheNextSecondOrAtOnce) {
    RunSettings settings;
    settings.waitSetting = "9";
    NoLookupSource site;
    test::RecordingHost host;
    test::RecordingSleeper sleeper;
    // The sleeper calls stopRun after its second pause, so seven of the nine pauses never happen.
    sleeper.stopAfterPauses = 2;
    ExtractionRun run(settings, site, host, sleeper);
    sleeper.stopRun = [&run] { run.RequestStop(); };
    run.WaitAfterRequest();
    EXPECT_EQ(sleeper.pauses.size(), 2u);

    // Already stopped: no pause at all.
    sleeper.pauses.clear();
    run.WaitAfterRequest();
    EXPECT_TRUE(sleeper.pauses.empty());
}

TEST(SleepUnlessStopped, RequestFromAnotherThreadWakesALongSleep) {
    std::stop_source stop;
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.request_stop();
    });
    // Without the wake-up this would sleep for an hour and the test would time out.
    EXPECT_FALSE(SleepUnlessStopped(std::chrono::hours(1), stop.get_token()));
    stopper.join();
    EXPECT_TRUE(stop.stop_requested());
}

TEST(SleepUnlessStopped, ShortSleepWithoutStopRunsOut) {
    std::stop_source stop;
    EXPECT_TRUE(SleepUnlessStopped(std::chrono::milliseconds(1), stop.get_token()));
    EXPECT_FALSE(stop.stop_requested());
}

}  // namespace
}  // namespace velmora
