/*
 * Tests the list-file reader: splitting a code page 932 line into CSV fields, and cutting a file
 * into records at line breaks outside quotes. The reader detects or is told the encoding and
 * converts every encoding to code page 932. Most cases check ListLineReader, CountListLines and
 * ReadListPreview against the same expected records, so the three must agree on record boundaries,
 * encoding and errors. Error cases check the ListReadError kind and record number, and that
 * reading stays stopped afterwards. The last tests cover encoding option names and how read errors
 * map to failures.
 */
#include "list/list_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "list/row_cleaning.h"
#include "support/test_files.h"

namespace velmora {
namespace {

using test::Sjis;
using test::TempDir;
using Fields = std::vector<std::string>;
using Lines = std::vector<std::string>;
using Kind = ListReadError::Kind;
using namespace std::string_literals;

// Cases built from kBlock - 2 or kBlock - 4 put a quote, a break or a character on the last byte
// of a block. If this value no longer matched the reader's, those cases would stop crossing a
// boundary.
constexpr std::size_t kBlock = 1 << 16;  // the reader's read block

// The tests give lines and fields as the bytes a code page 932 file holds.
Fields BytesOf(const std::vector<Cp932String>& texts) {
    Fields bytes;
    // The qualified call names the single-text form, so the expectations can be written as plain
    // byte strings.
    for (const Cp932String& text : texts) bytes.emplace_back(velmora::BytesOf(text));
    return bytes;
}

struct SplitCase {
    const char* name;
    std::string line;
    Fields expected;
};

// Each SplitCase runs through both the returning and the view-filling forms of SplitListLine.
class SplitListLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitListLineTest, Splits) {
    EXPECT_EQ(BytesOf(SplitListLine(AsCp932(GetParam().line))), GetParam().expected);
}

TEST_P(SplitListLineTest, ViewsGiveTheSameFields) {
    // Views and buffer hold a longer line's fields first: nothing of it may remain.
    std::vector<Cp932View> views;
    Cp932String unquoted;
    // Six fields, two of them with doubled quotes, so the views and the unquoted buffer both hold
    // more than any case needs before the case's own line is split.
    SplitListLine(R"("a""b","c""d",e,f,g,h)", views, unquoted);
    SplitListLine(AsCp932(GetParam().line), views, unquoted);
    // Each view is copied into a Cp932String so the result compares like the other form's.
    EXPECT_EQ(BytesOf(std::vector<Cp932String>(views.begin(), views.end())), GetParam().expected);
}

// A quote opens a field only as its first byte. Text after a closing quote starts a new field, and
// an unclosed quote runs to the end of the line. Double-byte characters and lone lead bytes never
// swallow a following comma or quote. The last argument names each case by its name field.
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
            "second_bytes_that_look_like_ascii", Sjis("ソ表,\"ア\""), {Sjis("ソ表"), Sjis("ア")}},
        SplitCase{"line_breaks_inside_quotes_kept",
                  "\"ABC\r\nDEF\",\"G\rH\nI\"",
                  {"ABC\r\nDEF", "G\rH\nI"}},
        SplitCase{"invalid_lead_byte_before_comma", "\x82,b", {"\x82", "b"}},
        SplitCase{"invalid_lead_byte_before_closing_quote", "\"a\x82\",b", {"a\x82", "b"}},
        // Long enough that the unquoted fields outgrow a small buffer.
        SplitCase{"doubled_quotes_in_several_fields",
                  R"("a""bbbbbbbbbbbbbbbb",x,"""","c""""d""eeeeeeeeeeee",""")",
                  {"a\"bbbbbbbbbbbbbbbb", "x", "\"", "c\"\"d\"eeeeeeeeeeee", "\""}}),
    [](const auto& info) { return info.param.name; });

TEST(SplitListLine, ReusesTheFieldListWithoutKeepingOldFields) {
    std::vector<Cp932String> fields{"old", "older"};
    // The list is replaced, not appended to: two old entries become one new one.
    SplitListLine("new", fields);
    EXPECT_EQ(BytesOf(fields), Fields{"new"});
}

// Collects every record's bytes, then checks that the reader ended without an error, so a stopped
// read cannot pass as a short file.
Lines ReadAllLines(const std::filesystem::path& path, ListEncoding encoding = ListEncoding::Auto) {
    ListLineReader reader;
    EXPECT_TRUE(reader.Open(path, encoding));
    Lines lines;
    Cp932String line;
    while (reader.Next(line)) lines.emplace_back(velmora::BytesOf(line));
    // Next returning false means either end of text or failure; only Error tells them apart.
    EXPECT_EQ(reader.Error(), ListReadError{}) << path;
    return lines;
}

// Splits each UTF-16 unit into two bytes in the chosen order: u'a', 0x0061, becomes 61 00
// little-endian and 00 61 big-endian. A surrogate pair is already two units and passes through as
// four bytes.
std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// CR, LF and CR LF each end one record, while LF then CR is two breaks: "a\n\rb" gives "a", "" and
// "b". A final break adds no empty record, and NUL reads as a space. Inside an opened quote,
// breaks stay in the record.
TEST(ListLineReader, CutsRecordsAtLineBreaksOutsideQuotes) {
    const struct {
        const char* name;
        std::string bytes;
        Lines expected;
    } cases[] = {
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"lone_cr_and_lf", "a\rb\nc", {"a", "b", "c"}},
        {"lf_cr_is_two_breaks", "a\n\rb", {"a", "", "b"}},
        {"empty_lines_inside_count", "a\r\n\r\n\r\nb", {"a", "", "", "b"}},
        {"final_break_adds_no_line", "a\n", {"a"}},
        {"only_a_break", "\r\n", {""}},
        {"empty_file", "", {}},
        {"nul_is_a_space_and_text_goes_on", std::string("a\r\nb\0c\r\nd", 9), {"a", "b c", "d"}},
        {"nul_at_start", std::string("\0a", 2), {" a"}},
        {"nul_inside_quotes", std::string("\"a\0b\"\r\nc", 8), {"\"a b\"", "c"}},
        {"shift_jis_bytes_unchanged", Sjis("表示,ソース\r\n"), {Sjis("表示,ソース")}},
        {"quoted_crlf_stays_in_record",
         Sjis("\"ABC\r\nDEF\",東京都\r\nx"),
         {Sjis("\"ABC\r\nDEF\",東京都"), "x"}},
        {"quoted_lf_and_cr", "\"a\nb\",\"c\rd\"\ne", {"\"a\nb\",\"c\rd\"", "e"}},
        {"quoted_field_after_comma", "a,\"b\r\nc\"\r\nd", {"a,\"b\r\nc\"", "d"}},
        {"doubled_quote_keeps_field_open", "\"a\"\"\r\nb\",c\nd", {"\"a\"\"\r\nb\",c", "d"}},
        {"empty_quoted_field_then_break", "\"\"\nb", {"\"\"", "b"}},
        {"closing_quote_then_break", "\"a\"\r\nb", {"\"a\"", "b"}},
        {"quote_inside_a_field_opens_nothing", "a\"b\r\nc\"", {"a\"b", "c\""}},
        {"quote_after_closing_quote_opens_nothing", "\"a\"b\"\r\nc", {"\"a\"b\"", "c"}},
        {"quote_after_blank_opens_nothing", "a, \"b\nc", {"a, \"b", "c"}},
        {"closing_quote_is_last_byte", "a\n\"b\"", {"a", "\"b\""}},
        {"invalid_lead_byte_before_quote", "\"a\x82\"\r\nb", {"\"a\x82\"", "b"}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir / c.name;
        test::WriteBytes(path, c.bytes);
        EXPECT_EQ(ReadAllLines(path), c.expected) << c.name;
        // A default stop token never asks to stop, so the whole file is counted.
        const ListCount count = CountListLines(path, ListEncoding::Auto, {});
        EXPECT_EQ(count.lines, c.expected.size()) << c.name;
        EXPECT_EQ(count.error, ListReadError{}) << c.name;
    }
}

// The scan skips ahead to the next byte at or below the quote several bytes at a time: each such
// byte, and the bytes just above it, must be seen wherever they stand in a word.
TEST(ListLineReader, SeesEveryByteThatEndsOrQuotesWhereverItStands) {
    TempDir dir;
    // Offsets 0 to 17 move each special byte through every position of a word of up to 16 bytes
    // and across into the next.
    for (std::size_t offset = 0; offset <= 17; ++offset) {
        const std::string pad(offset, 'x');
        const struct {
            std::string bytes;
            Lines expected;
        } cases[] = {
            // A quote after a comma opens a field; its CR LF, NUL, "#" and A2 stay inside.
            {pad + ",\"q\r\n\0#\xA2\"\"\"#\xA2\r\nnext"s,
             {pad + ",\"q\r\n #\xA2\"\"\"#\xA2", "next"}},
            // A quote after any other byte opens nothing; at the record's start it does.
            {pad + "\x82\"q\rnext\n", {pad + "\x82\"q", "next"}},
            {pad + "\"q\nz\"\n", offset == 0 ? Lines{"\"q\nz\""} : Lines{pad + "\"q", "z\""}},
            {pad + "#\xA2\0\r\n"s, {pad + "#\xA2 "}},
        };
        for (const auto& c : cases) {
            test::WriteBytes(dir / "list.csv", c.bytes);
            EXPECT_EQ(ReadAllLines(dir / "list.csv"), c.expected) << offset << " " << c.bytes;
            EXPECT_EQ(CountListLines(dir / "list.csv", ListEncoding::Auto, {}).lines,
                      c.expected.size())
                << offset << " " << c.bytes;
        }
    }
}

// A break inside a quoted field survives reading and splitting; the cleaning functions then turn
// it into one space.
TEST(ListLineReader, AltEnterBreakBecomesASpaceInTheCleanedValue) {
    TempDir dir;
    test::WriteBytes(dir / "list.csv", Sjis("\"ABC\r\nDEF\",\"東京都\n千代田区\"\r\n"));
    const Lines lines = ReadAllLines(dir / "list.csv");
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<Cp932String> fields = SplitListLine(AsCp932(lines[0]));
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(CleanCompanyName(fields[0]), "ABC DEF");
    EXPECT_EQ(CleanAddress(fields[1]), test::Cp932Of("東京都 千代田区"));
}

// Marks pick UTF-8 or UTF-16 in either byte order, unless an encoding is forced. Characters with
// no code page 932 form are carried, while undecodable input becomes "?". In "a\xFF,b\xE6\xA0" the
// lone FF and the truncated sequence E6 A0 each give one "?". A file holding only a mark has no
// records. The preview reads each case too and must return the same records.
TEST(ListLineReader, ReadsEveryEncodingAsCp932) {
    const std::string utf8Mark = "\xEF\xBB\xBF";
    const std::string text = "株式会社テスト,\"東京都\r\n千代田区\",1\r\nＡ＆Ｂ,é\r\n";
    const Lines expected = {Sjis("株式会社テスト,\"東京都\r\n千代田区\",1"),
                            Sjis("Ａ＆Ｂ,") + test::CarriedBytes("é")};
    // 𠮷 (a surrogate pair) and the emoji have no code page 932 form: they are carried along.
    // U+0000 reads as a space.
    const std::u16string utf16 = u"𠮷野家,😀\r\n東\0京,x\r\n"s;
    const Lines expectedUtf16 = {test::CarriedBytes("𠮷") + Sjis("野家,") + test::CarriedBytes("😀"),
                                 Sjis("東 京,x")};
    const struct {
        const char* name;
        std::string bytes;
        ListEncoding encoding;
        Lines expected;
    } cases[] = {
        {"utf8_mark_auto", utf8Mark + text, ListEncoding::Auto, expected},
        {"utf8_mark_forced", utf8Mark + text, ListEncoding::Utf8, expected},
        {"utf8_forced_without_mark", text, ListEncoding::Utf8, expected},
        // Valid UTF-8 beyond ASCII needs no mark; one bad byte anywhere makes it Shift-JIS.
        {"utf8_without_mark_auto", text, ListEncoding::Auto, expected},
        {"utf16le_mark_auto", "\xFF\xFE" + Utf16(utf16, false), ListEncoding::Auto, expectedUtf16},
        {"utf16be_mark_auto", "\xFE\xFF" + Utf16(utf16, true), ListEncoding::Auto, expectedUtf16},
        // A code page 932 file has "?" where é was.
        {"cp932_without_mark_auto",
         Sjis(text),
         ListEncoding::Auto,
         {expected[0], Sjis("Ａ＆Ｂ,") + "?"}},
        {"cp932_forced_keeps_mark_bytes",
         utf8Mark + "a,b\r\n",
         ListEncoding::Cp932,
         {utf8Mark + "a,b"}},
        {"utf8_invalid_bytes", "a\xFF,b\xE6\xA0", ListEncoding::Utf8, {"a?,b?"}},
        {"utf16le_lone_surrogates",
         "\xFF\xFE" + Utf16(u"a", false) + "\x00\xD8"s + Utf16(u"b", false) + "\x00\xDC"s,
         ListEncoding::Auto,
         {"a?b?"}},
        {"utf16le_odd_last_byte",
         "\xFF\xFE" + Utf16(u"ab", false) + "c",
         ListEncoding::Auto,
         {"ab?"}},
        {"only_a_mark", utf8Mark, ListEncoding::Auto, {}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir / c.name;
        test::WriteBytes(path, c.bytes);
        EXPECT_EQ(ReadAllLines(path, c.encoding), c.expected) << c.name;
        EXPECT_EQ(CountListLines(path, c.encoding, {}).lines, c.expected.size()) << c.name;
        EXPECT_EQ(BytesOf(ReadListPreview(path, 10, c.encoding).lines), c.expected) << c.name;
    }
}

// Without a mark, the whole file decides: UTF-8 whose one bad byte lies blocks after its first
// characters is read as code page 932, as the preview and the count read it too.
TEST(ListLineReader, UnmarkedUtf8WithABadByteLaterIsReadAsCp932) {
    TempDir dir;
    std::string bytes = "株式会社,東京都\r\n";
    while (bytes.size() < 3 * kBlock) bytes += "abcdefghij,klmnopqrstu\r\n";
    bytes += "x\xFF,y\r\n";
    test::WriteBytes(dir / "list.csv", bytes);
    const Lines lines = ReadAllLines(dir / "list.csv");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "株式会社,東京都");  // the file's own bytes, not converted
    EXPECT_EQ(lines.back(), "x\xFF,y");
    EXPECT_EQ(CountListLines(dir / "list.csv", ListEncoding::Auto, {}).lines, lines.size());
    // Even a one-record preview must judge the whole file, or its first line would come back
    // converted.
    EXPECT_EQ(BytesOf(ReadListPreview(dir / "list.csv", 1, ListEncoding::Auto).lines),
              Lines{"株式会社,東京都"});
}

// With the pad, "\"" + pad fills kBlock - 1 bytes. The next byte, the last of the first block, is
// the first of the doubled quote, the closing quote or the CR. For UTF-8, the 3-byte mark and
// kBlock - 4 letters leave the kanji starting on that last byte. For UTF-16, the 2-byte mark and
// kBlock / 2 - 2 units fill kBlock - 2 bytes, so the high surrogate ends the block and the low one
// starts the next.
TEST(ListLineReader, CarriesQuotesAndCharactersAcrossReadBlocks) {
    const std::string pad(kBlock - 2, 'x');
    const struct {
        const char* name;
        std::string bytes;
        Lines expected;
    } cases[] = {
        // The quote at the last byte of a block is told by the first byte of the next one.
        {"doubled_quote_across_blocks",
         "\"" + pad + "\"\"\r\ny\"\r\nz",
         {"\"" + pad + "\"\"\r\ny\"", "z"}},
        {"closing_quote_at_block_end", "\"" + pad + "\"\r\nz", {"\"" + pad + "\"", "z"}},
        {"crlf_across_blocks", pad + "a\r\nz", {pad + "a", "z"}},
        {"utf8_character_across_blocks",
         "\xEF\xBB\xBF" + std::string(kBlock - 4, 'a') + "株,b",
         {std::string(kBlock - 4, 'a') + Sjis("株,b")}},
        // 𠮷 has no code page 932 form: the pair is carried as one character.
        {"utf16_surrogate_pair_across_blocks",
         "\xFF\xFE" + Utf16(std::u16string(kBlock / 2 - 2, u'a') + u"𠮷株", false),
         {std::string(kBlock / 2 - 2, 'a') + test::CarriedBytes("𠮷") + Sjis("株")}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir / c.name;
        test::WriteBytes(path, c.bytes);
        EXPECT_EQ(ReadAllLines(path), c.expected) << c.name;
    }
}

// A 10 MiB record must come back whole, and the record after it must still be read.
TEST(ListLineReader, ReadsLinesLongerThanItsBuffer) {
    TempDir dir;
    const std::string second(10 * 1024 * 1024, 'y');
    test::WriteBytes(dir / "long.csv", "a\r\n" + second + "\r\nz");
    const auto lines = ReadAllLines(dir / "long.csv");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].size(), second.size());
    EXPECT_EQ(lines[2], "z");
}

// The quoted break keeps "b\r\nc" in record 2, so the empty line is record 3 and "d" is record 4,
// although "d" is the fifth physical line. The number is 0 before the first Next.
TEST(ListLineReader, NumbersRecordsNotPhysicalLines) {
    TempDir dir;
    test::WriteBytes(dir / "list.csv", "a\r\n\"b\r\nc\"\r\n\r\nd");
    ListLineReader reader;
    ASSERT_TRUE(reader.Open(dir / "list.csv"));
    EXPECT_EQ(reader.LineNumber(), 0u);
    Cp932String line;
    for (const std::size_t number : {1u, 2u, 3u, 4u}) {
        ASSERT_TRUE(reader.Next(line));
        EXPECT_EQ(reader.LineNumber(), number);
    }
    EXPECT_EQ(line, "d");
    EXPECT_FALSE(reader.Next(line));
    EXPECT_FALSE(reader.Failed());
}

// The error names the record whose quote opened: in the first case that is record 3, after "a" and
// the quoted record 2 were returned. A doubled quote is a literal quote, so "\"a\"\"" never
// closes. Counting stops at the same place and reports the same error.
TEST(ListLineReader, QuoteOpenAtTheEndIsAnErrorOfThatRecord) {
    const struct {
        const char* name;
        std::string bytes;
        Lines before;
        std::size_t record;
    } cases[] = {
        {"rest_of_list_in_one_field",
         "a\r\n\"b\r\nc\"\r\n\"d,e\r\nf\r\ng\r\n",
         {"a", "\"b\r\nc\""},
         3},
        {"doubled_quote_closes_nothing", "\"a\"\"", {}, 1},
        {"open_at_last_byte", "a\n\"", {"a"}, 2},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir / c.name;
        test::WriteBytes(path, c.bytes);
        ListLineReader reader;
        ASSERT_TRUE(reader.Open(path));
        Lines lines;
        Cp932String line;
        while (reader.Next(line)) lines.emplace_back(velmora::BytesOf(line));
        EXPECT_EQ(lines, c.before) << c.name;
        EXPECT_EQ(reader.Error(), (ListReadError{Kind::UnclosedQuote, c.record})) << c.name;
        EXPECT_FALSE(reader.Next(line)) << c.name;  // it stays stopped

        const ListCount count = CountListLines(path, ListEncoding::Auto, {});
        EXPECT_EQ(count.lines, c.before.size()) << c.name;
        EXPECT_EQ(count.error, (ListReadError{Kind::UnclosedQuote, c.record})) << c.name;
    }
}

// A record of exactly kMaxListLineBytes is read, so that file counts 3 records. One byte more
// fails at record 2, which leaves the output line empty and ends the read. With quoted breaks,
// each physical line is only half the limit plus one byte.
TEST(ListLineReader, RefusesARecordOverTheLimit) {
    TempDir dir;
    test::WriteBytes(dir / "at_limit.csv",
                     "ok\r\n" + std::string(kMaxListLineBytes, 'x') + "\r\nz");
    EXPECT_EQ(CountListLines(dir / "at_limit.csv", ListEncoding::Auto, {}).lines, 3u);

    // Quoted breaks count: the record is one byte over although no physical line is.
    const std::string half(kMaxListLineBytes / 2, 'x');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"one_line", "ok\r\n" + std::string(kMaxListLineBytes + 1, 'x') + "\r\nz"},
        {"quoted_lines", "ok\r\n\"" + half + "\r\n" + half + "\"\r\nz"},
    };
    for (const auto& c : cases) {
        const auto path = dir / c.name;
        test::WriteBytes(path, c.bytes);
        ListLineReader reader;
        ASSERT_TRUE(reader.Open(path));
        Cp932String line;
        ASSERT_TRUE(reader.Next(line));
        EXPECT_FALSE(reader.Next(line)) << c.name;
        EXPECT_EQ(reader.Error(), (ListReadError{Kind::LineTooLong, 2})) << c.name;
        EXPECT_TRUE(line.empty());
        EXPECT_FALSE(reader.Next(line)) << c.name;  // "z" is never taken for the next record

        const ListCount count = CountListLines(path, ListEncoding::Auto, {});
        EXPECT_EQ(count.lines, 1u);
        EXPECT_EQ(count.error, (ListReadError{Kind::LineTooLong, 2})) << c.name;
    }
}

// Each failure happens at Open, so the record number is 0. A failed reader's Next clears the
// caller's line and returns false, and the count and the preview report the same kind.
TEST(ListLineReader, RefusesWhatCannotBeReadTwice) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.csv");
    const struct {
        std::filesystem::path path;
        Kind kind;
    } cases[] = {
        {dir / "missing.csv", Kind::Missing},
        {dir / "folder.csv", Kind::Unreadable},
        {dir / "pipe.csv", Kind::NotRegularFile},  // must not wait for a writer
        {"/dev/null", Kind::NotRegularFile},
    };
    for (const auto& c : cases) {
        ListLineReader reader;
        EXPECT_FALSE(reader.Open(c.path)) << c.path;
        EXPECT_EQ(reader.Error(), (ListReadError{c.kind, 0})) << c.path;
        Cp932String line = "old";
        EXPECT_FALSE(reader.Next(line));
        EXPECT_EQ(line, "");
        EXPECT_EQ(CountListLines(c.path, ListEncoding::Auto, {}).error.kind, c.kind) << c.path;
        const ListPreview preview = ReadListPreview(c.path, 10, ListEncoding::Auto);
        EXPECT_EQ(preview.error.kind, c.kind) << c.path;
        EXPECT_TRUE(preview.lines.empty());
    }
}

// Open succeeds on this regular file, but the first read fails, so the error is ReadFailed at
// record 1 rather than a clean end. Systems without the file skip the test.
TEST(ListLineReader, ReadErrorIsNoEndOfText) {
    // A regular file the kernel refuses to read from its start.
    const std::filesystem::path unreadable = "/proc/self/mem";
    if (!std::filesystem::is_regular_file(unreadable)) GTEST_SKIP() << "no " << unreadable;
    ListLineReader reader;
    ASSERT_TRUE(reader.Open(unreadable));
    Cp932String line;
    EXPECT_FALSE(reader.Next(line));
    EXPECT_EQ(reader.Error(), (ListReadError{Kind::ReadFailed, 1}));
    EXPECT_EQ(CountListLines(unreadable, ListEncoding::Auto, {}).error.kind, Kind::ReadFailed);
}

// Each row is 7 bytes, so the file length divided by 7 is the exact row count. A stop requested
// before the call yields Stopped with 0 lines, so the stop is checked before the first block too.
TEST(CountListLines, StopsBeforeItsNextBlock) {
    TempDir dir;
    std::string bytes;
    while (bytes.size() < 16 * kBlock) bytes += "row,1\r\n";
    const std::size_t rows = bytes.size() / 7;
    test::WriteBytes(dir / "list.csv", bytes);

    std::stop_source stop;
    const ListCount whole = CountListLines(dir / "list.csv", ListEncoding::Auto, stop.get_token());
    EXPECT_EQ(whole.error, ListReadError{});
    EXPECT_EQ(whole.lines, rows);

    stop.request_stop();
    const ListCount stopped =
        CountListLines(dir / "list.csv", ListEncoding::Auto, stop.get_token());
    EXPECT_EQ(stopped.error.kind, Kind::Stopped);
    EXPECT_EQ(stopped.lines, 0u);  // nothing read once asked to stop
}

// The sparse file is 64 MiB of NUL, which reads as one record of spaces. The preview keeps only
// kPreviewLineBytes of it and sets cut. The many-row file has 5-byte records, so about
// kPreviewByteBudget / 5 of them fit; the slack of one either way covers where the budget's edge
// falls. Asking for a million records changes nothing.
TEST(ReadListPreview, ReadsABoundedHeadOfAnyFile) {
    TempDir dir;
    // 64 MiB without a single byte written: all NULs, so one line of spaces.
    {
        const int fd = ::open((dir / "sparse.csv").c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 64 << 20), 0);
        ::close(fd);
    }
    const ListPreview sparse = ReadListPreview(dir / "sparse.csv", 10, ListEncoding::Auto);
    EXPECT_EQ(sparse.error, ListReadError{});
    EXPECT_EQ(BytesOf(sparse.lines), Lines{std::string(kPreviewLineBytes, ' ')});
    EXPECT_TRUE(sparse.cut);

    // Short records beyond the byte budget are not reached, however many are asked for.
    std::string many;
    while (many.size() < 2 * kPreviewByteBudget) many += "row\r\n";
    test::WriteBytes(dir / "many.csv", many);
    const ListPreview head = ReadListPreview(dir / "many.csv", 1000000, ListEncoding::Auto);
    EXPECT_TRUE(head.cut);
    EXPECT_LE(head.lines.size(), kPreviewByteBudget / 5 + 1);
    EXPECT_GE(head.lines.size(), kPreviewByteBudget / 5 - 1);
    EXPECT_EQ(head.lines.front(), "row");
}

TEST(ReadListPreview, CutsLongRecordsOnACharacterBoundary) {
    TempDir dir;
    std::string kanji;
    // Each kanji is 2 bytes, so the record is "a" plus 6000 bytes.
    for (int i = 0; i < 3000; ++i) kanji += Sjis("漢");
    test::WriteBytes(dir / "list.csv", "a" + kanji + "\r\nnext\r\n");
    const ListPreview preview = ReadListPreview(dir / "list.csv", 10, ListEncoding::Auto);
    ASSERT_EQ(preview.lines.size(), 2u);
    // 4096 bytes would split a kanji: one byte fewer.
    EXPECT_EQ(velmora::BytesOf(preview.lines[0]), "a" + kanji.substr(0, kPreviewLineBytes - 2));
    EXPECT_EQ(preview.lines[1], "next");
    EXPECT_TRUE(preview.cut);
}

TEST(ReadListPreview, ShowsQuotedRecordsWholeAndAnOpenQuoteAsRead) {
    TempDir dir;
    test::WriteBytes(dir / "list.csv", "\"a\r\nb\",c\r\n\"open\r\nrest");
    const ListPreview preview = ReadListPreview(dir / "list.csv", 10, ListEncoding::Auto);
    // The preview returns an unclosed quote's record as read, without an error, unlike the reader.
    // Nothing was shortened, so cut stays false.
    EXPECT_EQ(BytesOf(preview.lines), (Lines{"\"a\r\nb\",c", "\"open\r\nrest"}));
    EXPECT_EQ(preview.error, ListReadError{});
    EXPECT_FALSE(preview.cut);
}

TEST(ReadListPreview, StopsAfterTheAskedLines) {
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 20; ++i) bytes += std::to_string(i) + "\r\n";
    test::WriteBytes(dir / "list.csv", bytes);
    const ListPreview preview = ReadListPreview(dir / "list.csv", 10, ListEncoding::Auto);
    // Ten of twenty records are returned, ending at "9". Stopping at the asked count does not set
    // cut.
    ASSERT_EQ(preview.lines.size(), 10u);
    EXPECT_EQ(preview.lines.back(), "9");
    EXPECT_FALSE(preview.cut);
}

TEST(ListEncodingOption, ParsesAndNamesEachEncoding) {
    for (const ListEncoding encoding :
         {ListEncoding::Auto, ListEncoding::Cp932, ListEncoding::Utf8}) {
        // Every name round-trips to its encoding.
        EXPECT_EQ(ParseListEncoding(ListEncodingName(encoding)), encoding);
    }
    EXPECT_EQ(ListEncodingName(ListEncoding::Utf8), "utf-8");
    // Case does not matter: "UTF-8" and "CP932" parse.
    EXPECT_EQ(ParseListEncoding("UTF-8"), ListEncoding::Utf8);
    EXPECT_EQ(ParseListEncoding("CP932"), ListEncoding::Cp932);
    // Empty text, near-miss spellings, a trailing space and unsupported encodings all give
    // nullopt; nothing is trimmed.
    for (const char* text : {"", "utf8", "shift_jis", "auto ", "utf-16"}) {
        EXPECT_EQ(ParseListEncoding(text), std::nullopt) << text;
    }
}

// Each kind maps to its own failure code. Only record-level errors (LineTooLong, UnclosedQuote,
// ReadFailed) carry the record number. None maps to ListReadFailed with no number.
TEST(ListReadError, BecomesItsFailure) {
    const struct {
        ListReadError error;
        Failure failure;
    } cases[] = {
        {{Kind::Unreadable, 0}, {FailureCode::ListUnreadable, {}}},
        {{Kind::Missing, 0}, {FailureCode::ListMissing, {}}},
        {{Kind::Locked, 0}, {FailureCode::ListLocked, {}}},
        {{Kind::NotRegularFile, 0}, {FailureCode::ListNotRegularFile, {}}},
        {{Kind::LineTooLong, 4}, {FailureCode::ListLineTooLong, {}, 4}},
        {{Kind::UnclosedQuote, 2}, {FailureCode::ListUnclosedQuote, {}, 2}},
        {{Kind::ReadFailed, 9}, {FailureCode::ListReadFailed, {}, 9}},
        {{Kind::None, 0}, {FailureCode::ListReadFailed, {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.ToFailure(), c.failure);
}

}  // namespace
}  // namespace velmora
