// velmora-cli area: addresses on standard input, their prefectures and municipalities with codes
// on standard output, against the built reference database copied into a data folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "list/list_file.h"
#include "support/process.h"
#include "support/test_files.h"

namespace velmora {
namespace {

using test::Sjis;

// Addresses and what the command writes for each, in UTF-8.
const struct {
    const char* address;
    const char* line;
} kAddresses[] = {
    {"〒100-0001 東京都千代田区千代田1-1",
     "〒100-0001 東京都千代田区千代田1-1\t東京都\t13\t千代田区\t101"},
    // No prefecture: the municipality tells it.
    {"札幌市中央区北1条西2丁目", "札幌市中央区北1条西2丁目\t北海道\t01\t札幌市中央区\t101"},
    // The suffix rule alone would cut at the first 市.
    {"千葉県市川市八幡1-1-1", "千葉県市川市八幡1-1-1\t千葉県\t12\t市川市\t203"},
    // An unknown municipality is kept, without a code.
    {"東京都架空区1-1", "東京都架空区1-1\t東京都\t13\t架空区\t"},
    {"架空県架空市1-1", "架空県架空市1-1\t架空県\t\t架空市\t"},
    {"千代田1-1", "千代田1-1\t\t\t\t"},
    // A prefecture alone narrows to it; a town may leave out its district; a name two
    // prefectures hold, without its prefecture, gets no codes.
    {"大阪府", "大阪府\t大阪府\t27\t\t"},
    {"北海道当別町ビトエ", "北海道当別町ビトエ\t北海道\t01\t当別町\t303"},
    {"府中市宮西町1", "府中市宮西町1\t\t\t府中市\t"},
    // Blank lines stay, with every field empty.
    {"", "\t\t\t\t"},
    // Blanks around the address go, as a run's list cells lose them; the address is shown as read.
    {"  三重県四日市市諏訪町1-5 ", "  三重県四日市市諏訪町1-5 \t三重県\t24\t四日市市\t202"},
};

class CliAreaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(DataDir());
        std::filesystem::copy_file(VELMORA_REFERENCE_DB, DataDir() / "vlm_data.db");
    }

    std::filesystem::path DataDir() const { return dir_ / "db"; }

    /** Runs `velmora-cli area` with `input` as its standard input. */
    test::ProcessResult Area(const std::string& input, std::vector<std::string> arguments = {}) {
        test::WriteBytes(dir_ / "input.txt", input);
        // The shell gives the command the file as its input, then makes way for it.
        arguments.insert(arguments.begin(),
                         {"-c", "exec \"$0\" area \"$@\" < \"$AREA_INPUT\"", VELMORA_CLI});
        return test::ChildProcess("/bin/sh", arguments, dir_.Path(),
                                  {{"AREA_INPUT", (dir_ / "input.txt").string()}})
            .Wait();
    }

    test::ProcessResult AreaWithData(const std::string& input) {
        return Area(input, {"--data-dir", DataDir().string()});
    }

    test::TempDir dir_;
};

std::string Lines(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

TEST_F(CliAreaTest, WritesEachAddressWithItsAreaInUtf8WhateverTheInputEncoding) {
    std::vector<std::string> addresses;
    std::vector<std::string> expected;
    for (const auto& a : kAddresses) {
        addresses.push_back(a.address);
        expected.push_back(a.line);
    }
    const std::string output = Lines(expected, "\n");
    const struct {
        const char* name;
        std::string input;
    } cases[] = {
        {"UTF-8, LF", Lines(addresses, "\n")},
        {"UTF-8, CR LF", Lines(addresses, "\r\n")},
        {"UTF-8 with BOM, CR LF, no break after the last line",
         "\xEF\xBB\xBF" + Lines(addresses, "\r\n") + "千代田1-1"},
        {"Shift-JIS, CR LF", Sjis(Lines(addresses, "\r\n"))},
        {"Shift-JIS, LF", Sjis(Lines(addresses, "\n"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ProcessResult result = AreaWithData(c.input);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const bool lastLineUnbroken = c.input.ends_with("千代田1-1");
        EXPECT_EQ(result.out, output + (lastLineUnbroken ? "千代田1-1\t\t\t\t\n" : ""));
        EXPECT_EQ(result.err, "");
    }
}

// One undecodable byte makes the whole input Shift-JIS, not just its line.
TEST_F(CliAreaTest, EncodingIsDecidedForTheWholeInput) {
    const std::string utf8Line = "東京都千代田区千代田1-1";
    const test::ProcessResult result =
        AreaWithData(utf8Line + "\n" + Sjis("札幌市中央区北1条西2丁目") + "\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string secondLine = "札幌市中央区北1条西2丁目\t北海道\t01\t札幌市中央区\t101\n";
    ASSERT_TRUE(result.out.ends_with("\n" + secondLine)) << result.out;
    EXPECT_TRUE(result.out.starts_with(Cp932ToUtf8(utf8Line) + "\t")) << result.out;
}

TEST_F(CliAreaTest, DataFolderDefaultsToDbBesideTheProgram) {
    const test::ProcessResult result = Area("東京都千代田区千代田1-1\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "東京都千代田区千代田1-1\t東京都\t13\t千代田区\t101\n");
}

// A line longer than a list's record may be is refused before any output, as the list reader
// refuses it, instead of growing without bound.
TEST_F(CliAreaTest, ALineOverTheListLimitIsRefused) {
    const std::string input =
        Lines({"東京都千代田区千代田1-1", std::string(kMaxListLineBytes + 1, 'x')}, "\n");
    const test::ProcessResult result = AreaWithData(input);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "入力の2行目が長すぎます（16MBまで）。\n");
}

TEST_F(CliAreaTest, EmptyInputWritesNothing) {
    const test::ProcessResult result = AreaWithData("");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
}

TEST_F(CliAreaTest, RefusesBadOptionsAndAMissingDataFolder) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"unknown option", {"--list", "a.csv"}, "velmora-cli: unknown option for area: --list\n"},
        {"a file to read", {"addresses.txt"}, "velmora-cli: area reads the addresses from"},
        {"no value", {"--data-dir"}, "velmora-cli: --data-dir needs a value\n"},
        {"missing data folder",
         {"--data-dir", (dir_ / "absent").string()},
         "データフォルダが見つかりません: " + (dir_ / "absent").string() + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ProcessResult result = Area("東京都千代田区千代田1-1\n", c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.starts_with(c.message)) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

// The database is read before any address, so a run that cannot use it writes nothing.
TEST_F(CliAreaTest, UnusableReferenceDatabaseFailsBeforeAnyOutput) {
    const auto database = DataDir() / "vlm_data.db";
    const struct {
        const char* name;
        const char* content;  // nullptr: no file at all
        const char* library;
    } cases[] = {
        {"missing", nullptr, "unable to open database file"},
        {"not a database", "this is not an SQLite file, only some text of no use\n",
         "file is not a database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(database);
        if (c.content != nullptr) test::WriteBytes(database, c.content);
        const test::ProcessResult result = AreaWithData("東京都千代田区千代田1-1\n");
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "参照データベースを読み込めませんでした。\n" + database.string() +
                                  "\n" + c.library + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(std::filesystem::exists(database), c.content != nullptr);
    }
}

}  // namespace
}  // namespace velmora
