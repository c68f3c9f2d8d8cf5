/*
 * Tests the corporate register end to end by writing download files through the fixture, importing
 * them, then opening the result as a Register and checking what lookups answer. The files vary in
 * encoding, byte order mark, zipping and file name. Lookups by number and by name are checked
 * against the rows written, with an entry's position meaning its place in the listing. Diffs
 * applied after, or together with, a full file must change, keep or remove entries without ever
 * moving the register to an older date. Damaged or foreign files must be refused when opened.
 * SQLite's query plans for the register's statements must search an index and not read the whole
 * table.
 */
#include "register/register_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <regex>

#include "platform/system_files.h"
#include "register/register_statements.h"
#include "register_fixture.h"

namespace velmora::reg {
namespace {

using Entries = std::vector<RegisterEntry>;

// The numbers of the entries, in their order: what a listing-order check compares.
std::vector<std::string> NumbersOf(const Entries& entries) {
    std::vector<std::string> numbers;
    for (const auto& entry : entries) numbers.push_back(entry.number);
    return numbers;
}

// Same numbers taken from download rows, so an expected row list compares directly with the
// entries a lookup returns.
std::vector<std::string> NumbersOf(const Rows& rows) {
    std::vector<std::string> numbers;
    for (const auto& row : rows) numbers.push_back(row.corporateNumber);
    return numbers;
}

// Collects every entry of one name by having the visitor always return true. A failed visit is
// reported but still returns what was gathered, so the caller's comparison also fails.
Entries FindByName(Register& register_, std::string_view prefecture, std::string_view city,
                   std::string_view utf8Name) {
    Entries entries;
    const Result<void> failure =
        register_.VisitByName(prefecture, city, KeyOf(utf8Name), [&](const RegisterEntry& entry) {
            entries.push_back(entry);
            return true;
        });
    EXPECT_TRUE(failure.has_value()) << Describe(failure);
    return entries;
}

// The steps of SQLite's plan for `sql` over the register at `file`.
std::vector<std::string> PlanSteps(const std::filesystem::path& file, const char* sql) {
    std::vector<std::string> steps;
    sqlite3* connection = nullptr;
    sqlite3_stmt* plan = nullptr;
    // If the open fails, the prepare is skipped, so plan stays null and the loop below never runs.
    // The connection is still closed, because SQLite can hand back a handle even when the open
    // fails.
    if (sqlite3_open_v2(PathText(file).c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(connection, (std::string("EXPLAIN QUERY PLAN ") + sql).c_str(), -1,
                           &plan, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "no plan for " << sql << ": " << sqlite3_errmsg(connection);
    }
    while (plan != nullptr && sqlite3_step(plan) == SQLITE_ROW) {
        // Column 3 of an EXPLAIN QUERY PLAN row is its detail text, such as "SEARCH ..." or "USE
        // TEMP B-TREE FOR ORDER BY".
        steps.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
    }
    sqlite3_finalize(plan);
    sqlite3_close(connection);
    return steps;
}

// One name in several places, in a file order that is not the numbers' order.
class RegisterLookupTest : public RegisterFixture,
                           public ::testing::WithParamInterface<test::DownloadFileOptions> {
  protected:
    // Positions follow file order from 1, so rows_[0] (number 5) is listed before rows_[1] (number
    // 3). Name lookups therefore return file order, not number order.
    void SetUp() override {
        rows_ = {
            Corporation(5, "株式会社アルファ", "13", "102"),  // 0: Chuo
            Corporation(3, "株式会社アルファ", "13", "101"),  // 1: Chiyoda
            Corporation(9, "株式会社アルファ", "27", "127"),  // 2: Osaka
            Corporation(1, "株式会社アルファ", "13", "101"),  // 3: Chiyoda, hidden
            Corporation(7, "Velmora Labs株式会社ａｂｃ", "13", "101"),
            Corporation(2, "株式会社アルファ", "13", "101"),  // 5: Chiyoda, closed
            Corporation(8, "Velmora Overseas Ltd."),          // 6: abroad
        };
        rows_[3].hihyoji = "1";
        // This row carries the newest update date, and the import's data date of 2026-11-30 comes
        // from it.
        rows_[4].updateDate = "2026-11-30";
        rows_[4].kind = "101";
        // Empty post code and furigana check that empty fields survive the round trip.
        rows_[4].postCode = "";
        rows_[4].furigana = "";
        rows_[5].closeDate = "2024-03-31";
        rows_[5].closeCause = "11";
        rows_[5].successorCorporateNumber = rows_[1].corporateNumber;
        rows_[5].changeDate = "2024-03-31";
        rows_[5].updateDate = "2024-04-01";
        rows_[6].kind = "401";
        // The abroad row has no prefecture or city codes. Its address holds commas and quotes that
        // the written CSV has to carry through.
        rows_[6].prefectureName = rows_[6].cityName = rows_[6].streetNumber = "";
        rows_[6].prefectureCode = rows_[6].cityCode = rows_[6].postCode = "";
        rows_[6].addressOutside = "1 Main Street, New York, \"NY\" USA";
        rows_[6].changeDate = "2020-02-29";
    }
    Rows rows_;
};

TEST_P(RegisterLookupTest, ImportedRowsAreFoundByNumberAndByNameInListingOrder) {
    test::DownloadFileOptions options = GetParam();
    std::string name = "13_tokyo_all_20261130.csv";
    // A non-empty zipEntry from Edition only marks the edition as zipped. The entry then takes the
    // CSV's name and the outer file becomes a .zip.
    if (!options.zipEntry.empty()) {
        options.zipEntry = name;
        name = "13_tokyo_all_20261130.zip";
    }
    const auto file = Write(name, rows_, options);
    const ImportOutcome outcome = Import({file});
    ASSERT_EQ(outcome.end, ImportOutcome::End::Completed) << Describe(outcome.failure);
    // Every row counts, the hidden and the closed ones included.
    EXPECT_EQ(outcome.records, rows_.size());
    EXPECT_EQ(outcome.registerRows, rows_.size());
    EXPECT_EQ(outcome.dataDate, "2026-11-30");
    EXPECT_EQ(Leftovers(), std::set<std::string>{});

    Register register_ = OpenRegister();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const std::optional<RegisterEntry> entry =
            EntryFound(register_.FindByNumber(rows_[i].corporateNumber));
        ASSERT_TRUE(entry.has_value()) << rows_[i].corporateNumber;
        // Position i + 1 is the row's place in the file.
        EXPECT_EQ(*entry, EntryOf(rows_[i], static_cast<std::int64_t>(i + 1)));
    }
    // Unknown, too short, too long, empty and non-digit numbers all answer with an empty optional,
    // not a failure.
    for (const std::string_view other : {"4010001087461", "1000001000000", "401000108746",
                                         "40100010874610", "", "abcdefghijklm"}) {
        const auto answer = register_.FindByNumber(other);
        ASSERT_TRUE(answer.has_value()) << other;
        EXPECT_FALSE(answer->has_value()) << other;
    }

    const struct {
        const char* prefecture;
        const char* city;
        const char* name;
        Rows expected;
    } cases[] = {
        // The hidden row is left out; the closed one is listed, as the site lists it.
        {"13", "101", "株式会社アルファ", {rows_[1], rows_[5]}},
        {"13", "102", "株式会社アルファ", {rows_[0]}},
        {"13", "", "株式会社アルファ", {rows_[0], rows_[1], rows_[5]}},
        {"", "", "株式会社アルファ", {rows_[0], rows_[1], rows_[2], rows_[5]}},
        {"", "101", "株式会社アルファ", {rows_[0], rows_[1], rows_[2], rows_[5]}},
        {"27", "127", "株式会社アルファ", {rows_[2]}},
        {"27", "101", "株式会社アルファ", {}},
        {"14", "", "株式会社アルファ", {}},
        {"13", "101", "株式会社アルフ", {}},  // a prefix is not the name
        {"13", "101", "VELMORA LABS株式会社ＡＢＣ", {rows_[4]}},
        {"13", "101", "velmora labs株式会社ａｂｃ", {rows_[4]}},
        {"13", "101", "Velmora Labs株式会社abc", {}},  // another width is another name
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumbersOf(FindByName(register_, c.prefecture, c.city, c.name)),
                  NumbersOf(c.expected))
            << c.prefecture << "/" << c.city << " " << c.name;
    }

    // The caller stops at the first entry it accepts.
    std::vector<std::string> visited;
    EXPECT_TRUE(register_
                    .VisitByName("", "", KeyOf("株式会社アルファ"),
                                 [&](const RegisterEntry& entry) {
                                     visited.push_back(entry.number);
                                     // Returns false once the second entry is taken, so exactly
                                     // two are visited: rows_[0] and rows_[1].
                                     return visited.size() < 2;
                                 })
                    .has_value());
    EXPECT_EQ(visited, NumbersOf(Rows{rows_[0], rows_[1]}));
    // A statement stopped half way serves the next lookup from its start.
    EXPECT_EQ(NumbersOf(FindByName(register_, "", "", "株式会社アルファ")).size(), 4u);
}

// Builds one parameter edition. The zip entry name is replaced by the test that uses it.
test::DownloadFileOptions Edition(test::DownloadFileOptions::Encoding encoding, bool mark,
                                  bool zipped) {
    test::DownloadFileOptions options;
    options.encoding = encoding;
    options.byteOrderMark = mark;
    if (zipped) options.zipEntry = "data.csv";
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    Editions, RegisterLookupTest,
    ::testing::Values(Edition(test::DownloadFileOptions::Encoding::Utf8, false, false),
                      Edition(test::DownloadFileOptions::Encoding::Cp932, false, true),
                      Edition(test::DownloadFileOptions::Encoding::Utf8, true, false)),
    [](const auto& info) {
        // Suite names come out as utf8, cp932_zip and utf8_bom.
        return std::string(info.param.encoding == test::DownloadFileOptions::Encoding::Cp932
                               ? "cp932"
                               : "utf8") +
               (info.param.byteOrderMark ? "_bom" : "") +
               (info.param.zipEntry.empty() ? "" : "_zip");
    });

using RegisterImportTest = RegisterFixture;

TEST_F(RegisterImportTest, StatusDescribesTheRegister) {
    Rows rows{Corporation(1, "一"), Corporation(2, "二")};
    // The file name says 2026-11-30, yet the status reports 2026-10-31. The data date follows the
    // records, not the file name.
    rows[1].updateDate = "2026-10-31";
    ImportOrFail({Write("13_tokyo_all_20261130.csv", rows)});
    const auto status = ReadRegisterStatus(paths_.registerFile);
    ASSERT_TRUE(status.has_value());
    const RegisterStatus& s = *status;
    EXPECT_EQ(s.layout, "3");
    EXPECT_EQ(s.dataDate, "2026-10-31");
    EXPECT_EQ(s.rows, 2u);
    EXPECT_EQ(s.files, std::vector<std::string>{"13_tokyo_all_20261130.csv"});
    // The import time must be UTC in whole seconds with a trailing Z.
    EXPECT_TRUE(std::regex_match(s.importedAt, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
        << s.importedAt;
}

TEST_F(RegisterImportTest, SeveralFullFilesMakeOneRegister) {
    const Rows tokyo{Corporation(1, "株式会社共通"), Corporation(2, "東京の会社")};
    const Rows osaka{Corporation(3, "株式会社共通", "27", "127"),
                     Corporation(4, "大阪の会社", "27", "127")};
    test::DownloadFileOptions zipped;
    zipped.zipEntry = "27_osaka_all_20261130.csv";
    zipped.encoding = test::DownloadFileOptions::Encoding::Cp932;
    // One plain UTF-8 file and one CP932 zip make a single register of four rows.
    const ImportOutcome outcome = Import({Write("13_tokyo_all_20261130.csv", tokyo),
                                          Write("27_osaka_all_20261130.zip", osaka, zipped)});
    ASSERT_EQ(outcome.end, ImportOutcome::End::Completed) << Describe(outcome.failure);
    EXPECT_EQ(outcome.registerRows, 4u);

    Register register_ = OpenRegister();
    EXPECT_EQ(register_.Status().rows, 4u);
    EXPECT_EQ(register_.Status().files,
              (std::vector<std::string>{"13_tokyo_all_20261130.csv", "27_osaka_all_20261130.zip"}));
    EXPECT_EQ(NumbersOf(FindByName(register_, "", "", "株式会社共通")),
              NumbersOf(Rows{tokyo[0], osaka[0]}));
    // Positions run on across files: Osaka's second row follows Tokyo's two and is at position 4.
    EXPECT_EQ(EntryFound(register_.FindByNumber(osaka[1].corporateNumber)), EntryOf(osaka[1], 4));
}

// A national file given with a prefecture's: each corporation once, its last record in its first
// place.
TEST_F(RegisterImportTest, ACorporationInTwoFullFilesIsKeptOnce) {
    const Rows national{Corporation(1, "一"), Corporation(2, "二"), Corporation(3, "三")};
    Rows tokyo{Corporation(2, "二（新）"), Corporation(4, "四")};
    const ImportOutcome outcome = Import({Write("00_zenkoku_all_20261130.csv", national),
                                          Write("13_tokyo_all_20261130.csv", tokyo)});
    ASSERT_EQ(outcome.end, ImportOutcome::End::Completed) << Describe(outcome.failure);
    EXPECT_EQ(outcome.registerRows, 4u);

    Register register_ = OpenRegister();
    EXPECT_EQ(register_.Status().rows, 4u);
    // The Tokyo record of number 2 replaces the national one but keeps its first place, position
    // 2.
    EXPECT_EQ(EntryFound(register_.FindByNumber(tokyo[0].corporateNumber)), EntryOf(tokyo[0], 2));
    EXPECT_EQ(NumbersOf(FindByName(register_, "13", "101", "二（新）")), NumbersOf(Rows{tokyo[0]}));
    // The superseded name is gone from the name index.
    EXPECT_TRUE(FindByName(register_, "13", "101", "二").empty());
    // Positions count every record read, so the fourth corporation sits at position 5, not 4.
    EXPECT_EQ(EntryFound(register_.FindByNumber(tokyo[1].corporateNumber)), EntryOf(tokyo[1], 5));
}

TEST_F(RegisterImportTest, RowsWithAWrongCheckDigitAreCountedNotImported) {
    Rows rows{Corporation(1, "一"), Corporation(2, "二"), Corporation(3, "三")};
    // Putting a different leading digit in the number breaks its check digit.
    rows[1].corporateNumber[0] = rows[1].corporateNumber[0] == '9' ? '1' : '9';
    const ImportOutcome outcome = Import({Write("13_tokyo_all_20261130.csv", rows)});
    ASSERT_EQ(outcome.end, ImportOutcome::End::Completed) << Describe(outcome.failure);
    EXPECT_EQ(outcome.badNumbers, 1u);
    EXPECT_EQ(outcome.records, 2u);
    Register register_ = OpenRegister();
    EXPECT_EQ(register_.Status().rows, 2u);
    EXPECT_FALSE(EntryFound(register_.FindByNumber(rows[1].corporateNumber)));
    // The rejected row takes no position, so the third row is at position 2.
    EXPECT_EQ(EntryFound(register_.FindByNumber(rows[2].corporateNumber)), EntryOf(rows[2], 2));
}

// A diff never rolls the register back: one older than the register is refused, by its name's
// date or, without one, by its newest record; within a diff, a record older than the register's
// record of the same corporation neither replaces nor removes it.
TEST_F(RegisterImportTest, DiffsNeverRollTheRegisterBack) {
    DownloadRow current = Corporation(1, "株式会社新名");
    current.updateDate = "2026-12-01";
    ImportOrFail({Write("13_tokyo_all_20261201.csv", {current, Corporation(2, "株式会社二")})});
    // The register's bytes are kept to prove that a refused diff leaves the file untouched.
    const std::string before = test::ReadBytes(paths_.registerFile);

    DownloadRow old = current;
    old.process = "11";
    old.name = "株式会社旧名";
    old.updateDate = "2026-10-01";
    const struct {
        const char* what;
        std::filesystem::path file;
        const char* diffDate;
    } olderFiles[] = {
        {"by its name", Write("diff_20261001.csv", {old}), "2026-10-01"},
        {"by its records", Write("diff_october.csv", {old}), "2026-10-01"},
    };
    for (const auto& c : olderFiles) {
        const ImportOutcome outcome = Import({c.file});
        EXPECT_EQ(outcome.end, ImportOutcome::End::Refused) << c.what;
        // The failure detail holds the diff's date, the register's date, then the file's path on a
        // second line.
        EXPECT_EQ(outcome.failure,
                  (Failure{FailureCode::DownloadDiffOlder,
                           std::string(c.diffDate) + " 2026-12-01\n" + PathText(c.file)}))
            << c.what;
        EXPECT_EQ(test::ReadBytes(paths_.registerFile), before) << c.what;
    }

    // A diff of the register's own date brings an old record among new ones.
    DownloadRow removedLongAgo = Corporation(2, "株式会社二");
    removedLongAgo.process = "99";
    removedLongAgo.updateDate = "2017-01-01";
    DownloadRow added = Corporation(3, "株式会社三");
    added.updateDate = "2026-12-01";
    const ImportOutcome outcome =
        Import({Write("diff_20261201.csv", {old, removedLongAgo, added})});
    ASSERT_EQ(outcome.end, ImportOutcome::End::Completed) << Describe(outcome.failure);
    // Only the added record is applied. The renaming and the removal are older than the register's
    // records of the same numbers and are counted as older.
    EXPECT_EQ(outcome.records, 1u);
    EXPECT_EQ(outcome.olderRecords, 2u);
    Register register_ = OpenRegister();
    EXPECT_EQ(register_.Status().dataDate, "2026-12-01");
    EXPECT_EQ(EntryFound(register_.FindByNumber(current.corporateNumber))->name, "株式会社新名");
    EXPECT_TRUE(EntryFound(register_.FindByNumber(removedLongAgo.corporateNumber)));
    EXPECT_TRUE(EntryFound(register_.FindByNumber(added.corporateNumber)));
}

// Every kind of change a diff brings, given after the full file or alone on the register there is.
class RegisterDiffTest : public RegisterFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(RegisterDiffTest, DiffsChangeTheRegisterInOrder) {
    // True imports the full file first and then both diffs in one run. False imports all three
    // files in one run.
    const bool alone = GetParam();
    const Rows full{Corporation(1, "株式会社旧名"), Corporation(2, "株式会社移転"),
                    Corporation(3, "株式会社閉鎖"), Corporation(4, "株式会社削除"),
                    Corporation(5, "株式会社そのまま")};
    DownloadRow renamed = full[0];
    renamed.process = "11";
    renamed.name = "株式会社新名";
    renamed.updateDate = "2026-12-01";
    DownloadRow moved = full[1];
    moved.process = "12";
    moved.prefectureCode = "27";
    moved.cityCode = "127";
    moved.prefectureName = "大阪府";
    moved.cityName = "大阪市北区";
    moved.changeDate = "2026-12-01";
    DownloadRow closed = full[2];
    closed.process = "21";
    closed.closeDate = "2026-11-30";
    closed.closeCause = "01";
    closed.successorCorporateNumber = full[4].corporateNumber;
    DownloadRow removed = full[3];
    removed.process = "99";
    // Sequence 0 gives a number that is not among the full file's five.
    DownloadRow added = Corporation(0, "株式会社新設");
    added.updateDate = "2026-12-01";
    // A correction of the past record: the current one stays.
    DownloadRow history = full[4];
    history.process = "71";
    // A record whose latest flag is "0" is counted as history and never replaces the current
    // entry.
    history.latest = "0";
    history.name = "株式会社むかし";
    const Rows firstDiff{renamed, moved, closed, removed, added, history};
    // The second diff renames the same corporation again a day later, in a zipped file.
    DownloadRow renamedAgain = renamed;
    renamedAgain.name = "株式会社新名２";
    renamedAgain.updateDate = "2026-12-02";
    const Rows secondDiff{renamedAgain};

    const auto fullFile = Write("13_tokyo_all_20261130.csv", full);
    const auto diff1 = Write("diff_20261201.csv", firstDiff);
    const auto diff2 = Write("diff_20261202.zip", secondDiff,
                             Edition(test::DownloadFileOptions::Encoding::Utf8, false, true));
    ImportOutcome outcome;
    if (alone) {
        ImportOrFail({fullFile});
        outcome = Import({diff1, diff2});
    } else {
        outcome = Import({fullFile, diff1, diff2});
    }
    ASSERT_EQ(outcome.end, ImportOutcome::End::Completed) << Describe(outcome.failure);
    // The five rows are the full file's five, less the removed one, plus the added one.
    EXPECT_EQ(outcome.historyRecords, 1u);
    EXPECT_EQ(outcome.registerRows, 5u);
    EXPECT_EQ(outcome.dataDate, "2026-12-02");
    EXPECT_EQ(Leftovers(), std::set<std::string>{});

    Register register_ = OpenRegister();
    EXPECT_EQ(register_.Status().rows, 5u);
    EXPECT_EQ(register_.Status().dataDate, "2026-12-02");
    EXPECT_EQ(register_.Status().files,
              (std::vector<std::string>{"13_tokyo_all_20261130.csv", "diff_20261201.csv",
                                        "diff_20261202.zip"}));
    const struct {
        const DownloadRow* row;
        std::int64_t position;
    } kept[] = {{&renamedAgain, 1}, {&moved, 2}, {&closed, 3}, {&full[4], 5}, {&added, 6}};
    for (const auto& k : kept) {
        EXPECT_EQ(EntryFound(register_.FindByNumber(k.row->corporateNumber)),
                  EntryOf(*k.row, k.position))
            << k.row->name;
    }
    EXPECT_FALSE(EntryFound(register_.FindByNumber(removed.corporateNumber)));

    const struct {
        const char* prefecture;
        const char* city;
        const char* name;
        Rows expected;
    } names[] = {
        {"13", "101", "株式会社旧名", {}},
        {"13", "101", "株式会社新名", {}},
        {"13", "101", "株式会社新名２", {renamedAgain}},
        {"13", "101", "株式会社移転", {}},
        {"27", "127", "株式会社移転", {moved}},
        {"13", "101", "株式会社閉鎖", {closed}},
        {"13", "101", "株式会社削除", {}},
        {"13", "101", "株式会社むかし", {}},
        {"13", "101", "株式会社そのまま", {full[4]}},
        {"13", "101", "株式会社新設", {added}},
    };
    for (const auto& c : names) {
        EXPECT_EQ(NumbersOf(FindByName(register_, c.prefecture, c.city, c.name)),
                  NumbersOf(c.expected))
            << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(AfterTheFullOrAlone, RegisterDiffTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "alone" : "after_full"; });

// Renamed to a name listed earlier: the renamed corporation keeps its place, a new one comes last.
TEST_F(RegisterImportTest, ListingOrderFollowsTheFullFileThenNewCorporations) {
    const Rows full{Corporation(1, "株式会社同名"), Corporation(2, "株式会社別名"),
                    Corporation(3, "株式会社同名")};
    DownloadRow renamed = full[1];
    renamed.process = "11";
    renamed.name = "株式会社同名";
    const DownloadRow added = Corporation(0, "株式会社同名");
    ImportOrFail({Write("13_tokyo_all_20261130.csv", full)});
    // The added row comes before the renamed one in the diff, yet the renamed corporation keeps
    // its full-file place 2 and the added one comes last at 4.
    ImportOrFail({Write("diff_20261201.csv", {added, renamed})});
    Register register_ = OpenRegister();
    EXPECT_EQ(NumbersOf(FindByName(register_, "13", "101", "株式会社同名")),
              NumbersOf(Rows{full[0], renamed, full[2], added}));
}

// What Register::Open refuses, each with its own failure.
TEST_F(RegisterImportTest, RegisterRefusesWhatIsNotACurrentRegister) {
    ImportOrFail({Write("13_tokyo_all_20261130.csv", {Corporation(1, "一")})});
    const std::string good = test::ReadBytes(paths_.registerFile);

    const auto otherLayout = dir_ / "other_layout.db";
    test::WriteBytes(otherLayout, good);
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(PathText(otherLayout).c_str(), &connection), SQLITE_OK);
    // Layout "0" marks a register of another layout while leaving the rest of the file valid.
    ASSERT_EQ(sqlite3_exec(connection, "UPDATE meta SET value = '0' WHERE key = 'layout'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(connection);

    const auto garbage = dir_ / "garbage.db";
    test::WriteBytes(garbage, std::string(8192, 'x'));
    const auto empty = dir_ / "empty.db";
    // SQLite opens an empty file as an empty database. It therefore lands in the same code as the
    // reference database, which lacks the register's tables.
    test::WriteBytes(empty, "");
    const auto header = dir_ / "header_broken.db";
    // Replaces the first 15 bytes of SQLite's header string, so the rest of the file is intact but
    // the header is not.
    test::WriteBytes(header, "SQLite format 2" + good.substr(15));
    const auto reference = dir_ / "reference.db";
    // Copied so that opening it cannot touch the shared file.
    std::filesystem::copy_file(VELMORA_REFERENCE_DB, reference);

    const struct {
        std::filesystem::path path;
        FailureCode code;
    } cases[] = {
        {dir_ / "missing.db", FailureCode::RegisterMissing},
        {otherLayout, FailureCode::RegisterOtherLayout},
        {garbage, FailureCode::RegisterDamaged},  // SQLite: not a database
        {empty, FailureCode::RegisterUnreadable},
        {header, FailureCode::RegisterDamaged},
        {reference, FailureCode::RegisterUnreadable},  // SQLite, but not a register
        {dir_.Path(), FailureCode::RegisterUnreadable},
    };
    for (const auto& c : cases) {
        auto opened = Register::Open(c.path);
        ASSERT_TRUE(!opened.has_value()) << c.path;
        const Failure& failure = opened.error();
        EXPECT_EQ(failure.code, c.code) << c.path;
        // Every failure detail begins with the path it concerns.
        EXPECT_TRUE(failure.detail.starts_with(c.path.string())) << failure.detail;
        // Reading the status alone must refuse with the same code as opening.
        const auto status = ReadRegisterStatus(c.path);
        ASSERT_TRUE(!status.has_value());
        EXPECT_EQ(status.error().code, c.code) << c.path;
    }
    // Opening a missing register must not leave an empty database behind.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing.db")) << "opening creates nothing";
}

// A register of the layout before lacks the close cause, the change date and the address abroad:
// a diff cannot bring them, a full file imported again can.
TEST_F(RegisterImportTest, ARegisterOfTheLayoutBeforeIsImportedAgainFromAFullFile) {
    DownloadRow closed = Corporation(1, "株式会社閉鎖");
    closed.closeDate = "2024-03-31";
    closed.closeCause = "21";
    const auto fullFile = Write("13_tokyo_all_20261130.csv", {closed});
    ImportOrFail({fullFile});
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(PathText(paths_.registerFile).c_str(), &connection), SQLITE_OK);
    // Layout "2" stands for the layout before the current one.
    ASSERT_EQ(sqlite3_exec(connection, "UPDATE meta SET value = '2' WHERE key = 'layout'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(connection);

    const auto opened = Register::Open(paths_.registerFile);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().code, FailureCode::RegisterOtherLayout);
    DownloadRow added = Corporation(2, "株式会社新設");
    added.updateDate = "2026-12-01";
    // A diff is refused on such a register with the same layout failure, since it could not bring
    // back the missing fields.
    const ImportOutcome diff = Import({Write("diff_20261201.csv", {added})});
    EXPECT_EQ(diff.end, ImportOutcome::End::Refused);
    ASSERT_TRUE(diff.failure.has_value());
    EXPECT_EQ(diff.failure->code, FailureCode::RegisterOtherLayout);

    // A full file rebuilds the register in the current layout, and the close cause is kept again.
    ImportOrFail({fullFile});
    Register register_ = OpenRegister();
    EXPECT_EQ(EntryFound(register_.FindByNumber(closed.corporateNumber)), EntryOf(closed, 1));
}

// Each lookup runs once per list row; none may read the whole table. Only the lookups without a
// city sort, and only the few rows of one name.
TEST_F(RegisterImportTest, LookupsSearchAnIndex) {
    ImportOrFail({Write("13_tokyo_all_20261130.csv", {Corporation(1, "一")})});
    namespace statements = register_statements;
    const struct {
        const char* sql;
        bool sorts;
    } cases[] = {
        {statements::kByNumber, false},
        {statements::kByNameInCity, false},
        {statements::kByNameInPrefecture, true},
        {statements::kByName, true},
        {statements::kReplace, false},
        {statements::kRemove, false},
        {statements::kHasNumber, false},
        {statements::kByTolerantKeyInCity, false},
        {statements::kByTolerantKeyInPrefecture, true},
        {statements::kByTolerantKey, true},
    };
    for (const auto& c : cases) {
        // Each statement is only planned, never run, so its parameters need no values.
        const std::vector<std::string> steps = PlanSteps(paths_.registerFile, c.sql);
        ASSERT_FALSE(steps.empty()) << c.sql;
        // SEARCH means an index narrows the rows, whereas SCAN would read them all.
        EXPECT_TRUE(steps.front().starts_with("SEARCH")) << c.sql << "\n  " << steps.front();
        // A statement that sorts has exactly one more step, the temporary B-tree for ORDER BY. Any
        // other extra step fails the count.
        EXPECT_EQ(steps.size(), c.sorts ? 2u : 1u) << c.sql;
        if (c.sorts) {
            EXPECT_EQ(steps.back(), "USE TEMP B-TREE FOR ORDER BY") << c.sql;
        }
    }
}

// The repeats of a full file are looked for in the number index alone, in its order: no sort, and
// no number held in memory.
TEST_F(RegisterImportTest, RepeatsAreReadFromTheNumberIndexWithoutASort) {
    ImportOrFail({Write("13_tokyo_all_20261130.csv", {Corporation(1, "一")})});
    std::string steps;
    for (const std::string& step :
         PlanSteps(paths_.registerFile, register_statements::kRepeatedNumbers)) {
        steps += step + "\n";
    }
    // A covering scan of the number index reads numbers in index order without touching the table
    // rows.
    EXPECT_NE(steps.find("SCAN corporations USING COVERING INDEX corporations_number"),
              std::string::npos)
        << steps;
    // No temporary B-tree means no sort and no set of numbers kept in memory.
    EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << steps;
}

}  // namespace
}  // namespace velmora::reg
