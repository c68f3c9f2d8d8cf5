/*
 * Tests DownloadReader, which opens a corporate-number download, either a plain CSV or a zip
 * holding one CSV. Each Next call yields a record as Record or BadNumber until the reader reaches
 * End or Failed. ReadAll drives a reader to its end and collects its steps, records, failure,
 * encoding, kind and byte counts, while checking that End and Failed stay put. RecordOf gives the
 * record expected for a written row and the line it starts on. The tests cover each encoding,
 * quoting style and line end, read-block edges, every Shift-JIS code, and refusals of malformed
 * files and zips.
 */
#include "register/download_file.h"

#include <gtest/gtest.h>

#include <tuple>

#include "matching/corporate_number.h"
#include "support/download_data.h"
#include "support/test_files.h"

namespace velmora {

// Failures show as text when a check fails.
void PrintTo(const Failure& failure, std::ostream* out) {
    *out << "{code " << static_cast<int>(failure.code) << ", \"" << failure.detail << "\", line "
         << failure.line << "}";
}

namespace reg {
namespace {

using test::DownloadFileOptions;
using test::DownloadRow;
using test::Quoting;
using test::Sjis;
using test::TempDir;
using FileEncoding = DownloadFileOptions::Encoding;
using Rows = std::vector<DownloadRow>;
using Records = std::vector<DownloadRecord>;

// Copies only the columns that DownloadRecord has, so columns such as enName and
// addressOutsideImageId are dropped, and only a hihyoji of exactly "1" sets hidden.
DownloadRecord RecordOf(const DownloadRow& row, std::size_t line) {
    DownloadRecord record;
    record.corporateNumber = row.corporateNumber;
    record.process = row.process;
    record.updateDate = row.updateDate;
    record.changeDate = row.changeDate;
    record.name = row.name;
    record.kind = row.kind;
    record.prefectureName = row.prefectureName;
    record.cityName = row.cityName;
    record.streetNumber = row.streetNumber;
    record.prefectureCode = row.prefectureCode;
    record.cityCode = row.cityCode;
    record.postCode = row.postCode;
    record.addressOutside = row.addressOutside;
    record.closeDate = row.closeDate;
    record.closeCause = row.closeCause;
    record.successorCorporateNumber = row.successorCorporateNumber;
    record.latest = row.latest;
    record.furigana = row.furigana;
    record.hidden = row.hihyoji == "1";
    record.line = line;
    return record;
}

// Each row on a line of its own: the lines the reader must report.
Records RecordsOf(const Rows& rows) {
    Records records;
    for (std::size_t i = 0; i < rows.size(); ++i) records.push_back(RecordOf(rows[i], i + 1));
    return records;
}

DownloadRow Row(std::uint64_t serial, std::string name) {
    DownloadRow row;
    row.sequenceNumber = std::to_string(serial);
    row.corporateNumber = test::CorporateNumberFrom(1000000 + serial);
    row.name = std::move(name);
    return row;
}

// Rows that every quoting style writes alike: no comma, quote or line break in a value.
Rows PlainRows() {
    Rows rows{Row(1, "株式会社ベルモラ商事"), Row(2, "ｶﾌﾞｼｷｶﾞｲｼｬ　半角カナ"),
              Row(3, "Velmora Holdings Inc.")};
    // The second row fills every kept column and is closed with a successor and hidden, so the
    // round trip covers all of these columns.
    rows[1].process = "71";
    rows[1].kind = "101";
    rows[1].prefectureName = "大阪府";
    rows[1].cityName = "大阪市北区";
    rows[1].streetNumber = "梅田３丁目１番３号";
    rows[1].prefectureCode = "27";
    rows[1].cityCode = "127";
    rows[1].postCode = "5300001";
    rows[1].closeDate = "2026-11-30";
    rows[1].closeCause = "11";
    rows[1].successorCorporateNumber = "9120001135502";
    rows[1].latest = "0";
    rows[1].furigana = "";
    rows[1].hihyoji = "1";
    rows[2].prefectureName = "";
    rows[2].cityName = "";
    rows[2].streetNumber = "";
    rows[2].addressOutside = "New York USA";
    rows[2].addressOutsideImageId = "12";  // a column the register does not keep
    rows[2].enName = "Velmora Holdings Inc.";
    return rows;
}

struct ReadOutcome {
    Records records;  // records and bad numbers, in file order
    // Every step Next returned, the last being End or Failed.
    std::vector<ReadStep> steps;
    // Stays Failure{} unless Open or Next fails.
    Failure failure{};
    DownloadEncoding encoding = DownloadEncoding::Undecided;
    DownloadKind kind = DownloadKind::Unknown;
    std::uint64_t bytesRead = 0;
    std::uint64_t totalBytes = 0;
};

// Reads to End or Failed; a failure at Open is the outcome's failure with no steps.
ReadOutcome ReadAll(const std::filesystem::path& path) {
    ReadOutcome outcome;
    auto opened = DownloadReader::Open(path);
    // Keeps the failure that Open gave and returns with no steps, so callers can tell a failure at
    // Open by the empty step list.
    if (auto* failure = (opened ? nullptr : &opened.error())) {
        outcome.failure = *failure;
        return outcome;
    }
    auto& reader = *opened;
    DownloadRecord record;
    for (;;) {
        const ReadStep step = reader.Next(record);
        outcome.steps.push_back(step);
        // Progress is compared only when a total is known; an empty file reports 0.
        if (reader.TotalBytes() > 0) {
            EXPECT_LE(reader.BytesRead(), reader.TotalBytes()) << "progress never passes the whole";
        }
        if (step == ReadStep::End || step == ReadStep::Failed) break;
        // BadNumber steps also push their record, so records keep file order with the bad ones
        // among them.
        outcome.records.push_back(record);
    }
    if (outcome.steps.back() == ReadStep::Failed) {
        outcome.failure = reader.Failure();
        // A further Next after a failure must fail again, with the same Failure.
        EXPECT_EQ(reader.Next(record), ReadStep::Failed) << "a failure stays";
        EXPECT_EQ(reader.Failure(), outcome.failure);
    } else {
        EXPECT_EQ(reader.Next(record), ReadStep::End) << "the end stays";
    }
    outcome.encoding = reader.Encoding();
    outcome.kind = reader.Kind();
    outcome.bytesRead = reader.BytesRead();
    outcome.totalBytes = reader.TotalBytes();
    return outcome;
}

// For example, RecordSteps(2) is {Record, Record, End}.
std::vector<ReadStep> RecordSteps(std::size_t count) {
    std::vector<ReadStep> steps(count, ReadStep::Record);
    steps.push_back(ReadStep::End);
    return steps;
}

enum class Edition { Utf8, Utf8WithMark, Cp932 };

DownloadFileOptions OptionsFor(Edition edition) {
    DownloadFileOptions options;
    // A byte order mark is written only in the marked UTF-8 edition; Cp932 never gets one.
    options.encoding = edition == Edition::Cp932 ? FileEncoding::Cp932 : FileEncoding::Utf8;
    options.byteOrderMark = edition == Edition::Utf8WithMark;
    return options;
}

DownloadEncoding EncodingOf(Edition edition) {
    return edition == Edition::Cp932 ? DownloadEncoding::Cp932 : DownloadEncoding::Utf8;
}

const char* EditionName(Edition edition) {
    switch (edition) {
        case Edition::Utf8:
            return "utf8";
        case Edition::Utf8WithMark:
            return "utf8bom";
        case Edition::Cp932:
            // Cp932 leaves the switch, so every path reaches a return.
            break;
    }
    return "cp932";
}

const char* QuotingName(Quoting quoting) {
    switch (quoting) {
        case Quoting::All:
            return "all";
        case Quoting::None:
            return "none";
        case Quoting::AsNeeded:
            break;
    }
    return "asneeded";
}

// Writes `rows` as "13_tokyo_all_20261130.csv", plain or zipped under that name, and tells the
// size of the CSV itself.
std::filesystem::path WriteTokyoFile(const TempDir& dir, const Rows& rows,
                                     DownloadFileOptions options, bool zipped,
                                     std::uint64_t& csvSize) {
    const std::string csvName = "13_tokyo_all_20261130.csv";
    const auto csvPath = dir / csvName;
    test::WriteDownloadFile(csvPath, rows, options);
    // The size is taken from the plain CSV before any zip is written, because the reader's totals
    // count CSV bytes even when it reads through a zip.
    csvSize = std::filesystem::file_size(csvPath);
    if (!zipped) return csvPath;
    const auto zipPath = dir / "13_tokyo_all_20261130.zip";
    // The options are a copy, so setting zipEntry here does not reach the caller.
    options.zipEntry = csvName;
    test::WriteDownloadFile(zipPath, rows, options);
    return zipPath;
}

using RoundTripParam = std::tuple<Edition, bool, Quoting, std::string_view, bool>;

std::string RoundTripName(const ::testing::TestParamInfo<RoundTripParam>& info) {
    const auto& [edition, zipped, quoting, lineEnd, lastLineEnd] = info.param;
    // For example: "cp932_zip_quote_none_lf_no_last_line_end".
    return std::string(EditionName(edition)) + (zipped ? "_zip" : "_csv") + "_quote_" +
           QuotingName(quoting) + (lineEnd == "\n" ? "_lf" : "_crlf") +
           (lastLineEnd ? "" : "_no_last_line_end");
}

class DownloadRoundTrip : public ::testing::TestWithParam<RoundTripParam> {};

TEST_P(DownloadRoundTrip, ReadsTheRecordsWritten) {
    const auto [edition, zipped, quoting, lineEnd, lastLineEnd] = GetParam();
    DownloadFileOptions options = OptionsFor(edition);
    options.quoting = quoting;
    options.lineEnd = lineEnd;
    options.lastLineEnd = lastLineEnd;
    TempDir dir;
    const Rows rows = PlainRows();
    std::uint64_t csvSize = 0;
    const auto path = WriteTokyoFile(dir, rows, options, zipped, csvSize);

    const ReadOutcome outcome = ReadAll(path);
    EXPECT_EQ(outcome.failure, Failure{});
    // Each of the three rows must come back as Record, none as BadNumber, followed by End.
    EXPECT_EQ(outcome.steps, RecordSteps(rows.size()));
    EXPECT_EQ(outcome.records, RecordsOf(rows));
    EXPECT_EQ(outcome.encoding, EncodingOf(edition));
    EXPECT_EQ(outcome.kind, DownloadKind::Full);
    // Even for a zip, the total is the size of the CSV inside it.
    EXPECT_EQ(outcome.totalBytes, csvSize);
    EXPECT_EQ(outcome.bytesRead, outcome.totalBytes);
}

// Three editions, plain or zipped, three quoting styles, two line ends, and with or without a
// final line end: 72 runs.
INSTANTIATE_TEST_SUITE_P(
    Editions, DownloadRoundTrip,
    ::testing::Combine(::testing::Values(Edition::Utf8, Edition::Utf8WithMark, Edition::Cp932),
                       ::testing::Bool(),
                       ::testing::Values(Quoting::All, Quoting::None, Quoting::AsNeeded),
                       ::testing::Values(std::string_view("\r\n"), std::string_view("\n")),
                       ::testing::Bool()),
    RoundTripName);

using SpecialParam = std::tuple<Edition, Quoting, std::string_view>;

std::string SpecialName(const ::testing::TestParamInfo<SpecialParam>& info) {
    const auto& [edition, quoting, lineEnd] = info.param;
    return std::string(EditionName(edition)) + "_quote_" + QuotingName(quoting) +
           (lineEnd == "\n" ? "_lf" : "_crlf");
}

class DownloadSpecialValues : public ::testing::TestWithParam<SpecialParam> {};

// Commas, quotes and line breaks inside values; line breaks push later records' lines down.
TEST_P(DownloadSpecialValues, ComeBackAsWritten) {
    const auto [edition, quoting, lineEnd] = GetParam();
    // The first row has quotes and a comma in its name, the second a CRLF and an LF, the third two
    // quotes alone, and the fourth a lone comma.
    Rows rows{Row(1, "株式会社\"ベルモラ\",本店"), Row(2, "ベルモラ\r\n第二行\n第三行"),
              Row(3, "\"\""), Row(4, ",")};
    rows[1].streetNumber = "丸の内\n１丁目";
    rows[3].furigana = "";
    DownloadFileOptions options = OptionsFor(edition);
    options.quoting = quoting;
    options.lineEnd = lineEnd;
    TempDir dir;
    std::uint64_t csvSize = 0;
    const auto path = WriteTokyoFile(dir, rows, options, false, csvSize);

    const ReadOutcome outcome = ReadAll(path);
    EXPECT_EQ(outcome.failure, Failure{});
    EXPECT_EQ(outcome.steps, RecordSteps(rows.size()));
    Records expected = RecordsOf(rows);
    expected[2].line = 6;  // row 2 spans four lines: two breaks in its name, one in its street
    // Row 4 follows row 3's single line.
    expected[3].line = 7;
    EXPECT_EQ(outcome.records, expected);
}

// Quoting::None and the marked UTF-8 edition are not used here: PlainRows holds the values every
// quoting style writes alike, and these values hold commas, quotes and breaks.
INSTANTIATE_TEST_SUITE_P(Editions, DownloadSpecialValues,
                         ::testing::Combine(::testing::Values(Edition::Utf8, Edition::Cp932),
                                            ::testing::Values(Quoting::All, Quoting::AsNeeded),
                                            ::testing::Values(std::string_view("\r\n"),
                                                              std::string_view("\n"))),
                         SpecialName);

// A read block can end anywhere; these put its end inside what must be read as one piece.
TEST(DownloadReader, ReadsAcrossTheEndOfAReadBlock) {
    const struct {
        const char* name;
        Edition edition;
        std::string piece;  // in the file's encoding
        // How many bytes of the piece fall inside the first read block.
        std::size_t blockEndsAfter;
    } cases[] = {
        {"doubled_quote", Edition::Utf8, "\"\"", 1},
        {"closing_quote_and_comma", Edition::Utf8, "\",", 1},
        {"cr_and_lf", Edition::Utf8, "\r\n", 1},
        {"utf8_character_first_byte", Edition::Utf8, "ベ", 1},
        {"utf8_character_second_byte", Edition::Utf8, "ベ", 2},
        {"cp932_character", Edition::Cp932, Sjis("ベ"), 1},
        {"cp932_cr_and_lf", Edition::Cp932, "\r\n", 1},
    };
    Rows rows;
    // The rows give a file long enough that each piece is found after `from`, which the ASSERT
    // below checks.
    for (std::uint64_t i = 1; i <= 8000; ++i) {
        rows.push_back(Row(i, "株式会社\"ベルモラ\"商事,第" + std::to_string(i) + "営業所"));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "diff_20261201.csv";
        // Each case reuses the rows, so the previous case's padding is cleared before the file is
        // measured.
        rows[0].enName.clear();
        test::WriteDownloadFile(path, rows, OptionsFor(c.edition));
        // Padding the first row moves every later byte by its length.
        const std::size_t from = kDownloadReadBlock - 4000;
        const std::size_t at = test::ReadBytes(path).find(c.piece, from);
        ASSERT_NE(at, std::string::npos);
        // Padding is one byte per 'A' in both encodings. If the piece is found 300 bytes before
        // the block end and blockEndsAfter is 1, then 299 'A's move it to one byte before the end:
        // the block holds its first byte and the next block the rest.
        rows[0].enName.assign(kDownloadReadBlock - c.blockEndsAfter - at, 'A');
        test::WriteDownloadFile(path, rows, OptionsFor(c.edition));
        ASSERT_EQ(
            test::ReadBytes(path).substr(kDownloadReadBlock - c.blockEndsAfter, c.piece.size()),
            c.piece);

        auto opened = DownloadReader::Open(path);
        ASSERT_TRUE(opened.has_value());
        auto& reader = *opened;
        DownloadRecord record;
        ASSERT_EQ(reader.Next(record), ReadStep::Record);
        // The first Next has read exactly one block, so the piece split at its end must be joined
        // up on later reads.
        EXPECT_EQ(reader.BytesRead(), kDownloadReadBlock) << "reads a block, not the file";
        Records records{record};
        ReadStep step;
        while ((step = reader.Next(record)) == ReadStep::Record) records.push_back(record);
        EXPECT_EQ(step, ReadStep::End) << reader.Failure().detail;
        EXPECT_EQ(records, RecordsOf(rows));
        EXPECT_EQ(reader.BytesRead(), reader.TotalBytes());
        // The file name "diff_20261201.csv" makes every case a Diff.
        EXPECT_EQ(reader.Kind(), DownloadKind::Diff);
    }
}

// Every two-byte code and every high single byte that is a character, each in a name of its own,
// twice (the second time the reader knows the characters): the text is what the system's
// conversion makes of it, and the rest of the row reads on. Bytes of no character are refused.
TEST(DownloadReader, Cp932TextComesOutAsTheSystemConvertsIt) {
    std::vector<std::string> pieces;
    // Every byte pairing the loops give becomes a candidate; whether it is a character is left to
    // Cp932ToUtf8 below.
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail != 0x7F)
                pieces.push_back({static_cast<char>(lead), static_cast<char>(trail)});
        }
    }
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        pieces.push_back(std::string(1, static_cast<char>(byte)));
    // Drops every piece that the conversion turns into U+FFFD (EF BF BD in UTF-8), leaving only
    // pieces the reader must accept.
    std::erase_if(pieces, [](const std::string& piece) {
        return Cp932ToUtf8(piece).find("\xEF\xBF\xBD") != std::string::npos;
    });

    DownloadRow row = Row(1, "NAME");
    const std::string line = Sjis(test::DownloadLine(row));
    // The placeholder "NAME" marks the name column; its four bytes are cut out and replaced, so
    // the rest of the line stays as written.
    const std::size_t at = line.find("NAME");
    std::string bytes;
    Records expected;
    for (int round = 0; round < 2; ++round) {
        for (const std::string& piece : pieces) {
            // Framing each piece between two kanji shows that the bytes around it convert intact
            // and that a lone byte does not merge with a neighbour.
            const std::string name = Sjis("前") + piece + Sjis("後");
            bytes += line.substr(0, at) + name + line.substr(at + 4) + "\r\n";
            DownloadRow written = row;
            written.name = Cp932ToUtf8(name);
            // Each row is one CRLF-terminated line, so its line number is its 1-based position
            // across both rounds.
            expected.push_back(RecordOf(written, expected.size() + 1));
        }
    }
    TempDir dir;
    const auto path = dir / "diff_20261201.csv";
    test::WriteBytes(path, bytes);

    const ReadOutcome outcome = ReadAll(path);
    EXPECT_EQ(outcome.encoding, DownloadEncoding::Cp932);
    ASSERT_EQ(outcome.records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // i % pieces.size() names the same piece in either round.
        ASSERT_EQ(outcome.records[i], expected[i]) << "piece " << i % pieces.size();
    }
}

// Shift-JIS that holds a byte of no character is refused at that line and byte, wherever it is,
// rather than stored as U+FFFD.
TEST(DownloadReader, RefusesBytesOfNoShiftJisCharacter) {
    const std::string good = Sjis(test::DownloadLine(Row(1, "株式会社一"))) + "\r\n";
    DownloadRow row = Row(2, "NAME");
    const std::string line = Sjis(test::DownloadLine(row));
    const std::size_t at = line.find("NAME");
    const char* const pieces[] = {"\x81!", "\x85\x40\x81\x40", "\xEB\x40", "\xA0", "\xFD", "\xFF",
                                  "\x80"};
    TempDir dir;
    for (const char* piece : pieces) {
        const std::string name = Sjis("前") + piece + Sjis("後");
        const std::string bytes = good + line.substr(0, at) + name + line.substr(at + 4) + "\r\n";
        const auto path = dir / "diff_20261201.csv";
        test::WriteBytes(path, bytes);
        const ReadOutcome outcome = ReadAll(path);
        // Only the good first line is read before the failure.
        EXPECT_EQ(outcome.records.size(), 1u) << testing::PrintToString(piece);
        // "前" takes two bytes in Shift-JIS, so the first bad byte lies at offset good.size() + at
        // + 2; the extra 1 makes the count 1-based.
        const std::size_t byte = good.size() + at + 2 + 1;
        EXPECT_EQ(outcome.failure, (Failure{FailureCode::DownloadFileBadShiftJis,
                                            std::to_string(byte) + "\n" + path.string(), 2}))
            << testing::PrintToString(piece);
    }
}

TEST(DownloadReader, BadCheckDigitsAreCountedAndReadingGoesOn) {
    Rows rows{Row(1, "一"), Row(2, "二"), Row(3, "三"), Row(4, "四"), Row(5, "五")};
    // Changing one digit of a 13-digit number breaks its check digit but keeps its length.
    rows[0].corporateNumber[0] = rows[0].corporateNumber[0] == '1' ? '2' : '1';  // the first row
    rows[2].corporateNumber[5] = rows[2].corporateNumber[5] == '1' ? '2' : '1';
    rows[3].corporateNumber = "401000108746";  // 12 digits after a first good row
    TempDir dir;
    const auto path = dir / "diff_20261201.csv";
    test::WriteDownloadFile(path, rows);

    const ReadOutcome outcome = ReadAll(path);
    EXPECT_EQ(outcome.steps,
              (std::vector{ReadStep::BadNumber, ReadStep::Record, ReadStep::BadNumber,
                           ReadStep::BadNumber, ReadStep::Record, ReadStep::End}));
    EXPECT_EQ(outcome.records, RecordsOf(rows)) << "a bad number's row is read all the same";
}

TEST(DownloadReader, BlankLinesAndAnEmptyFileHoldNoRecords) {
    TempDir dir;
    const auto empty = dir / "diff_20261201.csv";
    test::WriteBytes(empty, "");
    ReadOutcome outcome = ReadAll(empty);
    EXPECT_EQ(outcome.steps, RecordSteps(0));
    // An empty file ends at once, with no records and a total of 0 bytes.
    EXPECT_EQ(outcome.totalBytes, 0u);

    const Rows rows{Row(1, "一"), Row(2, "二")};
    const auto blanks = dir / "blanks.csv";
    test::WriteBytes(blanks, "\r\n" + test::DownloadLine(rows[0]) + "\r\n\n\r\n" +
                                 test::DownloadLine(rows[1]) + "\n\n");
    outcome = ReadAll(blanks);
    EXPECT_EQ(outcome.steps, RecordSteps(2));
    EXPECT_EQ(outcome.records, (Records{RecordOf(rows[0], 2), RecordOf(rows[1], 5)}));
    // "blanks.csv" matches neither name pattern, so the kind stays Unknown.
    EXPECT_EQ(outcome.kind, DownloadKind::Unknown);
}

TEST(DownloadReader, EncodingIsToldByTheBytes) {
    DownloadRow ascii = Row(1, "ASCII Inc.");
    ascii.prefectureName = ascii.cityName = ascii.streetNumber = ascii.furigana = "";
    TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        DownloadEncoding encoding;
    } cases[] = {
        {"ascii_only_is_undecided", test::DownloadLine(ascii), DownloadEncoding::Undecided},
        {"utf8_named_like_anything", test::DownloadLine(Row(1, "ベルモラ")),
         DownloadEncoding::Utf8},
        {"cp932", Sjis(test::DownloadLine(Row(1, "ベルモラ"))), DownloadEncoding::Cp932},
        {"mark_then_ascii", "\xEF\xBB\xBF" + test::DownloadLine(ascii), DownloadEncoding::Utf8},
    };
    for (const auto& c : cases) {
        const auto path = dir / (std::string(c.name) + ".csv");
        test::WriteBytes(path, c.bytes);
        const ReadOutcome outcome = ReadAll(path);
        EXPECT_EQ(outcome.steps, RecordSteps(1)) << c.name;
        EXPECT_EQ(outcome.encoding, c.encoding) << c.name;
    }
}

TEST(DownloadReader, KindComesFromTheName) {
    const struct {
        const char* name;
        DownloadKind kind;
    } cases[] = {
        {"00_zenkoku_all_20261130.zip", DownloadKind::Full},
        {"13_tokyo_all_20261130.csv", DownloadKind::Full},
        {"diff_20261201.zip", DownloadKind::Diff},
        {"diff_20261201.csv", DownloadKind::Diff},
        {"my_diff_20261201.csv", DownloadKind::Unknown},
        {"list.csv", DownloadKind::Unknown},
        {"", DownloadKind::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(DownloadKindOfName(c.name), c.kind) << c.name;

    // A renamed zip still tells its kind by the CSV inside.
    TempDir dir;
    DownloadFileOptions options;
    options.zipEntry = "diff_20261201.csv";
    // The zip's own name fits no pattern, so Diff can only come from the name of its entry.
    test::WriteDownloadFile(dir / "download.zip", {Row(1, "一")}, options);
    EXPECT_EQ(ReadAll(dir / "download.zip").kind, DownloadKind::Diff);
}

// Everything the reader refuses, at Open or while reading, with the line it names.
TEST(DownloadReader, RefusesWhatIsNotDownloadData) {
    TempDir dir;
    const std::string good1 = test::DownloadLine(Row(1, "一"));
    const std::string good2 = test::DownloadLine(Row(2, "二"));
    // Row 3's street opens a quote on line 4, behind a line break in its name, and never closes.
    DownloadRow unclosed = Row(3, "改行\nあり");
    unclosed.streetNumber = "STREET";
    std::string unclosedLine = test::DownloadLine(unclosed);
    // Cuts the line at the street and puts an opening quote there, followed by text with no
    // closing quote and no line end.
    unclosedLine = unclosedLine.substr(0, unclosedLine.find("STREET")) + "\"閉じない";

    std::string columnNames = "sequenceNumber";
    for (int i = 1; i < 30; ++i) columnNames += ",column" + std::to_string(i);

    // A UTF-8 file must stay UTF-8 after its first block.
    std::string utf8ThenCp932;
    std::size_t cp932Line = 0;
    // UTF-8 rows fill at least two read blocks, so the Shift-JIS row starts after the first block,
    // by which point the encoding is already decided.
    while (utf8ThenCp932.size() < 2 * kDownloadReadBlock) {
        utf8ThenCp932 += test::DownloadLine(Row(++cp932Line, "株式会社ベルモラ")) + "\r\n";
    }
    // cp932Line now numbers the Shift-JIS row, one past the last UTF-8 row.
    ++cp932Line;
    utf8ThenCp932 += Sjis(test::DownloadLine(Row(cp932Line, "株式会社ベルモラ"))) + "\r\n" + good1;

    // Two read blocks of 'x' with no line end: read as a record, or behind an opened quote, this
    // passes the reader's limit either way.
    const std::string big(2 * kDownloadReadBlock, 'x');
    const struct {
        const char* name;
        std::string bytes;
        std::size_t recordsBefore;
        FailureCode code;
        std::size_t line;
        std::size_t byte = 0;  // 1-based, for bytes of no character
    } cases[] = {
        {"too_few_columns", good1 + "\r\n" + good2 + "\r\n1,2,3\r\n" + good1, 2,
         FailureCode::DownloadFileNotDownloadData, 3},
        {"too_many_columns", good1 + "\n" + good2 + ",extra\n", 1,
         FailureCode::DownloadFileNotDownloadData, 2},
        {"list_file_with_header", Sjis("法人番号,会社名,住所\r\n4010001087461,ベルモラ,東京都\r\n"),
         0, FailureCode::DownloadFileNotDownloadData, 1},
        {"thirty_column_names", columnNames + "\r\n" + good1, 0,
         FailureCode::DownloadFileNotDownloadData, 1},
        {"first_number_not_13_digits", "1,401000108746" + good1.substr(15), 0,
         FailureCode::DownloadFileNotDownloadData, 1},
        {"text_behind_closing_quote", good1 + "\r\n" + "2,\"4010001087461\"x" + good1.substr(15), 1,
         FailureCode::DownloadFileNotDownloadData, 2},
        {"unclosed_quote_at_the_end", good1 + "\r\n" + good2 + "\r\n" + unclosedLine, 2,
         FailureCode::DownloadFileUnclosedQuote, 4},
        {"record_over_the_limit", big, 0, FailureCode::DownloadFileNotDownloadData, 1},
        {"quote_over_the_limit", good1 + "\n\"" + big, 1, FailureCode::DownloadFileUnclosedQuote,
         2},
        {"cp932_after_a_utf8_block", utf8ThenCp932, cp932Line - 1, FailureCode::DownloadFileBadText,
         cp932Line, CheckUtf8(utf8ThenCp932).validEnd + 1},
        {"utf8_cut_inside_a_character", good1 + "\n" + good2.substr(0, good2.find("二") + 2), 1,
         FailureCode::DownloadFileBadText, 2, good1.size() + 1 + good2.find("二") + 1},
        // A UTF-8 file with one bad byte in its first block is UTF-8 all the same, not Shift-JIS.
        {"utf8_with_a_fault_in_its_first_block",
         good1 + "\n" + good2.substr(0, good2.find("二")) + "\xFF" + good2.substr(good2.find("二")),
         1, FailureCode::DownloadFileBadText, 2, good1.size() + 1 + good2.find("二") + 1},
    };
    for (const auto& c : cases) {
        const auto path = dir / (std::string(c.name) + ".csv");
        test::WriteBytes(path, c.bytes);
        const ReadOutcome outcome = ReadAll(path);
        EXPECT_EQ(outcome.records.size(), c.recordsBefore) << c.name;
        EXPECT_EQ(outcome.steps.back(), ReadStep::Failed) << c.name;
        // When a byte is given, it comes first in the detail, then a newline and the path. For a
        // cut inside "二", the byte is the first of its three UTF-8 bytes, counted past good1, its
        // "\n" and the bytes before "二" in good2.
        const std::string detail =
            c.byte == 0 ? path.string() : std::to_string(c.byte) + "\n" + path.string();
        EXPECT_EQ(outcome.failure, (Failure{c.code, detail, c.line})) << c.name;
    }
}

TEST(DownloadReader, RefusesZipsThatDoNotHoldOneCsv) {
    TempDir dir;
    const std::string csv = test::DownloadLine(Row(1, "一")) + "\r\n";
    const auto withoutCsv = dir / "diff_20261201.zip";
    // Three zips: one with no CSV, one with two CSVs (the uppercase ".CSV" counts as the second),
    // and one whose single CSV sits in a folder beside another file.
    test::WriteZip(withoutCsv, {{"readme.txt", "no data"}});
    const auto twoCsv = dir / "13_tokyo_all_20261130.zip";
    test::WriteZip(twoCsv, {{"13_tokyo_all_20261130.csv", csv}, {"copy.CSV", csv}});
    const auto oneCsvAmongOthers = dir / "00_zenkoku_all_20261130.zip";
    test::WriteZip(oneCsvAmongOthers, {{"readme.txt", "x"}, {"data/zenkoku.csv", csv}});

    EXPECT_EQ(ReadAll(withoutCsv).failure,
              (Failure{FailureCode::DownloadZipWithoutCsv, withoutCsv.string()}));
    EXPECT_EQ(ReadAll(twoCsv).failure,
              (Failure{FailureCode::DownloadZipSeveralCsv, twoCsv.string()}));
    const ReadOutcome outcome = ReadAll(oneCsvAmongOthers);
    EXPECT_EQ(outcome.steps, RecordSteps(1));
    // Here the kind matches the zip's own name.
    EXPECT_EQ(outcome.kind, DownloadKind::Full);
}

TEST(DownloadReader, RefusesABrokenZip) {
    TempDir dir;
    Rows rows;
    for (std::uint64_t i = 1; i <= 200; ++i) rows.push_back(Row(i, "Velmora " + std::to_string(i)));
    std::string csv;
    for (const DownloadRow& row : rows) csv += test::DownloadLine(row) + "\r\n";
    const auto zipPath = dir / "diff_20261201.zip";
    // Stored uncompressed, the CSV's bytes appear unchanged inside the zip, so a name in them can
    // be found and changed below.
    test::WriteZip(zipPath, {{"diff_20261201.csv", csv}}, ZIP_CM_STORE);
    const std::string zipBytes = test::ReadBytes(zipPath);

    const auto cut = dir / "cut.zip";
    // Keeping only the first half of the bytes loses the end of the zip, and Open already refuses
    // it.
    test::WriteBytes(cut, zipBytes.substr(0, zipBytes.size() / 2));
    ReadOutcome outcome = ReadAll(cut);
    EXPECT_TRUE(outcome.steps.empty()) << "refused at Open";
    EXPECT_EQ(outcome.failure.code, FailureCode::DownloadZipBroken);
    EXPECT_TRUE(outcome.failure.detail.starts_with(cut.string() + "\n")) << outcome.failure.detail;

    // One name changed inside the stored CSV: every row still reads, the checksum does not.
    std::string changed = zipBytes;
    // Lower-casing one letter keeps the row valid; the reading fails only when the checksum is
    // checked.
    changed[changed.find("Velmora 150")] = 'v';
    const auto corrupt = dir / "corrupt.zip";
    test::WriteBytes(corrupt, changed);
    outcome = ReadAll(corrupt);
    EXPECT_EQ(outcome.steps.back(), ReadStep::Failed);
    EXPECT_EQ(outcome.failure.code, FailureCode::DownloadZipBroken);
    EXPECT_TRUE(outcome.failure.detail.starts_with(corrupt.string() + "\n"))
        << outcome.failure.detail;

    // A compressed entry whose directory gives a smaller size than it inflates to.
    const auto deflated = dir / "deflated.zip";
    test::WriteZip(deflated, {{"diff_20261201.csv", csv}}, ZIP_CM_DEFLATE);
    std::string understated = test::ReadBytes(deflated);
    // Writes size as four little-endian bytes starting at offset at.
    const auto setSize = [&](std::size_t at, std::uint32_t size) {
        for (int i = 0; i < 4; ++i) understated[at + i] = static_cast<char>(size >> (8 * i));
    };
    setSize(22, 100);                                   // the local header's uncompressed size
    setSize(understated.find("PK\x01\x02") + 24, 100);  // the central directory's
    const auto oversized = dir / "oversized.zip";
    test::WriteBytes(oversized, understated);
    outcome = ReadAll(oversized);
    // Since there are steps, Open succeeded and the failure comes while reading.
    ASSERT_FALSE(outcome.steps.empty());
    EXPECT_EQ(outcome.steps.back(), ReadStep::Failed);
    EXPECT_EQ(outcome.failure.code, FailureCode::DownloadZipBroken);
}

TEST(DownloadReader, RefusesWhatCannotBeOpened) {
    TempDir dir;
    // A missing file and a folder are both refused at Open as unreadable, with the path first in
    // the detail.
    for (const auto& path : {dir / "missing.csv", dir.Path()}) {
        const ReadOutcome outcome = ReadAll(path);
        EXPECT_TRUE(outcome.steps.empty()) << path;
        EXPECT_EQ(outcome.failure.code, FailureCode::DownloadFileUnreadable) << path;
        EXPECT_TRUE(outcome.failure.detail.starts_with(path.string() + "\n"))
            << outcome.failure.detail;
    }
}

}  // namespace
}  // namespace reg
}  // namespace velmora
