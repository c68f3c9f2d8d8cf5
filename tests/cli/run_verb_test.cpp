/*
 * Runs the default verb with a stop already requested. Checks that it ends as interrupted, with
 * only the header written, the list unchanged and no work file left.
 */
#include "cli/run_verb.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace velmora {
namespace {

using test::Sjis;
using test::TempDir;

TEST(RunVerb, InterruptBeforeTheFirstRowLeavesAHeaderOnlyOutput) {
    TempDir dir;
    std::string list;
    // The address role goes to an empty column: rows would be written without any site work.
    for (int i = 0; i < 20000; ++i) list += "name" + std::to_string(i) + ",address,\r\n";
    test::WriteBytes(dir / "list.csv", list);
    // A copy of the reference database in the data directory, which the run is pointed at.
    std::filesystem::copy_file(VELMORA_REFERENCE_DB, dir / "vlm_data.db");
    std::stop_source interrupt;
    // Stop requested before Execute, so no row is reached.
    interrupt.request_stop();
    // Environment reader answering every variable with empty text.
    const cli::RunVerb run([](const char*) { return std::string(); });
    const int status = run.Execute({"--list", (dir / "list.csv").string(), "--output",
                                    (dir / "out.csv").string(), "--no-header", "--name-column", "0",
                                    "--address-column", "2", "--data-dir", dir.Path().string()},
                                   {interrupt.get_token(), ""});
    EXPECT_EQ(status, cli::kExitInterrupted);
    EXPECT_EQ(test::ReadBytes(dir / "out.csv"),
              Sjis("\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n"));
    EXPECT_EQ(test::ReadBytes(dir / "list.csv"), list);
    EXPECT_FALSE(test::HoldsWorkFile(dir.Path()));
}

}  // namespace
}  // namespace velmora
