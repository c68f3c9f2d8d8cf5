// ReferenceDatabase answers its lookups from the tables it read into memory. Here each answer is
// compared with the one the SQL statements it replaced give on a connection of the test's own:
// over every municipality name and its beginnings, generated addresses and odd text, on the built
// database and on a small one with names the country lacks; and the failures on files that are
// no reference database.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "area/area_resolution.h"
#include "area/reference_database.h"
#include "support/answer_fields.h"
#include "support/generated_addresses.h"
#include "support/process.h"
#include "support/test_files.h"
#include "text/encoding.h"
#include "text/half_width.h"

namespace velmora {
namespace {

using Answer = test::AnswerFields;
using test::Dice;
using test::Sjis;

// The lookups as they were: SQL with every parameter bound as UTF-8.
namespace sql {

// ?1: the prefix with % _ \ escaped, then "%".
constexpr const char* kAreaNameOfCityPrefix =
    "SELECT T01_AREA.AreaName FROM T01_AREA INNER JOIN T02_CITY"
    " ON T01_AREA.AreaKey = T02_CITY.AreaKey WHERE T02_CITY.CityName LIKE ?1 ESCAPE '\\'";
constexpr const char* kAreaCode = "SELECT AreaKey FROM T01_AREA WHERE AreaName = ?1";
constexpr const char* kCityCode =
    "SELECT T02_CITY.CityCode FROM T02_CITY INNER JOIN T01_AREA"
    " ON T02_CITY.AreaKey = T01_AREA.AreaKey"
    " WHERE T01_AREA.AreaName = ?1 AND T02_CITY.CityName = ?2";
constexpr const char* kKnownCity =
    "SELECT T02_CITY.CityName FROM T02_CITY INNER JOIN T01_AREA"
    " ON T02_CITY.AreaKey = T01_AREA.AreaKey"
    " WHERE (?1 = '' OR T01_AREA.AreaName = ?1) AND T02_CITY.CityName = ?2";
constexpr const char* kLongestCityAtStart =
    "SELECT T02_CITY.CityName FROM T02_CITY INNER JOIN T01_AREA"
    " ON T02_CITY.AreaKey = T01_AREA.AreaKey"
    " WHERE (?1 = '' OR T01_AREA.AreaName = ?1)"
    " AND T02_CITY.CityName BETWEEN substr(?2, 1, 1) AND ?2"
    " AND substr(?2, 1, length(T02_CITY.CityName)) = T02_CITY.CityName"
    " ORDER BY T02_CITY.CityName DESC LIMIT 1";

}  // namespace sql

// The lookups run as SQL, answering as ReferenceDatabase did: the first row's first column in
// code page 932, a failure naming the file. Statements stay prepared, as they did there, so the
// prefix search is planned again for each prefix it is given.
class SqlLookups {
  public:
    explicit SqlLookups(std::filesystem::path path) : path_(std::move(path)) {}
    ~SqlLookups() {
        for (const auto& [text, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close(connection_);
    }
    SqlLookups(const SqlLookups&) = delete;
    SqlLookups& operator=(const SqlLookups&) = delete;

    Answer AreaNameOfCityPrefix(const std::string& cityPrefix) {
        std::string pattern;
        for (const char c : Cp932ToUtf8(cityPrefix)) {
            if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
            pattern.push_back(c);
        }
        return Query(sql::kAreaNameOfCityPrefix, {pattern + "%"});
    }
    Answer AreaCode(const std::string& areaName) {
        Answer answer = Query(sql::kAreaCode, {Cp932ToUtf8(areaName)});
        if (!answer.value.empty()) {
            char code[16];
            std::snprintf(code, sizeof code, "%02d", std::atoi(answer.value.c_str()));
            answer.value = code;
        }
        return answer;
    }
    Answer CityCode(const std::string& areaName, const std::string& cityName) {
        return Query(sql::kCityCode, {Cp932ToUtf8(areaName), Cp932ToUtf8(cityName)});
    }
    Answer KnownCity(const std::string& areaName, const std::string& cityName) {
        return Query(sql::kKnownCity, {Cp932ToUtf8(areaName), Cp932ToUtf8(cityName)});
    }
    Answer LongestCityAtStart(const std::string& areaName, const std::string& text) {
        return Query(sql::kLongestCityAtStart, {Cp932ToUtf8(areaName), Cp932ToUtf8(text)});
    }

  private:
    Failure DatabaseFailure() const {
        return {FailureCode::DatabaseFailed,
                path_.string() + "\n" + (connection_ ? sqlite3_errmsg(connection_) : "")};
    }

    Answer Query(const char* text, const std::vector<std::string>& parameters) {
        if (connection_ == nullptr && sqlite3_open_v2(path_.c_str(), &connection_,
                                                      SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            Answer failed{{}, DatabaseFailure()};
            sqlite3_close(connection_);
            connection_ = nullptr;
            return failed;
        }
        sqlite3_stmt*& statement = statements_[text];
        if (statement == nullptr &&
            sqlite3_prepare_v2(connection_, text, -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            statement = nullptr;
            return {{}, DatabaseFailure()};
        }
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            sqlite3_bind_text(statement, static_cast<int>(i + 1), parameters[i].data(),
                              static_cast<int>(parameters[i].size()), SQLITE_TRANSIENT);
        }
        Answer answer;
        const int step = sqlite3_step(statement);
        if (step == SQLITE_ROW) {
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            answer.value = Utf8ToCp932(value != nullptr ? value : "");
        } else if (step != SQLITE_DONE) {
            answer.failure = DatabaseFailure();
        }
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return answer;
    }

    std::filesystem::path path_;
    sqlite3* connection_ = nullptr;
    std::map<const char*, sqlite3_stmt*> statements_;
};

// Bytes as a reader can tell them apart: printable ASCII as is, everything else in hex.
std::string Shown(const std::string& bytes) {
    std::string shown = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown.push_back(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            shown += hex;
        }
    }
    return shown + "\" (" + Cp932ToUtf8(bytes) + ")";
}

// Puts a prefecture and a text to every lookup on both sides and keeps the disagreements.
class Comparison {
  public:
    explicit Comparison(const std::filesystem::path& path) : memory_(path), sql_(path) {}

    ReferenceDatabase& Memory() { return memory_; }

    /** Each lookup once per text it is given: asking again would only repeat it. */
    void Compare(const std::string& areaName, const std::string& text) {
        Compare(areaName, text, false);
    }

    /** Each lookup even if asked before: failures must come every time. */
    void CompareAgain(const std::string& areaName, const std::string& text) {
        Compare(areaName, text, true);
    }

    /** With no prefecture, a name no prefecture has, and each name given. */
    void CompareInEveryArea(const std::vector<std::string>& areaNames, const std::string& text) {
        Compare("", text);
        Compare(Sjis("東京"), text);
        for (const std::string& areaName : areaNames) Compare(areaName, text);
    }

    void ExpectNoDifference() const {
        EXPECT_TRUE(differences_.empty())
            << differences_.size() << " differences (of " << compared_ << " answers):\n"
            << [this] {
                   std::string list;
                   for (std::size_t i = 0; i < differences_.size() && i < 20; ++i) {
                       list += differences_[i] + "\n";
                   }
                   return list;
               }();
    }

  private:
    void Compare(const std::string& areaName, const std::string& text, bool again) {
        const auto ask = [&](const char* lookup, const std::string& first,
                             const std::string& second, const auto& memory, const auto& sql) {
            if (!asked_.emplace(lookup, first, second).second && !again) return;
            ++compared_;
            Check(lookup, first, second, memory(), sql());
        };
        ask(
            "AreaNameOfCityPrefix", text, {},
            [&] { return test::Fields(memory_.AreaNameOfCityPrefix(AsCp932(text))); },
            [&] { return sql_.AreaNameOfCityPrefix(text); });
        for (const std::string* name : {&areaName, &text}) {
            ask(
                "AreaCode", *name, {},
                [&] { return test::Fields(memory_.AreaCode(AsCp932(*name))); },
                [&] { return sql_.AreaCode(*name); });
        }
        ask(
            "CityCode", areaName, text,
            [&] { return test::Fields(memory_.CityCode(AsCp932(areaName), AsCp932(text))); },
            [&] { return sql_.CityCode(areaName, text); });
        ask(
            "KnownCity", areaName, text,
            [&] { return test::Fields(memory_.KnownCity(AsCp932(areaName), AsCp932(text))); },
            [&] { return sql_.KnownCity(areaName, text); });
        ask(
            "LongestCityAtStart", areaName, text,
            [&] {
                return test::Fields(memory_.LongestCityAtStart(AsCp932(areaName), AsCp932(text)));
            },
            [&] { return sql_.LongestCityAtStart(areaName, text); });
    }

    void Check(const char* lookup, const std::string& first, const std::string& second,
               const Answer& memory, const Answer& sql) {
        if (memory.value == sql.value && memory.failure == sql.failure) return;
        const auto shownAnswer = [](const Answer& answer) {
            return answer.failure ? "failure " + answer.failure->detail : Shown(answer.value);
        };
        differences_.push_back(std::string(lookup) + "(" + Shown(first) + ", " + Shown(second) +
                               "): memory " + shownAnswer(memory) + ", SQL " + shownAnswer(sql));
    }

    ReferenceDatabase memory_;
    SqlLookups sql_;
    std::set<std::tuple<std::string, std::string, std::string>> asked_;
    std::size_t compared_ = 0;
    std::vector<std::string> differences_;
};

struct CityRow {
    std::string areaName;  // code page 932, as are the others
    std::string name;
};

struct Names {
    std::vector<std::string> areas;
    std::vector<CityRow> cities;
};

Names ReadNames(const std::filesystem::path& path) {
    Names names;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const auto each = [db](const char* text, auto take) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, text, -1, &statement, nullptr), SQLITE_OK) << text;
        while (sqlite3_step(statement) == SQLITE_ROW) take(statement);
        sqlite3_finalize(statement);
    };
    const auto column = [](sqlite3_stmt* statement, int index) {
        return Sjis(reinterpret_cast<const char*>(sqlite3_column_text(statement, index)));
    };
    each("SELECT AreaName FROM T01_AREA",
         [&](sqlite3_stmt* row) { names.areas.push_back(column(row, 0)); });
    each("SELECT AreaName, CityName FROM T02_CITY JOIN T01_AREA USING (AreaKey)",
         [&](sqlite3_stmt* row) {
             names.cities.push_back({column(row, 0), column(row, 1)});
         });
    sqlite3_close(db);
    return names;
}

// The beginnings of a code page 932 text, character by character, the whole text last.
std::vector<std::string> Beginnings(const std::string& cp932) {
    std::vector<std::string> beginnings;
    const std::string utf8 = Cp932ToUtf8(cp932);
    for (std::size_t end = 1; end <= utf8.size(); ++end) {
        if (end == utf8.size() || (static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80) {
            beginnings.push_back(Sjis(utf8.substr(0, end)));
        }
    }
    return beginnings;
}

// Addresses in the shapes bench/address_accuracy.cpp generates: postal codes, full-width digits,
// with and without the prefecture, streets that hold 町, 市 or 地区 again.
struct Address {
    std::string areaName;  // empty when the address leaves it out
    std::string cityName;
    std::string afterArea;  // the municipality and the street
    std::string whole;
};

std::vector<Address> GenerateAddresses(const Names& names, std::size_t count, Dice& dice) {
    const std::vector<std::string>& kPlaces = test::StreetPlaces();
    const auto fullWidth = [](const std::string& ascii) { return test::FullWidth(ascii); };
    std::vector<Address> addresses;
    for (std::size_t i = 0; i < count; ++i) {
        const CityRow& city = dice.Pick(names.cities);
        const std::string a = std::to_string(1 + dice.Below(9));
        const std::string b = std::to_string(1 + dice.Below(30));
        std::string street = dice.Pick(kPlaces);
        switch (dice.Below(4)) {
            case 0:
                street += a + "丁目" + b + "-" + std::to_string(1 + dice.Below(20));
                break;
            case 1:
                street += "地区" + a + "-" + b;
                break;
            case 2:
                street = "大字" + street + b + "番地";
                break;
            default:
                street += a + "条西" + b + "丁目";
                break;
        }
        const bool wide = dice.Percent(30);
        if (wide) street = fullWidth(street);
        Address address;
        address.cityName = city.name;
        address.afterArea = city.name + Sjis(street);
        if (dice.Percent(30)) {
            const std::string postal = "〒" + std::to_string(100 + dice.Below(900)) + "-" +
                                       std::to_string(1000 + dice.Below(9000));
            address.whole = Sjis(wide ? fullWidth(postal) : postal) + (dice.Percent(50) ? " " : "");
        }
        if (dice.Percent(80)) {
            address.areaName = city.areaName;
            address.whole += city.areaName + (dice.Percent(15) ? " " : "");
        }
        address.whole += address.afterArea;
        addresses.push_back(std::move(address));
    }
    return addresses;
}

// Text no address list should hold but any may: Latin letters in both cases, LIKE's wildcards
// and escape, NUL, bytes that are no code page 932 character, characters whose second byte is \,
// and the two codes of ≒.
std::vector<std::string> OddTexts(const Names& names, std::size_t count, Dice& dice) {
    std::vector<std::string> pieces = {
        "a",          "A",          "z",        "Z",        "@",
        "[",          "`",          "\\",       "%",        "_",
        "!",          "1",          "-",        " ",        std::string(1, '\0'),
        "\x81",       "\xFF",       "\x80",     "\xA0",     "\xB1",
        "\x87\x90",   "\x81\xE0",   Sjis("市"), Sjis("区"), Sjis("町"),
        Sjis("村"),   Sjis("郡"),   Sjis("十"), Sjis("ソ"), Sjis("府中"),
        Sjis("札幌"), Sjis("試験"), Sjis("ヶ"), Sjis("ａ"), Sjis("Ａ")};
    std::vector<std::string> texts = {"", std::string(1, '\0'), "%", "_", "\\", "@"};
    while (texts.size() < count) {
        std::string text;
        const std::size_t length = 1 + dice.Below(6);
        for (std::size_t i = 0; i < length; ++i) {
            const bool name = dice.Percent(25);
            const std::string& piece = name ? dice.Pick(names.cities).name : dice.Pick(pieces);
            text += name && dice.Percent(50) ? dice.Pick(Beginnings(piece)) : piece;
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

void CompareOverNames(Comparison& comparison, const Names& names) {
    for (const CityRow& city : names.cities) {
        for (const std::string& beginning : Beginnings(city.name)) {
            comparison.Compare("", beginning);
            comparison.Compare(city.areaName, beginning);
        }
        comparison.CompareInEveryArea(names.areas, city.name);
    }
    for (const std::string& area : names.areas) {
        for (const std::string& beginning : Beginnings(area)) comparison.Compare(beginning, "");
    }
}

void CompareOverAddresses(Comparison& comparison, const Names& names, std::size_t count,
                          Dice& dice) {
    AreaResolution resolution(comparison.Memory());
    for (const Address& address : GenerateAddresses(names, count, dice)) {
        // What the resolution asks: the suffix rule's cut, the text after the prefecture, then
        // the codes of what it found.
        const std::string halfWidth(BytesOf(ToHalfWidth(AsCp932(address.afterArea))));
        for (const std::string& rest : {address.afterArea, halfWidth}) {
            const std::string city(BytesOf(CityBySuffix(AsCp932(rest))));
            comparison.Compare(address.areaName, rest);
            comparison.Compare(address.areaName, city);
            comparison.Compare("", city);
        }
        comparison.Compare(address.areaName, address.cityName);
        comparison.Compare("", address.whole);
        ASSERT_TRUE(resolution.SplitAddress(AsCp932(address.whole)).has_value());
        comparison.Compare(std::string(BytesOf(resolution.RowArea())),
                           std::string(BytesOf(resolution.RowCity())));
    }
}

void CompareOverOddTexts(Comparison& comparison, const Names& names, std::size_t count,
                         Dice& dice) {
    std::vector<std::string> areas = names.areas;
    areas.push_back(std::string(1, '\0'));
    for (const std::string& text : OddTexts(names, count, dice)) {
        comparison.Compare("", text);
        comparison.Compare(dice.Pick(areas), text);
        comparison.Compare(text, dice.Pick(names.cities).name);
    }
}

TEST(ReferenceAnswers, BuiltDatabaseAnswersAsItsStatementsDid) {
    const Names names = ReadNames(VELMORA_REFERENCE_DB);
    ASSERT_FALSE(names.cities.empty());
    Comparison comparison(VELMORA_REFERENCE_DB);
    Dice dice(20240601);
    CompareOverNames(comparison, names);
    CompareOverAddresses(comparison, names, 3000, dice);
    CompareOverOddTexts(comparison, names, 2000, dice);
    comparison.ExpectNoDifference();
}

// Names that tell the orders apart: equal but for Latin case, in several prefectures in an order
// their keys do not follow, around the bytes LIKE's case rule stops at (@ before A, [ and ` after
// Z), the wildcards and escape of LIKE, and characters code page 932 has two codes for.
constexpr const char* kSmallAreaCsv =
    "AreaKey,AreaName\n12,千葉県\n13,東京都\n34,広島県\n40,福岡県\n";
constexpr const char* kSmallCityCsv =
    "AreaKey,CityName,CityCode\n"
    "34,!市,201\n"
    "13,!市,202\n"
    "12,市川市,203\n"
    "12,市原市,219\n"
    "34,府中市,208\n"
    "13,府中市,206\n"
    "13,試験市,901\n"
    "13,試験市北区,902\n"
    "13,%市,903\n"
    "13,_町,904\n"
    "40,a市,905\n"
    "13,A市,906\n"
    "13,AB市,907\n"
    "12,ab町,908\n"
    "13,@市,909\n"
    "12,[市,910\n"
    "40,`市,911\n"
    "13,\\市,912\n"
    "34,Z村,913\n"
    "40,z村,914\n"
    "13,十和田市,915\n"
    "40,ｱｲ町,916\n"
    "12,ヶ町,917\n"
    "40,≒市,918\n"
    "12,髙森町,919\n";

TEST(ReferenceAnswers, NamesTheCountryLacksAnswerAsTheStatementsDid) {
    test::TempDir dir;
    test::WriteBytes(dir / "area.csv", kSmallAreaCsv);
    test::WriteBytes(dir / "city.csv", kSmallCityCsv);
    const test::ProcessResult built =
        test::RunProgram(VELMORA_MAKE_REFERENCE_DB,
                         {"--area", (dir / "area.csv").string(), "--city",
                          (dir / "city.csv").string(), "--output", (dir / "vlm_data.db").string()},
                         dir.Path());
    ASSERT_EQ(built.exitCode, 0) << built.err;

    const Names names = ReadNames(dir / "vlm_data.db");
    ASSERT_FALSE(names.cities.empty());
    Comparison comparison(dir / "vlm_data.db");
    Dice dice(7);
    CompareOverNames(comparison, names);
    for (const char* text : {"",  "a", "A",  "AB", "aB", "Ab市", "z",  "Z",   "@",  "[",
                             "`", "!", "\\", "%",  "_",  "%%",   "_%", "\\%", "a%", "A_"}) {
        comparison.CompareInEveryArea(names.areas, Sjis(text));
    }
    // Characters code page 932 has two codes for: a name given in the other code is known, and
    // answered in the code its own name converts to.
    for (const char* text : {"\x87\x90\x8E\x73", "\xEE\xE0\x90\x58\x92\xAC", "\xEE\xE0"}) {
        comparison.CompareInEveryArea(names.areas, text);
    }
    CompareOverOddTexts(comparison, names, 4000, dice);
    comparison.ExpectNoDifference();
}

// A file that is no reference database fails every lookup with the library's words for the table
// the lookup's statement named first, every time it is asked.
TEST(ReferenceAnswers, UnusableFilesFailAsTheStatementsDid) {
    test::TempDir dir;
    test::WriteBytes(dir / "text.db", "this is not a database, just text long enough to be read");
    test::WriteBytes(dir / "empty.db", "");
    const auto withTables = [&dir](const char* name, const char* schema) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open((dir / name).c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK) << schema;
        sqlite3_close(db);
        return dir / name;
    };
    const std::array<std::filesystem::path, 5> files = {
        dir / "missing.db",
        dir / "text.db",
        dir / "empty.db",
        withTables("areas-only.db",
                   "CREATE TABLE T01_AREA (AreaKey INTEGER PRIMARY KEY, AreaName TEXT);"
                   "INSERT INTO T01_AREA VALUES (13, '東京都');"),
        withTables("cities-only.db",
                   "CREATE TABLE T02_CITY (AreaKey INTEGER, CityName TEXT, CityCode TEXT);"
                   "INSERT INTO T02_CITY VALUES (13, '千代田区', '101');"),
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        Comparison comparison(file);
        for (int round = 0; round < 2; ++round) {
            for (const char* text : {"", "東京都", "千代田区", "千代田区千代田1-1"}) {
                comparison.CompareAgain(Sjis("東京都"), Sjis(text));
            }
        }
        comparison.ExpectNoDifference();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.db"));
}

}  // namespace
}  // namespace velmora
