/*
 * Tests the output list writer: the fixed header line, how one row becomes a quoted,
 * comma-separated line ending in CRLF, that Open replaces an existing file, and that Write refuses
 * after a failed Open.
 */
#include "worker/output_list.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace velmora {
namespace {

using test::Sjis;
using test::TempDir;

TEST(OutputList, HeaderIsTheFixedCp932LineWithCrLf) {
    EXPECT_EQ(OutputHeaderLine(), Sjis("\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n"));
    EXPECT_EQ(OutputHeaderLine().substr(0, 3), "\"\x96\x40");  // no byte-order mark
}

TEST(OutputList, EveryValueQuotedAndInnerQuotesDoubled) {
    const struct {
        RowRecord row;
        std::string expected;
    } cases[] = {
        {{}, "\"\",\"\",\"\",\"\"\r\n"},
        {{"1234567890123", Sjis("山田商事（株）"), "a,b", "https://x/?n=1"},
         "\"1234567890123\",\"" + Sjis("山田商事（株）") + "\",\"a,b\",\"https://x/?n=1\"\r\n"},
        {{"", "say \"hi\"", "", ""}, "\"\",\"say \"\"hi\"\"\",\"\",\"\"\r\n"},
    };
    // An empty row still gives four quoted empty fields; a comma inside a value stays as it is
    // within its quotes, and each inner quote is doubled.
    for (const auto& c : cases) EXPECT_EQ(FormatOutputLine(c.row), c.expected);
}

TEST(OutputList, OpenTruncatesAndWritesHeaderThenRows) {
    TempDir dir;
    const auto path = dir / "out.csv";
    // The earlier content is longer than what follows, so any leftover bytes would show that Open
    // did not truncate.
    test::WriteBytes(path, "an earlier run's much longer content\r\n");
    OutputList output;
    ASSERT_TRUE(output.Open(path));
    EXPECT_TRUE(output.Write({"1", "a", "b", ""}));
    EXPECT_TRUE(output.Close());
    EXPECT_EQ(test::ReadBytes(path), OutputHeaderLine() + "\"1\",\"a\",\"b\",\"\"\r\n");
}

TEST(OutputList, OpenFailsInAMissingFolderAndWritesNothing) {
    TempDir dir;
    OutputList output;
    EXPECT_FALSE(output.Open(dir / "missing" / "out.csv"));
    // After a failed Open, Write returns false and no folder is created.
    EXPECT_FALSE(output.Write({}));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace velmora
