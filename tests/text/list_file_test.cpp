/*
 * Tests how list files are split into fields and read line by line. SplitListLine turns one line
 * into comma-separated fields under the quote rules, and runs as a suite with one named test per
 * case. The reader tests write raw bytes into a TempDir and read them back through ReadAllLines.
 * CountListLines and ReadListHead must agree with what the reader produces for the same file.
 */
#include "text/list_file.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace velmora {
namespace {

using test::Sjis;
using test::TempDir;
using Fields = std::vector<std::string>;

// One split case. The name becomes the test's suffix, and expected is the exact field list: an
// empty line gives no fields at all, while a lone comma gives two empty ones.
struct SplitCase {
    const char* name;
    std::string line;
    Fields expected;
};

class SplitListLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitListLineTest, Splits) {
    EXPECT_EQ(SplitListLine(GetParam().line), GetParam().expected);
}

// A quote opens a quoted field only as the field's first byte. In "a, \"b,c\"" a space comes
// first, so the quote stays as text and the inner comma still splits. Text after a closing quote
// starts a new field, a doubled quote stands for one, and an unclosed quote takes the rest of the
// line. The Shift-JIS cases check that double-byte characters whose second byte falls in the ASCII
// range stay whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitListLineTest,
    ::testing::Values(
        SplitCase{"plain", "a,b,c", {"a", "b", "c"}}, SplitCase{"empty_line_has_no_fields", "", {}},
        SplitCase{"spaces_and_tabs_kept", " a ,\tb", {" a ", "\tb"}},
        SplitCase{"leading_comma", ",a", {"", "a"}},
        SplitCase{"two_commas", "a,,b", {"a", "", "b"}},
        SplitCase{"trailing_comma", "a,", {"a", ""}}, SplitCase{"lone_comma", ",", {"", ""}},
        SplitCase{"quoted_comma_doubled_quote_trailing_comma",
                  R"("x,y","say ""hi""",)",
                  {"x,y", "say \"hi\"", ""}},
        SplitCase{"text_after_closing_quote_is_own_field", R"("ab"cd,e)", {"ab", "cd", "e"}},
        SplitCase{"quote_after_space_is_not_a_quoted_field", R"(a, "b,c")", {"a", " \"b", "c\""}},
        SplitCase{"empty_quoted_field", R"("",x)", {"", "x"}},
        SplitCase{"quote_never_closed_runs_to_line_end", R"(a,"b,c""d)", {"a", "b,c\"d"}},
        SplitCase{"quoted_field_at_line_end", R"(a,"b")", {"a", "b"}},
        SplitCase{"japanese_fields",
                  Sjis("\"山田商事（株）\",東京都千代田区,1234"),
                  {Sjis("山田商事（株）"), Sjis("東京都千代田区"), "1234"}},
        SplitCase{
            "second_bytes_that_look_like_ascii", Sjis("ソ表,\"ア\""), {Sjis("ソ表"), Sjis("ア")}}),
    [](const auto& info) { return info.param.name; });

// The output overload empties the list it is handed first, so entries from a longer earlier split
// cannot remain.
TEST(SplitListLine, ReusesTheFieldListWithoutKeepingOldFields) {
    Fields fields{"old", "older"};
    SplitListLine("new", fields);
    EXPECT_EQ(fields, Fields{"new"});
}

// The EXPECTs record failures without stopping, so a file that cannot be opened yields an empty
// list, and the caller's comparison fails as well.
std::vector<std::string> ReadAllLines(const std::filesystem::path& path) {
    ListLineReader reader;
    EXPECT_TRUE(reader.Open(path));
    std::vector<std::string> lines;
    std::string line;
    while (reader.Next(line)) lines.push_back(line);
    EXPECT_FALSE(reader.Failed());
    return lines;
}

// CR, LF and CR LF each end a line, but LF then CR counts as two breaks. A final break adds no
// line, yet a file holding only a break gives one empty line. A NUL byte ends the text as if the
// file stopped there.
TEST(ListLineReader, SplitsAtEveryKindOfLineBreak) {
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> expected;
    } cases[] = {
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"lone_cr_and_lf", "a\rb\nc", {"a", "b", "c"}},
        {"lf_cr_is_two_breaks", "a\n\rb", {"a", "", "b"}},
        {"empty_lines_inside_count", "a\r\n\r\n\r\nb", {"a", "", "", "b"}},
        {"final_break_adds_no_line", "a\n", {"a"}},
        {"only_a_break", "\r\n", {""}},
        {"empty_file", "", {}},
        {"nul_ends_text", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
        {"nul_at_start", std::string("\0a", 2), {}},
        {"shift_jis_bytes_unchanged", Sjis("表示,ソース\r\n"), {Sjis("表示,ソース")}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir / c.name;
        test::WriteBytes(path, c.bytes);
        EXPECT_EQ(ReadAllLines(path), c.expected) << c.name;
        EXPECT_EQ(CountListLines(path), c.expected.size()) << c.name;
    }
}

// Getting three lines proves the split CR LF was taken as one break. The trailing "z" has no break
// and still counts as a line.
TEST(ListLineReader, ReadsLinesLongerThanItsBufferAndBreaksAcrossBlocks) {
    TempDir dir;
    // The CR LF straddles the first 64 KiB block; the second line is 10 MB long.
    const std::string first(65535, 'x');
    const std::string second(10 * 1024 * 1024, 'y');
    test::WriteBytes(dir / "long.csv", first + "\r\n" + second + "\r\nz");
    const auto lines = ReadAllLines(dir / "long.csv");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], first);
    EXPECT_EQ(lines[1].size(), second.size());
    EXPECT_EQ(lines[2], "z");
}

// Both a missing file and a folder are reported as nullopt, so they stay distinct from an empty
// file, which counts as zero lines.
TEST(ListLineReader, RefusesWhatCannotBeRead) {
    TempDir dir;
    ListLineReader missing;
    EXPECT_FALSE(missing.Open(dir / "missing.csv"));
    ListLineReader folder;
    EXPECT_FALSE(folder.Open(dir.Path()));
    EXPECT_EQ(CountListLines(dir / "missing.csv"), std::nullopt);
    EXPECT_EQ(ReadListHead(dir.Path(), 10), std::nullopt);
}

TEST(ReadListHead, StopsAfterTheAskedLines) {
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 20; ++i) bytes += std::to_string(i) + "\r\n";
    test::WriteBytes(dir / "list.csv", bytes);
    const auto head = ReadListHead(dir / "list.csv", 10);
    ASSERT_TRUE(head.has_value());
    ASSERT_EQ(head->size(), 10u);
    EXPECT_EQ(head->back(), "9");
}

}  // namespace
}  // namespace velmora
