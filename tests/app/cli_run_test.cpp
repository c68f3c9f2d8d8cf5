#include "app/cli/cli_run.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/test_files.h"

namespace velmora {
namespace {

using test::TempDir;

TEST(CliRun, InterruptStopsAfterTheCurrentRowWithACompleteOutput) {
    TempDir dir;
    std::string list;
    // The address role goes to an empty column: rows are written without any site work.
    for (int i = 0; i < 20000; ++i) list += "name" + std::to_string(i) + ",address,\r\n";
    test::WriteBytes(dir / "list.csv", list);
    const std::atomic<bool> interrupted{true};
    const int status = cli::RunCli({"--list", (dir / "list.csv").string(), "--output",
                                    (dir / "out.csv").string(), "--no-header", "--name-column", "0",
                                    "--address-column", "2", "--data-dir", dir.Path().string()},
                                   interrupted);
    EXPECT_EQ(status, cli::kExitInterrupted);

    // Whatever was handled before the stop, every line is whole.
    const std::string output = test::ReadBytes(dir / "out.csv");
    const std::regex line("\"\",\"name[0-9]+\",\"\",\"\"\r\n");
    std::size_t pos = output.find("\r\n") + 2;
    ASSERT_GT(output.size(), pos);
    while (pos < output.size()) {
        const std::size_t end = output.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        EXPECT_TRUE(std::regex_match(output.substr(pos, end + 2 - pos), line));
        pos = end + 2;
    }
    EXPECT_EQ(test::ReadBytes(dir / "list.csv"), list);
}

}  // namespace
}  // namespace velmora
