/*
 * Checks that SetBehaviourValue accepts each fault setting inside its range and refuses the rest
 * without touching the behaviour. A table of key, text and expected number is applied one case at
 * a time to a copy of a starting behaviour whose values all differ from the defaults. Accepted
 * cases are read back through ValueOf. Refused ones must name the key in the error text and leave
 * the copy equal to the start.
 */
#include "site-sim/site_behaviour.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmora::site_sim::test {
namespace {

/** The value a key sets, read back as a number (flags as 0/1). */
long ValueOf(const SiteBehaviour& behaviour, const std::string& key) {
    if (key == "retry_after") return behaviour.retryAfterSeconds;
    if (key == "stall_ms") return behaviour.stallMs;
    if (key == "amp_flood") return static_cast<long>(behaviour.shape.ampFlood);
    if (key == "pad_bytes") return static_cast<long>(behaviour.shape.padBytes);
    if (key == "no_token") return behaviour.shape.noToken;
    if (key == "cut_body") return behaviour.cutBody;
    if (key == "control_chars") return behaviour.shape.controlChars;
    // Reached only when a case names a key this reader does not map, so the test fails loudly
    // instead of comparing against the -1 it returns.
    ADD_FAILURE() << "no reader for " << key;
    return -1;
}

// Most keys are probed on both sides of their limit, e.g. retry_after takes 86400 but not 86401
// and amp_flood takes 67108864 but not one more, so an off-by-one in a range check shows. Flag
// keys take words such as on or yes but refuse 2, maybe and the empty text.
TEST(SiteBehaviourTest, FaultSettingsTakeValuesInTheirRangeAndRefuseTheRest) {
    struct Case {
        std::string key;
        std::string value;
        std::optional<long> expected;  // empty: refused
    };
    const std::vector<Case> cases = {
        {"retry_after", "0", 0},
        {"retry_after", "86400", 86'400},
        {"retry_after", "86401", std::nullopt},
        {"retry_after", "-1", std::nullopt},
        {"retry_after", "2s", std::nullopt},
        {"stall_ms", "600000", 600'000},
        {"stall_ms", "600001", std::nullopt},
        {"stall_ms", "", std::nullopt},
        {"amp_flood", "67108864", 67'108'864},
        {"amp_flood", "67108865", std::nullopt},
        {"amp_flood", "0", 0},
        {"pad_bytes", "17000000", 17'000'000},
        {"pad_bytes", "1.5", std::nullopt},
        {"pad_bytes", "-1", std::nullopt},
        {"no_token", "1", 1},
        {"no_token", "maybe", std::nullopt},
        {"cut_body", "on", 1},
        {"cut_body", "2", std::nullopt},
        {"control_chars", "yes", 1},
        {"control_chars", "", std::nullopt},
    };
    // Not the defaults, so that a refused value that still changed something shows.
    SiteBehaviour start;
    start.retryAfterSeconds = 7;
    start.stallMs = 9;
    start.shape.ampFlood = 11;
    start.shape.padBytes = 13;
    start.shape.noToken = true;
    start.cutBody = true;
    start.shape.controlChars = true;
    for (const Case& c : cases) {
        // A fresh copy per case keeps one case's change from leaking into the next.
        SiteBehaviour behaviour = start;
        const std::string error = SetBehaviourValue(behaviour, c.key, c.value);
        if (c.expected) {
            EXPECT_EQ(error, "") << c.key << "=" << c.value;
            EXPECT_EQ(ValueOf(behaviour, c.key), *c.expected) << c.key << "=" << c.value;
        } else {
            EXPECT_NE(error.find(c.key), std::string::npos) << c.key << "=" << c.value;
            // The whole struct is compared, not just the key's own field, so a refused value that
            // still changed another setting is caught.
            EXPECT_TRUE(behaviour == start) << c.key << "=" << c.value;
        }
    }
}

}  // namespace
}  // namespace velmora::site_sim::test
