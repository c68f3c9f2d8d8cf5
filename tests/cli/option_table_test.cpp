/*
 * Checks ParseOptions, which hands each option's value to that option's reader and each other word
 * to the operand reader. It stops at the first reader that returns non-empty error text. The table
 * also decides whether -- ends the options and whether a flag may take an attached value. Its
 * check runs last, unless help was asked for.
 */
#include "cli/option_table.h"

#include <gtest/gtest.h>

namespace velmora::cli {
namespace {

// Options of these tests; CommonOptions supplies the dataDir and showHelp fields that the shared
// options fill.
struct SampleOptions : CommonOptions {
    std::string name;
    int count = 0;
    bool quiet = false;
    std::vector<std::string> files;
};

// A reader returns empty text on success and otherwise the whole error line; here ParseNonNegative
// refuses "x", "-1" and an empty value.
std::string ReadCount(SampleOptions& options, std::string_view name, const std::string& value) {
    const auto number = ParseNonNegative(value);
    if (!number) return std::string(name) + " takes a number: " + value;
    options.count = *number;
    return {};
}

// Builds a fresh table on each call; tests copy it and change one field to vary how the parser
// behaves.
OptionTable<SampleOptions> SampleTable() {
    return {
        .options =
            {
                {{"--name"}, "TEXT", "a name", TextInto(&SampleOptions::name)},
                {{"-c", "--count"}, "N", "a count", ReadCount},
                {{"--quiet"},
                 "",
                 "no messages",
                 [](SampleOptions& options, std::string_view, const std::string&) {
                     options.quiet = true;
                     return std::string();
                 }},
                Shared<SampleOptions>(DataDirOption()),
                Shared<SampleOptions>(HelpOption()),
            },
        .operands = {"FILE...",
                     [](SampleOptions& options, const std::string& word) {
                         options.files.push_back(word);
                         return std::string();
                     }},
        .optionsEnd = true,
        .check =
            [](const SampleOptions& options) {
                // Runs after all arguments are read, so a missing --name is reported only when
                // nothing earlier was refused.
                return options.name.empty() ? std::string("--name is required") : std::string();
            },
    };
}

// The default argument builds a new table on each call.
ParsedOptions<SampleOptions> Parse(const std::vector<std::string>& arguments,
                                   const OptionTable<SampleOptions>& table = SampleTable()) {
    return ParseOptions(table, "sample", arguments);
}

TEST(OptionTable, ReadsValuesFollowingOrAttachedAndOperandsInOrder) {
    // --name=second=2 splits at the first =, and - alone is an operand, not an option.
    const auto parsed =
        Parse({"a", "--name", "first", "-c", "3", "--name=second=2", "-", "--data-dir", "/d", "b"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->name, "second=2");  // the later value wins
    EXPECT_EQ(parsed.options->count, 3);
    EXPECT_EQ(parsed.options->dataDir, std::filesystem::path("/d"));
    EXPECT_EQ(parsed.options->files, (std::vector<std::string>{"a", "-", "b"}));
}

TEST(OptionTable, AValueIsTheNextArgumentWhateverItLooksLike) {
    // The argument after --name is its value even though it looks like an option.
    const auto parsed = Parse({"--name", "--quiet"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->name, "--quiet");
    EXPECT_FALSE(parsed.options->quiet);
}

TEST(OptionTable, DoubleDashEndsTheOptionsWhereTheTableSaysSo) {
    auto parsed = Parse({"--name", "n", "--", "--quiet", "--"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_FALSE(parsed.options->quiet);
    EXPECT_EQ(parsed.options->files, (std::vector<std::string>{"--quiet", "--"}));

    OptionTable<SampleOptions> table = SampleTable();
    // With optionsEnd off, -- is just an unknown option.
    table.optionsEnd = false;
    parsed = Parse({"--name", "n", "--"}, table);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.error, "unknown option for sample: --");
}

TEST(OptionTable, RefusesWithOneLineNamingWhatIsWrong) {
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option for sample: --bogus"},
        {{"--bogus=1"}, "unknown option for sample: --bogus=1"},
        {{"-h=1"}, "unknown option for sample: -h=1"},
        {{"--quiet=yes"}, "unknown option for sample: --quiet=yes"},
        {{"--name"}, "--name needs a value"},
        {{"--name", "n", "-c"}, "-c needs a value"},
        {{"--count", "x"}, "--count takes a number: x"},
        {{"--count="}, "--count takes a number: "},
        {{"--count", "-1", "--bogus"}, "--count takes a number: -1"},  // the first refusal
        {{"--quiet"}, "--name is required"},
        {{"--help", "--bogus"}, "unknown option for sample: --bogus"},
    };
    // Parsing stops at the first refusal. -h=1 and --quiet=yes show that flags refuse an attached
    // value unless the table allows it, and --help does not hide a later error.
    for (const auto& c : cases) {
        const auto parsed = Parse(c.arguments);
        EXPECT_FALSE(parsed.options) << c.error;
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(OptionTable, HelpSkipsTheFinalCheck) {
    // With help asked for, the missing --name is not reported.
    const auto parsed = Parse({"-h"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_TRUE(parsed.options->showHelp);
}

TEST(OptionTable, WithoutAnOperandReaderAWordIsAnUnknownOption) {
    OptionTable<SampleOptions> table = SampleTable();
    table.operands = {};
    // With no operand reader, a plain word is refused as an unknown option, and the empty verb
    // name drops the "for" from the message.
    const auto parsed = ParseOptions(table, "", {"--name", "n", "file"});
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.error, "unknown option: file");
}

TEST(OptionTable, AFlagMayIgnoreAnAttachedValueWhereTheTableSaysSo) {
    OptionTable<SampleOptions> table = SampleTable();
    table.flagIgnoresValue = true;
    const auto parsed = Parse({"--name", "n", "--quiet=yes", "--help=please"}, table);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_TRUE(parsed.options->quiet);
    EXPECT_TRUE(parsed.options->showHelp);
}

TEST(OptionTable, LabelsShowEveryNameAndThePlaceholder) {
    // Names are joined by ", " and the placeholder follows the last name after a space.
    EXPECT_EQ(OptionLabel({{"-h", "--help"}, "", ""}), "-h, --help");
    EXPECT_EQ(OptionLabel({{"--list"}, "FILE", ""}), "--list FILE");
    EXPECT_EQ(OptionLabel(DataDirOption().Help()), "--data-dir DIR");
}

}  // namespace
}  // namespace velmora::cli
