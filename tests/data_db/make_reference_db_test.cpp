// Runs the database builder on small sources in a folder of the test's own.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Both prefectures are referenced by the city rows, and code 101 appears under keys 1 and 13, so a
// build succeeds with the same city code in two prefectures; only a repeat within one prefecture
// is refused.
constexpr const char* kAreaCsv = "AreaKey,AreaName\n1,北海道\n13,東京都\n";
constexpr const char* kCityCsv =
    "AreaKey,CityName,CityCode\n1,札幌市中央区,101\n13,千代田区,101\n13,大島町,361\n";

// The exit code starts at -1 so that a result which was never filled in cannot pass as success (0)
// or as a refusal (1 or 2).
struct RunResult {
    int exitCode = -1;
    std::string errorOutput;
};

class MakeReferenceDbTest : public ::testing::Test {
  protected:
    // The file is written in binary so that BOMs and CR LF line ends reach the builder byte for
    // byte. An existing file is overwritten, which lets a test plant the output file before a
    // build.
    fs::path Write(const std::string& name, const std::string& content) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static std::string Read(const fs::path& path) {
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), {});
    }

    // The builder runs with the test folder as its working directory. Only its exit code and error
    // stream are kept; standard output is dropped.
    RunResult Run(const std::vector<std::string>& arguments) {
        const velmora::test::ProcessResult result =
            velmora::test::RunProgram(VELMORA_MAKE_REFERENCE_DB, arguments, folder_.Path());
        return {result.exitCode, result.err};
    }

    // Both sources are rewritten under fixed names on every call, so each build reads only what
    // this call passed. The output always goes to Output() in the same folder.
    RunResult Build(const std::string& areaCsv, const std::string& cityCsv) {
        return Run({"--area", Write("area.csv", areaCsv).string(), "--city",
                    Write("city.csv", cityCsv).string(), "--output", Output().string()});
    }

    fs::path Output() const { return folder_ / "vlm_data.db"; }

    velmora::test::TempDir folder_;
};

// Each row's columns are joined with '|', so a row with 1, integer and 北海道 becomes
// "1|integer|北海道". A statement that fails to prepare records a test failure and yields no rows, so
// the caller's comparison fails too.
std::vector<std::string> Rows(const fs::path& path, const char* sql) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Closes the connection on every return path, including the early one after a failed prepare.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    sqlite3_stmt* statement = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_prepare_v2(raw, sql, -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(raw);
        return rows;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::string row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            if (column > 0) row += '|';
            row += reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        }
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return rows;
}

TEST_F(MakeReferenceDbTest, BuildsBothTablesWithTheirTypes) {
    const RunResult result = Build(kAreaCsv, kCityCsv);
    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;

    // typeof shows how each value was stored: keys must be integers, while codes stay text. ORDER
    // BY rowid keeps the rows in the order of the source.
    EXPECT_EQ(Rows(Output(), "SELECT AreaKey, typeof(AreaKey), AreaName FROM T01_AREA"),
              std::vector<std::string>({"1|integer|北海道", "13|integer|東京都"}));
    EXPECT_EQ(Rows(Output(),
                   "SELECT AreaKey, CityName, CityCode, typeof(CityCode) FROM T02_CITY"
                   " ORDER BY rowid"),
              std::vector<std::string>(
                  {"1|札幌市中央区|101|text", "13|千代田区|101|text", "13|大島町|361|text"}));
    // Appending to a copy gives vlm_data.db.tmp; no such file may remain after a successful build.
    EXPECT_FALSE(fs::exists(fs::path(Output()) += ".tmp"));
}

// Leading zeros are part of the site's code: 001 must not come back as 1.
TEST_F(MakeReferenceDbTest, KeepsCityCodesAsText) {
    ASSERT_EQ(Build(kAreaCsv, "AreaKey,CityName,CityCode\n13,試験市,001\n").exitCode, 0);
    EXPECT_EQ(Rows(Output(), "SELECT CityCode FROM T02_CITY"), std::vector<std::string>({"001"}));
}

// The area source starts with the UTF-8 BOM bytes, and both sources end their lines with CR LF.
// The stored names must carry neither the BOM nor a trailing CR.
TEST_F(MakeReferenceDbTest, ReadsSourcesCheckedOutWithWindowsLineEnds) {
    const RunResult result = Build(
        "\xEF\xBB\xBF"
        "AreaKey,AreaName\r\n13,東京都\r\n",
        "AreaKey,CityName,CityCode\r\n13,千代田区,101\r\n");
    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(Rows(Output(), "SELECT AreaName FROM T01_AREA"),
              std::vector<std::string>({"東京都"}));
    EXPECT_EQ(Rows(Output(), "SELECT CityName, CityCode FROM T02_CITY"),
              std::vector<std::string>({"千代田区|101"}));
}

TEST_F(MakeReferenceDbTest, RefusesFaultySourcesAndKeepsThePreviousDatabase) {
    const struct {
        const char* fault;
        std::string areaCsv;
        std::string cityCsv;
        const char* message;
    } cases[] = {
        {"wrong city header", kAreaCsv, "AreaKey,CityName\n13,千代田区,101\n", "line 1: header"},
        {"missing field", kAreaCsv, "AreaKey,CityName,CityCode\n13,千代田区\n", "line 2"},
        {"comma in a name", kAreaCsv, "AreaKey,CityName,CityCode\n13,千代,田区,101\n", "line 2"},
        {"quoted field", kAreaCsv, "AreaKey,CityName,CityCode\n13,\"千代田区\",101\n",
         "line 2: quoted"},
        {"blank line", kAreaCsv, "AreaKey,CityName,CityCode\n\n13,千代田区,101\n", "line 2: empty"},
        {"two-digit code", kAreaCsv, "AreaKey,CityName,CityCode\n13,千代田区,11\n",
         "line 2: CityCode"},
        {"code with a letter", kAreaCsv, "AreaKey,CityName,CityCode\n13,千代田区,1a1\n",
         "line 2: CityCode"},
        {"key not a number", kAreaCsv, "AreaKey,CityName,CityCode\n1x,千代田区,101\n",
         "line 2: AreaKey"},
        {"key of no prefecture", kAreaCsv, "AreaKey,CityName,CityCode\n14,千代田区,101\n",
         "line 2: FOREIGN KEY"},
        {"name twice in a prefecture", kAreaCsv,
         "AreaKey,CityName,CityCode\n13,千代田区,101\n13,千代田区,102\n", "line 3: UNIQUE"},
        {"code twice in a prefecture", kAreaCsv,
         "AreaKey,CityName,CityCode\n13,千代田区,101\n13,中央区,101\n", "line 3: UNIQUE"},
        {"empty name", kAreaCsv, "AreaKey,CityName,CityCode\n13,,101\n", "line 2: CHECK"},
        {"prefecture twice", "AreaKey,AreaName\n13,東京都\n13,東京都\n", kCityCsv,
         "line 3: UNIQUE"},
        {"prefecture name twice", "AreaKey,AreaName\n13,東京都\n14,東京都\n", kCityCsv,
         "line 3: UNIQUE"},
        {"empty source", "", kCityCsv, "line 1: header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // The output is reset to "previous" before each case, so every refusal is checked against
        // a known old file; if the builder replaced it, Read would show the change.
        Write("vlm_data.db", "previous");
        const RunResult result = Build(c.areaCsv, c.cityCsv);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.errorOutput.find(c.message), std::string::npos) << result.errorOutput;
        EXPECT_EQ(Read(Output()), "previous");
        // The ".tmp" path and its "-journal" companion must both be gone after a refusal, not just
        // the output left untouched.
        EXPECT_FALSE(fs::exists(fs::path(Output()) += ".tmp"));
        EXPECT_FALSE(fs::exists(fs::path(Output()) += ".tmp-journal"));
    }
}

// The error must name the missing file, and no output may be created when a source cannot be
// opened.
TEST_F(MakeReferenceDbTest, ReportsAMissingSource) {
    const RunResult result =
        Run({"--area", (folder_ / "absent.csv").string(), "--city",
             Write("city.csv", kCityCsv).string(), "--output", Output().string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errorOutput.find("absent.csv: cannot open"), std::string::npos);
    EXPECT_FALSE(fs::exists(Output()));
}

// Exit code 2, unlike the 1 that faulty data gives, is expected when --output is absent, when
// --output has no value, or when an option is unknown (--town).
TEST_F(MakeReferenceDbTest, RejectsIncompleteArguments) {
    EXPECT_EQ(Run({"--area", "a.csv", "--city", "c.csv"}).exitCode, 2);
    EXPECT_EQ(Run({"--area", "a.csv", "--city", "c.csv", "--output"}).exitCode, 2);
    EXPECT_EQ(Run({"--area", "a.csv", "--town", "c.csv", "--output", "o.db"}).exitCode, 2);
}

}  // namespace
