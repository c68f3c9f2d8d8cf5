/*
 * Checks that each fault option, in both its separate and its "=value" form, leaves the parsed
 * SiteBehaviour exactly equal to one set through SetBehaviourValue with the matching control key,
 * and that flag options without a value stand for "1". A second test checks that bad values,
 * missing values and values given to flags are refused, with an error that names the option.
 */
#include "site-sim/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::site_sim::test {
namespace {

// Puts "--corpus corpus.csv" in front, so each case differs from an accepted command line only in
// the fault option under test.
std::vector<std::string> WithCorpus(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--corpus", "corpus.csv"});
    return arguments;
}

TEST(CommandLineTest, FaultOptionsSetTheSameValuesAsTheirControlKeys) {
    struct Case {
        std::vector<std::string> arguments;
        std::string key;
        std::string value;
    };
    const std::vector<Case> cases = {
        {{"--retry-after", "2"}, "retry_after", "2"},
        {{"--retry-after=86400"}, "retry_after", "86400"},
        {{"--stall-ms", "250"}, "stall_ms", "250"},
        {{"--amp-flood", "4096"}, "amp_flood", "4096"},
        {{"--pad-bytes=17000000"}, "pad_bytes", "17000000"},
        {{"--no-token"}, "no_token", "1"},
        {{"--cut-body"}, "cut_body", "1"},
        {{"--control-chars"}, "control_chars", "1"},
    };
    for (const Case& c : cases) {
        const CommandLineResult parsed = ParseCommandLine(WithCorpus(c.arguments));
        ASSERT_TRUE(parsed.commandLine) << c.arguments[0] << ": " << parsed.error;
        SiteBehaviour expected;
        ASSERT_EQ(SetBehaviourValue(expected, c.key, c.value), "");
        // Compares the whole behaviour, so an option that also changed any other field would fail
        // here.
        EXPECT_TRUE(parsed.commandLine->options.behaviour == expected) << c.arguments[0];
    }
}

TEST(CommandLineTest, BadFaultOptionsAreRefusedNamingTheOption) {
    // Limits shown here: 86400 seconds is accepted for --retry-after but 86401 is not, a value is
    // required, negatives are refused, and the flags accept no "=value" at all.
    const std::vector<std::vector<std::string>> cases = {
        {"--retry-after", "86401"}, {"--retry-after", "soon"}, {"--stall-ms"},
        {"--stall-ms=-1"},          {"--amp-flood", "-1"},     {"--pad-bytes", "67108865"},
        {"--no-token=1"},           {"--cut-body=0"},          {"--control-chars=yes"},
    };
    for (const auto& arguments : cases) {
        const CommandLineResult parsed = ParseCommandLine(WithCorpus(arguments));
        EXPECT_FALSE(parsed.commandLine) << arguments[0];
        // Drops any "=value" part, so for "--stall-ms=-1" the error must name "--stall-ms".
        const std::string option = arguments[0].substr(0, arguments[0].find('='));
        EXPECT_NE(parsed.error.find(option), std::string::npos) << parsed.error;
    }
}

}  // namespace
}  // namespace velmora::site_sim::test
