/*
 * Checks the command line's usage text against what each verb declares, along with the one-line
 * refusals of bad options, --help, and how the first argument picks a verb. Every test builds
 * CommandLine with NoEnvironment, so no environment variable changes what is parsed or printed.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::cli {
namespace {

// Environment reader that answers every variable with empty text.
std::string NoEnvironment(const char*) { return {}; }

/** Whether `usage` has a list entry of `label` whose description starts with `description`. */
bool ListsEntry(const std::string& usage, const std::string& label, std::string_view description) {
    // Only the description's first line is compared, since its later lines are indented to the
    // description column in the usage text.
    const std::string firstLine(description.substr(0, description.find('\n')));
    for (std::size_t at = usage.find("\n  " + label); at != std::string::npos;
         at = usage.find("\n  " + label, at + 1)) {
        // Skips the newline, the two-space indent and the label itself.
        const std::size_t after = at + 3 + label.size();
        // Finds the description whether it follows on the same line or, for a label too long for
        // the column, on the next line.
        const std::size_t text = usage.find_first_not_of(" \n", after);
        // Requires the label to end here, so a label does not match an entry for a longer label
        // that begins with it.
        const bool wholeLabel = usage[after] == ' ' || usage[after] == '\n';
        if (wholeLabel && text != std::string::npos &&
            usage.compare(text, firstLine.size(), firstLine) == 0) {
            return true;
        }
    }
    return false;
}

struct Captured {
    int exitStatus;
    std::string out;
    std::string err;
};

// Runs one verb with both standard streams captured. The context passes a default stop token,
// which never reports a stop, and the usage text that the verb prints for --help.
Captured Execute(const Verb& verb, std::vector<std::string> arguments, std::string_view usage) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int exitStatus = verb.Execute(std::move(arguments), {{}, usage});
    std::string out = testing::internal::GetCapturedStdout();
    return {exitStatus, std::move(out), testing::internal::GetCapturedStderr()};
}

TEST(CommandLine, UsageListsEveryDeclaredOptionOfEachVerb) {
    const CommandLine commandLine(NoEnvironment);
    const std::string usage = commandLine.UsageText();
    for (const auto& verb : commandLine.Verbs()) {
        const std::string word(verb->Word());
        const VerbUsage verbUsage = verb->Usage();
        SCOPED_TRACE(word.empty() ? "the run" : word);
        ASSERT_FALSE(verbUsage.options.empty());
        for (const OptionHelp& option : verbUsage.options) {
            // An option is found either bare in the default verb's list or prefixed with the
            // verb's word, as in import --status.
            const std::string label = OptionLabel(option);
            // A shared option is described once, in the default verb's list.
            EXPECT_TRUE(ListsEntry(usage, label, option.description) ||
                        ListsEntry(usage, word + " " + label, option.description))
                << label;
        }
        // Each usage form must appear as a full line starting with the program name, with the
        // verb's word before it for every verb but the default.
        for (const std::string_view form : verbUsage.texts.forms) {
            const std::string line =
                "velmora-cli " + (word.empty() ? "" : word + " ") + std::string(form) + "\n";
            EXPECT_NE(usage.find(line), std::string::npos) << line;
        }
        // Verbs other than the default also need an entry of their word and operands, described by
        // their summary.
        if (!word.empty()) {
            const std::string entry =
                verbUsage.operands.empty() ? word : word + " " + std::string(verbUsage.operands);
            EXPECT_TRUE(ListsEntry(usage, entry, verbUsage.texts.summary)) << entry;
        }
    }
    EXPECT_TRUE(ListsEntry(usage, "--version", "the program's version"));
}

TEST(CommandLine, UsageEntriesKeepTheirDescriptionsInOneColumn) {
    const std::string usage = CommandLine(NoEnvironment).UsageText();
    // Descriptions start at column 25: two spaces of indent plus the label padded to 23
    // characters, as the --list line shows.
    const std::string column(25, ' ');
    EXPECT_NE(usage.find("\n  --list FILE            the company list (CSV); never modified\n"),
              std::string::npos);
    // A label too long for the column has its description on the next line.
    EXPECT_NE(usage.find("\n  --header, --no-header\n" + column + "the list's first line"),
              std::string::npos);
    EXPECT_NE(usage.find(",\n" + column + "cp932 or utf-8\n"), std::string::npos);
    EXPECT_NE(usage.find("\n  import --status        prints"), std::string::npos);
    EXPECT_NE(usage.find("\n  -h, --help             this text\n"), std::string::npos);
    // Shared options are described once.
    EXPECT_EQ(usage.find("--data-dir DIR  "), usage.rfind("--data-dir DIR  "));
    EXPECT_TRUE(usage.starts_with("Usage: velmora-cli --list LIST.csv --output OUT.csv"));
    EXPECT_TRUE(usage.ends_with("whole list.\n"));
}

TEST(CommandLine, ABadOptionOfEachVerbGivesOneLineAndWhereHelpIs) {
    const CommandLine commandLine(NoEnvironment);
    const std::string usage = commandLine.UsageText();
    const std::string hint = "Try 'velmora-cli --help' for more information.\n";
    for (const auto& verb : commandLine.Verbs()) {
        const std::string word(verb->Word());
        SCOPED_TRACE(word.empty() ? "the run" : word);
        // An unknown option is refused with kExitRefused and one line on standard error, followed
        // by the hint. The line names the verb unless it is the default, and nothing goes to
        // standard output.
        Captured result = Execute(*verb, {"--bogus"}, usage);
        EXPECT_EQ(result.exitStatus, kExitRefused);
        EXPECT_EQ(result.err, "velmora-cli: unknown option" + (word.empty() ? "" : " for " + word) +
                                  ": --bogus\n" + hint);
        EXPECT_EQ(result.out, "");
        // Each option that takes a value says so when it has none.
        for (const OptionHelp& option : verb->Usage().options) {
            if (option.placeholder.empty()) continue;
            // The option's last name is given alone as the final argument, leaving it without a
            // value.
            const std::string name(option.names.back());
            result = Execute(*verb, {name}, usage);
            EXPECT_EQ(result.exitStatus, kExitRefused) << name;
            EXPECT_EQ(result.err, "velmora-cli: " + name + " needs a value\n" + hint);
            EXPECT_EQ(result.out, "");
        }
    }
}

TEST(CommandLine, EachVerbsHelpPrintsTheWholeUsage) {
    const CommandLine commandLine(NoEnvironment);
    const std::string usage = commandLine.UsageText();
    for (const auto& verb : commandLine.Verbs()) {
        SCOPED_TRACE(std::string(verb->Word()));
        // Every verb prints the same whole usage on --help and succeeds.
        const Captured result = Execute(*verb, {"--help"}, usage);
        EXPECT_EQ(result.exitStatus, kExitCompleted);
        EXPECT_EQ(result.out, usage);
        EXPECT_EQ(result.err, "");
    }
}

TEST(CommandLine, TheFirstWordPicksTheVerbAndTheRunIsTheDefault) {
    const CommandLine commandLine(NoEnvironment);
    const struct {
        std::vector<std::string> arguments;
        std::string_view word;
        std::vector<std::string> left;
    } cases[] = {
        {{"import", "--status"}, "import", {"--status"}},
        {{"area"}, "area", {}},
        {{"--list", "a.csv", "area"}, "", {"--list", "a.csv", "area"}},
        {{}, "", {}},
        {{"--version", "--help"}, "", {"--version", "--help"}},
        {{"--version"}, "--version", {"--version"}},
    };
    // Pick returns the verb and removes the verb's word from the arguments. A word after an option
    // is not a verb, and --version picks its own verb only when it is the sole argument, which
    // stays in the arguments.
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        EXPECT_EQ(commandLine.Pick(arguments).Word(), c.word);
        EXPECT_EQ(arguments, c.left);
    }
}

}  // namespace
}  // namespace velmora::cli
