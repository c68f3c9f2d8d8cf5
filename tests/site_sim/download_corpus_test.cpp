// A corpus read from the agency's download files: the same corporations as our own format,
// deletions, history, hidden records and refusals.

#include "site-sim/corpus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/download_data.h"
#include "support/file_bytes.h"
#include "support/test_files.h"

namespace velmora::site_sim::test {
namespace {

using velmora::test::CorporateNumberFrom;
using velmora::test::DownloadFileOptions;
using velmora::test::DownloadRow;
using velmora::test::Quoting;
using velmora::test::TempDir;
using velmora::test::WriteBytes;
using velmora::test::WriteDownloadFile;

// The header line of the corpus's own eight-column format. CorpusLine writes rows in this column
// order. The format cases below show that a UTF-8 BOM before it is accepted. They also show that
// the first field followed by a comma is already enough to count as ours.
constexpr std::string_view kHeader =
    "法人番号,商号又は名称,フリガナ,都道府県,市区町村,丁目番地等,都道府県コード,市区町村コード\n";

// Builds a download row with only the number, name and process set; every other field keeps the
// DownloadRow default. In these tests process "99" makes a deletion. Later codes such as "12" or
// "21" replace the earlier record for that number.
DownloadRow Row(std::string number, std::string name, std::string process = "01") {
    DownloadRow row;
    row.corporateNumber = std::move(number);
    row.name = std::move(name);
    row.process = std::move(process);
    return row;
}

/** The row in our own format, every field quoted. */
std::string CorpusLine(const DownloadRow& row) {
    // Writes the eight fields in kHeader order, each quoted, with inner quotes doubled. For
    // example, A&K "テクノ", 株式会社 becomes "A&K ""テクノ"", 株式会社". Download-only fields such as process,
    // hihyoji or kind are not written.
    std::string line;
    for (const std::string* value :
         {&row.corporateNumber, &row.name, &row.furigana, &row.prefectureName, &row.cityName,
          &row.streetNumber, &row.prefectureCode, &row.cityCode}) {
        if (!line.empty()) line += ',';
        line += '"';
        for (const char c : *value) line += c == '"' ? std::string("\"\"") : std::string(1, c);
        line += '"';
    }
    return line + "\n";
}

// An empty zipEntry means LoadRows writes a plain CSV rather than a zip.
DownloadFileOptions Edition(DownloadFileOptions::Encoding encoding, std::string zipEntry = {}) {
    DownloadFileOptions options;
    options.encoding = encoding;
    options.zipEntry = std::move(zipEntry);
    return options;
}

// The zip entry decides the file name, data.csv or data.zip. Repeated calls in one folder
// overwrite the same file, so each case in a loop loads only its own rows.
CorpusLoadResult LoadRows(const TempDir& folder, const std::vector<DownloadRow>& rows,
                          const DownloadFileOptions& options = {}) {
    const auto path = folder / (options.zipEntry.empty() ? "data.csv" : "data.zip");
    WriteDownloadFile(path, rows, options);
    return LoadCorpus(path);
}

// Keeps the search's order, so the comparisons below check ranking as well as membership.
std::vector<std::string> NumbersOf(const std::vector<const Corporation*>& hits) {
    std::vector<std::string> numbers;
    for (const Corporation* hit : hits) numbers.push_back(hit->number);
    return numbers;
}

// IsCorpusFormat sees only the first bytes. Zip magic, numbered download rows (quoted or not, with
// or without a BOM), an English header, a code page 932 header, tab separators and empty input
// must all be refused.
TEST(DownloadCorpusTest, OnlyOurHeaderMakesAFileOurFormat) {
    struct Case {
        std::string firstBytes;
        bool ours;
    };
    const std::vector<Case> cases = {
        {std::string(kHeader), true},
        {"\xEF\xBB\xBF" + std::string(kHeader), true},
        {"法人番号,number", true},
        {"PK\x03\x04\x14\x00", false},
        {"1,4010001087461,01,0,2018-04-02", false},
        {"\"1\",\"4010001087461\",\"01\"", false},
        {"\xEF\xBB\xBF"
         "1,4010001087461",
         false},
        {"number,name,furigana", false},
        {velmora::test::Sjis(kHeader), false},  // our format is UTF-8 only
        {"法人番号\t商号", false},
        {"", false},
    };
    // Streaming the bytes names the failing case in the message.
    for (const Case& c : cases) EXPECT_EQ(IsCorpusFormat(c.firstBytes), c.ours) << c.firstBytes;
}

// Loads the rows once in our own format as the reference, then requires each download edition to
// produce equal corporations.
TEST(DownloadCorpusTest, EveryEditionLoadsAsTheSameDataInOurFormat) {
    std::vector<DownloadRow> rows;
    rows.push_back(Row("4010001087461", "株式会社ベルモラ商事"));
    // The second row has an empty furigana and a full address. The third row's name holds quotes
    // and a comma, which exercises quoting in every edition.
    rows.push_back(Row(CorporateNumberFrom(1), "有限会社髙橋工務店"));  // 髙: code page 932 only
    rows.back().furigana = "";
    rows.back().prefectureName = "北海道";
    rows.back().cityName = "札幌市中央区";
    rows.back().streetNumber = "北１条西２丁目";
    rows.back().prefectureCode = "01";
    rows.back().cityCode = "101";
    rows.push_back(Row(CorporateNumberFrom(2), "A&K \"テクノ\", 株式会社"));
    rows.back().furigana = "エーアンドケーテクノ";
    rows.back().prefectureName = "大阪府";
    rows.back().cityName = "大阪市北区";
    rows.back().streetNumber = "梅田２丁目４番９号";
    rows.back().prefectureCode = "27";
    rows.back().cityCode = "127";

    TempDir folder;
    std::string ours(kHeader);
    for (const DownloadRow& row : rows) ours += CorpusLine(row);
    WriteBytes(folder / "ours.csv", ours);
    // The reference is loaded through the same LoadCorpus, so both sides go through one corpus
    // builder.
    const CorpusLoadResult expected = LoadCorpus(folder / "ours.csv");
    ASSERT_TRUE(expected.corpus.has_value()) << expected.error;
    ASSERT_EQ(expected.corpus->Corporations().size(), rows.size());
    // A file in our format must not be flagged as a download file.
    EXPECT_FALSE(expected.fromDownloadFile);

    using Encoding = DownloadFileOptions::Encoding;
    struct Case {
        std::string label;
        DownloadFileOptions options;
    };
    const std::vector<Case> cases = {
        {"utf-8", {}},
        {"utf-8 with bom, lf, all quoted, no last line end",
         {Encoding::Utf8, true, Quoting::All, "\n", false, "", 0}},
        {"cp932", Edition(Encoding::Cp932)},
        {"utf-8 zip", Edition(Encoding::Utf8, "00_zenkoku_all_20240329.csv")},
        {"cp932 zip", Edition(Encoding::Cp932, "13_tokyo_all_20240329.csv")},
    };
    for (const Case& c : cases) {
        const CorpusLoadResult loaded = LoadRows(folder, rows, c.options);
        ASSERT_TRUE(loaded.corpus.has_value()) << c.label << ": " << loaded.error;
        EXPECT_TRUE(loaded.fromDownloadFile) << c.label;
        EXPECT_EQ(loaded.badNumberRows, 0u) << c.label;
        // The whole Corporation vectors are compared, so order and every field must match the
        // reference.
        EXPECT_EQ(loaded.corpus->Corporations(), expected.corpus->Corporations()) << c.label;
    }
}

// Each case is a row list and the expected names in corpus order. In the second case, rows a, b,
// a(21) give a's new name first, because a keeps the place of its first record.
TEST(DownloadCorpusTest, DeletionsAndHistoryLeaveEachNumberItsLastRecordInFirstPlace) {
    const std::string a = CorporateNumberFrom(11);
    const std::string b = CorporateNumberFrom(12);
    const std::string c = CorporateNumberFrom(13);
    struct Case {
        std::string label;
        std::vector<DownloadRow> rows;
        std::vector<std::string> names;  // the corpus, in order
    };
    const std::vector<Case> cases = {
        {"a deleted record is left out",
         {Row(a, "甲株式会社"), Row(b, "乙株式会社", "99"), Row(c, "丙株式会社")},
         {"甲株式会社", "丙株式会社"}},
        {"a later record replaces the earlier one where it stood",
         {Row(a, "甲株式会社"), Row(b, "乙株式会社"), Row(a, "新甲株式会社", "21")},
         {"新甲株式会社", "乙株式会社"}},
        {"a later deletion removes the number",
         {Row(a, "甲株式会社"), Row(b, "乙株式会社"), Row(a, "甲株式会社", "99")},
         {"乙株式会社"}},
        {"three records of one number",
         {Row(a, "甲株式会社"), Row(a, "甲商事株式会社", "12"), Row(b, "乙株式会社"),
          Row(a, "甲ホールディングス株式会社", "21")},
         {"甲ホールディングス株式会社", "乙株式会社"}},
    };
    TempDir folder;
    for (const Case& test : cases) {
        // Every case rewrites data.csv in the same folder.
        const CorpusLoadResult loaded = LoadRows(folder, test.rows);
        ASSERT_TRUE(loaded.corpus.has_value()) << test.label << ": " << loaded.error;
        std::vector<std::string> names;
        for (const Corporation& corporation : loaded.corpus->Corporations()) {
            names.push_back(corporation.name);
        }
        EXPECT_EQ(names, test.names) << test.label;
    }
}

TEST(DownloadCorpusTest, HiddenRecordsAreFoundByNumberButNeverByName) {
    const std::string visible = CorporateNumberFrom(21);
    const std::string hidden = CorporateNumberFrom(22);
    const std::string shownAgain = CorporateNumberFrom(23);
    std::vector<DownloadRow> rows = {Row(visible, "株式会社ミナト物産"),
                                     Row(hidden, "株式会社ミナト物産"),
                                     Row(shownAgain, "ミナト物産販売株式会社")};
    // hihyoji "1" hides a record.
    rows[1].hihyoji = "1";
    // The pushed copy is taken before rows[2] is hidden, so the last record for shownAgain is
    // visible and wins over the hidden one before it.
    rows.push_back(rows[2]);
    rows[2].hihyoji = "1";  // hidden first, shown by its later record
    TempDir folder;
    const CorpusLoadResult loaded = LoadRows(folder, rows);
    ASSERT_TRUE(loaded.corpus.has_value()) << loaded.error;
    const Corpus& corpus = *loaded.corpus;

    // A hidden record is still returned by number, with its hidden flag set.
    ASSERT_NE(corpus.FindByNumber(hidden), nullptr);
    EXPECT_TRUE(corpus.FindByNumber(hidden)->hidden);
    EXPECT_EQ(corpus.FindByNumber(hidden)->name, "株式会社ミナト物産");
    struct Case {
        SearchQuery query;
        std::vector<std::string> numbers;
    };
    // The query fields are name, prefecture code and municipality code. The exact name "株式会社ミナト物産"
    // returns only the visible record although the hidden one has the same name. The shorter names
    // also match shownAgain, so names match by part. The area cases expect the default rows to
    // carry prefecture 13 and municipality 101.
    const std::vector<Case> cases = {
        {{"株式会社ミナト物産", "", ""}, {visible}},
        {{"ミナト物産", "13", "101"}, {visible, shownAgain}},
        {{"ミナト", "13", ""}, {visible, shownAgain}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumbersOf(corpus.Search(c.query)), c.numbers) << c.query.name;
    }
}

TEST(DownloadCorpusTest, RecordsWithoutAreaCodesLoadAndOnlyANameSearchFindsThem) {
    DownloadRow abroad = Row(CorporateNumberFrom(31), "ベルモラ・インターナショナル・インク");
    // Every area field is emptied and only the overseas address is set, so the record has no
    // prefecture or municipality code.
    abroad.prefectureName = "";
    abroad.cityName = "";
    abroad.streetNumber = "";
    abroad.prefectureCode = "";
    abroad.cityCode = "";
    abroad.postCode = "";
    abroad.addressOutside = "アメリカ合衆国カリフォルニア州";
    abroad.kind = "403";
    DownloadRow home = Row(CorporateNumberFrom(32), "ベルモラ・インターナショナル株式会社");
    TempDir folder;
    const CorpusLoadResult loaded = LoadRows(folder, {abroad, home});
    ASSERT_TRUE(loaded.corpus.has_value()) << loaded.error;
    const Corpus& corpus = *loaded.corpus;
    ASSERT_NE(corpus.FindByNumber(abroad.corporateNumber), nullptr);
    EXPECT_EQ(corpus.FindByNumber(abroad.corporateNumber)->prefectureCode, "");

    struct Case {
        SearchQuery query;
        std::vector<std::string> numbers;
    };
    // An empty code does not filter. A prefecture or municipality code excludes the record that
    // has none, leaving only home.
    const std::vector<Case> cases = {
        {{"ベルモラ・インターナショナル", "", ""}, {abroad.corporateNumber, home.corporateNumber}},
        {{"ベルモラ・インターナショナル", "13", ""}, {home.corporateNumber}},
        {{"ベルモラ・インターナショナル", "", "101"}, {home.corporateNumber}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumbersOf(corpus.Search(c.query)), c.numbers)
            << c.query.prefectureCode << " " << c.query.municipalityCode;
    }
}

TEST(DownloadCorpusTest, RowsWithABadCorporateNumberAreSkippedAndCounted) {
    const std::string good = CorporateNumberFrom(41);
    std::string bad = CorporateNumberFrom(42);
    // Bumping the first digit, with 9 wrapping to 1, makes the check digit disagree with the rest.
    bad[0] = bad[0] == '9' ? '1' : static_cast<char>(bad[0] + 1);  // a wrong check digit
    TempDir folder;
    const CorpusLoadResult loaded =
        LoadRows(folder, {Row(bad, "誤株式会社"), Row(good, "正株式会社"), Row(bad, "誤株式会社")});
    ASSERT_TRUE(loaded.corpus.has_value()) << loaded.error;
    // Both bad rows are counted even though they share a number. Only the good row reaches the
    // corpus.
    EXPECT_EQ(loaded.badNumberRows, 2u);
    ASSERT_EQ(loaded.corpus->Corporations().size(), 1u);
    EXPECT_EQ(loaded.corpus->Corporations()[0].number, good);
}

TEST(DownloadCorpusTest, ABrokenFileIsRefusedWithItsLine) {
    TempDir folder;
    const DownloadRow first = Row(CorporateNumberFrom(51), "株式会社一番");
    const DownloadRow second = Row(CorporateNumberFrom(52), "株式会社二番");
    // CRLF line ends as in the download files, so each case's expected line number counts these
    // lines.
    const std::string firstLine = velmora::test::DownloadLine(first) + "\r\n";
    const std::string secondLine = velmora::test::DownloadLine(second) + "\r\n";
    const std::string shortLine = velmora::test::DownloadLine(second).substr(
        0, velmora::test::DownloadLine(second).rfind(','));
    DownloadRow quoted = second;
    quoted.name = "\"株式会社二番";

    const auto zipWith = [&](const std::string& name,
                             const std::vector<std::pair<std::string, std::string>>& entries) {
        velmora::test::WriteZip(folder / name, entries);
        return folder / name;
    };
    const auto plain = [&](const std::string& name, const std::string& bytes) {
        WriteBytes(folder / name, bytes);
        return folder / name;
    };
    // Writes a valid zip, then overwrites the same path with its first half.
    const auto cutZip = [&] {
        const auto path = zipWith("cut.zip", {{"a.csv", firstLine + secondLine}});
        const std::string bytes = velmora::test::ReadBytes(path);
        return plain("cut.zip", bytes.substr(0, bytes.size() / 2));
    };

    struct Case {
        std::filesystem::path path;
        std::size_t line;  // 0: the error names no line
        std::string expected;
    };
    const std::vector<Case> cases = {
        {plain("short.csv", firstLine + secondLine + shortLine + "\r\n"), 3, "30 columns"},
        {plain("quote.csv", firstLine + velmora::test::DownloadLine(quoted, Quoting::None) +
                                "\r\n" + secondLine),
         2, "unclosed quote"},
        {plain("english.csv",
               "number,name,furigana,prefecture,municipality,street,prefecture code,municipality "
               "code\n4010001087461,山田商事株式会社,,東京都,千代田区,千代田１－１,13,101\n"),
         1, "neither a corpus"},
        {plain("cut.csv", firstLine + secondLine.substr(0, secondLine.find("二") + 2)), 2,
         "not UTF-8"},
        {zipWith("two.zip", {{"a.csv", firstLine}, {"b.csv", secondLine}}), 0, "more than one"},
        {zipWith("none.zip", {{"readme.txt", firstLine}}), 0, "without a .csv"},
        {cutZip(), 0, "broken or truncated zip"},
        {folder.Path(), 0, "cannot read"},
    };
    for (const Case& c : cases) {
        const CorpusLoadResult loaded = LoadCorpus(c.path);
        EXPECT_FALSE(loaded.corpus.has_value()) << c.path;
        // Errors must start with the path, then ":line" when a line is expected, then ": ".
        // rfind(where, 0) == 0 tests that prefix.
        const std::string where =
            c.path.string() + (c.line > 0 ? ":" + std::to_string(c.line) : std::string()) + ": ";
        EXPECT_EQ(loaded.error.rfind(where, 0), 0u) << where << " / " << loaded.error;
        EXPECT_NE(loaded.error.find(c.expected), std::string::npos) << loaded.error;
    }
}

}  // namespace
}  // namespace velmora::site_sim::test
