/*
 * Checks how result rows become CSV text and how OutputList puts that text in a file. Each line
 * quotes all four values, doubles inner quotes and ends in CR LF, and only the UTF-8 choice adds a
 * byte-order mark. Open truncates the file and writes the header at once. Write only collects
 * lines until NeedsFlush says so, Flush puts them in whole, and KeepOnly cuts the file back to a
 * point that WrittenBytes reported.
 */
#include "list/output_list.h"

#include <gtest/gtest.h>

#include "support/output_line.h"
#include "support/test_files.h"

namespace velmora {
namespace {

using test::Cp932Of;
using test::Sjis;
using test::TempDir;

TEST(OutputList, HeaderIsTheFixedCp932LineWithCrLf) {
    EXPECT_EQ(OutputHeaderBytes(), Sjis("\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n"));
    // The header starts directly with the opening quote and the first bytes of the first column
    // name, so nothing comes before it.
    EXPECT_EQ(OutputHeaderBytes().substr(0, 3), "\"\x96\x40");  // no byte-order mark
}

TEST(OutputList, EveryValueQuotedAndInnerQuotesDoubled) {
    // An empty row still gives four quoted empty values. In the last case a value made of one
    // quote becomes four quote marks: the doubled quote plus the enclosing pair.
    const struct {
        RowRecord row;
        std::string expected;
    } cases[] = {
        {{}, "\"\",\"\",\"\",\"\"\r\n"},
        {{"1234567890123", Cp932Of("山田商事（株）"), "a,b", "https://x/?n=1"},
         "\"1234567890123\",\"" + Sjis("山田商事（株）") + "\",\"a,b\",\"https://x/?n=1\"\r\n"},
        {{"", "say \"hi\"", "", ""}, "\"\",\"say \"\"hi\"\"\",\"\",\"\"\r\n"},
        {{"\"", "\"\"x", "", "y\""},
         R"("""","""""x","","y""")"
         "\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatOutputLine(c.row), c.expected);
        // Text that already holds bytes shows that AppendOutputLine adds after them rather than
        // replacing them, and that it adds the same bytes FormatOutputLine returns.
        Cp932String text = "before";
        AppendOutputLine(c.row, text);
        EXPECT_EQ(BytesOf(text), "before" + c.expected);
    }
}

TEST(OutputList, OpenTruncatesAndWritesHeaderThenRows) {
    TempDir dir;
    const auto path = dir / "out.csv";
    test::WriteBytes(path, "an earlier run's much longer content\r\n");
    OutputList output;
    ASSERT_TRUE(output.Open(path));
    EXPECT_TRUE(output.Write({"1", "a", "b", ""}));
    EXPECT_TRUE(output.Close());
    EXPECT_EQ(test::ReadBytes(path), OutputHeaderBytes() + "\"1\",\"a\",\"b\",\"\"\r\n");
}

TEST(OutputList, OpenFailsInAMissingFolderAndWritesNothing) {
    TempDir dir;
    OutputList output;
    EXPECT_FALSE(output.Open(dir / "missing" / "out.csv"));
    // A failed Open leaves the output refusing lines, and Open does not create the missing folder.
    EXPECT_FALSE(output.Write({}));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(OutputList, OnlyWholeLinesReachTheFile) {
    TempDir dir;
    const auto path = dir / "out.csv";
    OutputList output;
    ASSERT_TRUE(output.Open(path));
    // A run killed now leaves a header, not an empty file.
    EXPECT_EQ(test::ReadBytes(path), OutputHeaderBytes());
    const RowRecord row{"1234567890123", Cp932Of("株式会社テスト"), Cp932Of("東京都千代田区"), ""};
    std::size_t rows = 0;
    // Identical rows are written until the output asks for a flush. The cap only keeps a
    // NeedsFlush that never turns true from looping forever.
    while (!output.NeedsFlush()) {
        ASSERT_TRUE(output.Write(row));
        ++rows;
        ASSERT_LT(rows, 100000u) << "lines never asked to be written";
    }
    // Lines wait for the owner's flush, which puts them in whole.
    EXPECT_EQ(test::ReadBytes(path), OutputHeaderBytes());
    ASSERT_TRUE(output.Flush());
    const std::size_t rowBytes = FormatOutputLine(row).size();
    // After Flush the file holds the header plus exactly rows copies of one formatted line, and
    // WrittenBytes counts the header as well.
    EXPECT_EQ(test::ReadBytes(path).size(), OutputHeaderBytes().size() + rows * rowBytes);
    EXPECT_EQ(output.WrittenBytes(), OutputHeaderBytes().size() + rows * rowBytes);
    EXPECT_FALSE(output.NeedsFlush());
    EXPECT_TRUE(output.Close());
}

TEST(OutputList, LinesGivenUpLeaveTheFileAtTheKeptPoint) {
    TempDir dir;
    const auto path = dir / "out.csv";
    OutputList output;
    ASSERT_TRUE(output.Open(path));
    const RowRecord row{"1234567890123", Cp932Of("株式会社テスト"), "", ""};
    ASSERT_TRUE(output.Write(row));
    ASSERT_TRUE(output.Flush());
    const std::uintmax_t kept = output.WrittenBytes();
    ASSERT_TRUE(output.Write(row));
    ASSERT_TRUE(output.Flush());
    ASSERT_TRUE(output.Write(row));  // still waiting

    // kept covers the header and the first row. KeepOnly drops both the flushed second row and the
    // still buffered third, after which Write and Close report failure.
    output.KeepOnly(kept);
    EXPECT_FALSE(output.Write(row));
    EXPECT_FALSE(output.Close());
    EXPECT_EQ(test::ReadBytes(path), OutputHeaderBytes() + FormatOutputLine(row));
}

TEST(OutputList, Utf8OutputHasABomAndTheSameLines) {
    TempDir dir;
    const auto path = dir / "out.csv";
    OutputList output;
    ASSERT_TRUE(output.Open(path, OutputEncoding::Utf8));
    EXPECT_TRUE(output.Write({"1", Cp932Of("髙橋（株）"), "a\"b", ""}));
    EXPECT_TRUE(output.Write({"2", "", "", ""}));  // shorter: nothing of the line before
    EXPECT_TRUE(output.Close());
    EXPECT_EQ(test::ReadBytes(path),
              "\xEF\xBB\xBF\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n"
              "\"1\",\"髙橋（株）\",\"a\"\"b\",\"\"\r\n"
              "\"2\",\"\",\"\",\"\"\r\n");
}

TEST(OutputList, EncodingNames) {
    EXPECT_EQ(ParseOutputEncoding("cp932"), OutputEncoding::Cp932);
    EXPECT_EQ(ParseOutputEncoding("utf-8"), OutputEncoding::Utf8);
    EXPECT_EQ(ParseOutputEncoding("UTF8"), std::nullopt);
    EXPECT_EQ(ParseOutputEncoding(OutputEncodingName(OutputEncoding::Utf8)), OutputEncoding::Utf8);
}

TEST(OutputList, FullDiskIsAFailure) {
    TempDir dir;
    OutputList output;
    // /dev/full takes the open and refuses every write.
    EXPECT_FALSE(output.Open("/dev/full"));
    EXPECT_FALSE(output.Write({}));
}

}  // namespace
}  // namespace velmora
