// Checks the built reference database: its lookups through ReferenceDatabase, as the area
// resolution runs them, and its data and query plans through a read-only connection of its own.

#include <gtest/gtest.h>
#include <iconv.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "area/reference_database.h"
#include "area/reference_statements.h"
#include "support/test_files.h"

namespace velmora {
namespace {

using test::Sjis;

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
using Row = std::vector<std::string>;

class ReferenceDbTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        database_ = std::make_unique<ReferenceDatabase>(VELMORA_REFERENCE_DB);
        sqlite3* raw = nullptr;
        const int opened =
            sqlite3_open_v2(VELMORA_REFERENCE_DB, &raw, SQLITE_OPEN_READONLY, nullptr);
        db_.reset(raw);
        ASSERT_EQ(opened, SQLITE_OK) << VELMORA_REFERENCE_DB << ": " << sqlite3_errmsg(raw);
    }
    static void TearDownTestSuite() {
        db_.reset();
        database_.reset();
    }

    void SetUp() override { ASSERT_NE(db_, nullptr); }

    static Statement Prepare(const std::string& sql, const std::vector<std::string>& params) {
        sqlite3_stmt* raw = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(db_.get());
        Statement statement(raw);
        for (std::size_t i = 0; i < params.size(); ++i) {
            sqlite3_bind_text(raw, static_cast<int>(i + 1), params[i].c_str(), -1,
                              SQLITE_TRANSIENT);
        }
        return statement;
    }

    static std::vector<Row> Query(const std::string& sql,
                                  const std::vector<std::string>& params = {}) {
        const Statement statement = Prepare(sql, params);
        std::vector<Row> rows;
        if (!statement) return rows;
        int step;
        while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
            Row row;
            for (int column = 0; column < sqlite3_column_count(statement.get()); ++column) {
                const unsigned char* text = sqlite3_column_text(statement.get(), column);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(std::move(row));
        }
        EXPECT_EQ(step, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db_.get());
        return rows;
    }

    // The first row's first column; empty when none.
    static std::optional<std::string> First(const std::string& sql) {
        const std::vector<Row> rows = Query(sql);
        if (rows.empty()) return std::nullopt;
        return rows.front().front();
    }

    // A lookup's value, in UTF-8 again; the lookup must not have failed.
    static std::string Value(const ReferenceDatabase::Answer& answer) {
        if (!answer) {
            ADD_FAILURE() << answer.error().detail;
            return {};
        }
        return ToUtf8(*answer);
    }

    static ReferenceDatabase& Database() { return *database_; }

    static inline std::unique_ptr<sqlite3, DatabaseCloser> db_;
    static inline std::unique_ptr<ReferenceDatabase> database_;
};

TEST_F(ReferenceDbTest, PrefecturesAreTheFortySevenInNationalOrder) {
    EXPECT_EQ(Query("SELECT count(*), count(DISTINCT AreaKey), min(AreaKey), max(AreaKey),"
                    " sum(typeof(AreaKey) <> 'integer') FROM T01_AREA"),
              std::vector<Row>({{"47", "47", "1", "47", "0"}}));

    const struct {
        const char* areaName;
        const char* areaCode;
    } cases[] = {
        {"北海道", "01"}, {"青森県", "02"}, {"東京都", "13"},   {"神奈川県", "14"},
        {"京都府", "26"}, {"大阪府", "27"}, {"鹿児島県", "46"}, {"沖縄県", "47"},
        {"東京", ""},     {"架空県", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value(Database().AreaCode(AsCp932(Sjis(c.areaName)))), c.areaCode) << c.areaName;
    }
}

TEST_F(ReferenceDbTest, MunicipalitiesCoverTheWholeCountry) {
    const int count = std::stoi(First("SELECT count(*) FROM T02_CITY").value_or("0"));
    EXPECT_GE(count, 1850);
    EXPECT_LE(count, 1950);
    EXPECT_EQ(First("SELECT count(DISTINCT AreaKey) FROM T02_CITY"), "47");
}

TEST_F(ReferenceDbTest, KnownMunicipalitiesResolveToTheirSiteCodes) {
    const struct {
        const char* areaName;
        const char* cityName;
        const char* cityCode;
    } cases[] = {
        {"東京都", "千代田区", "101"},  // special ward
        {"東京都", "町田市", "209"},    // 町 inside a city's name
        {"東京都", "大島町", "361"},    // island town, no district
        {"東京都", "府中市", "206"},    // same name in two prefectures
        {"広島県", "府中市", "208"},
        {"神奈川県", "横浜市中区", "104"},  // ward of a designated city
        {"北海道", "札幌市中央区", "101"},
        {"静岡県", "浜松市中央区", "138"},  // wards as reorganised in 2024
        {"静岡県", "浜松市浜名区", "139"},
        {"静岡県", "浜松市天竜区", "140"},
        {"北海道", "虻田郡倶知安町", "400"},  // town with its district
        {"北海道", "余市郡余市町", "408"},
        {"三重県", "四日市市", "202"},
        {"千葉県", "市川市", "203"},
        {"鹿児島県", "大島郡与論町", "535"},
        {"沖縄県", "島尻郡北大東村", "358"},  // village
        {"沖縄県", "那覇市", "201"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.areaName) + c.cityName);
        EXPECT_EQ(Value(Database().CityCode(AsCp932(Sjis(c.areaName)), AsCp932(Sjis(c.cityName)))),
                  c.cityCode);
        EXPECT_EQ(Value(Database().KnownCity(AsCp932(Sjis(c.areaName)), AsCp932(Sjis(c.cityName)))),
                  c.cityName);
        EXPECT_EQ(Value(Database().KnownCity(AsCp932(""), AsCp932(Sjis(c.cityName)))), c.cityName);
    }
}

TEST_F(ReferenceDbTest, NamesWithoutAMunicipalityOfTheirOwnAreAbsent) {
    const struct {
        const char* areaName;
        const char* cityName;
    } cases[] = {
        {"神奈川県", "横浜市"},      // designated city: only its wards are listed
        {"北海道", "札幌市"},        // designated city
        {"静岡県", "浜松市"},        // designated city
        {"静岡県", "浜松市中区"},    // ward abolished in 2024
        {"北海道", "色丹郡色丹村"},  // not in the postal list
        {"東京都", "中区"},          // a ward without its city
        {"神奈川県", "千代田区"},    // right name, wrong prefecture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.areaName) + c.cityName);
        EXPECT_EQ(Value(Database().CityCode(AsCp932(Sjis(c.areaName)), AsCp932(Sjis(c.cityName)))),
                  "");
        EXPECT_EQ(Value(Database().KnownCity(AsCp932(Sjis(c.areaName)), AsCp932(Sjis(c.cityName)))),
                  "");
    }
}

TEST_F(ReferenceDbTest, PrefixSearchInfersThePrefecture) {
    const struct {
        const char* cityPrefix;
        const char* areaName;
    } cases[] = {
        {"札幌市中央区", "北海道"},
        {"横浜市", "神奈川県"},  // a designated city still leads to its wards' prefecture
        {"四日市", "三重県"},    // what the address splitter leaves of 四日市市
        {"町田市", "東京都"},
        {"虻田郡倶知安町", "北海道"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value(Database().AreaNameOfCityPrefix(AsCp932(Sjis(c.cityPrefix)))), c.areaName)
            << c.cityPrefix;
    }
}

TEST_F(ReferenceDbTest, LongestKnownNameAtTheStartOfTheTextWins) {
    const struct {
        const char* areaName;
        const char* text;
        const char* cityName;
    } cases[] = {
        {"千葉県", "市川市八幡1-1-1", "市川市"},  // the suffix rule would cut at the first 市
        {"三重県", "四日市市諏訪町1-5", "四日市市"},
        {"", "四日市市諏訪町1-5", "四日市市"},
        {"北海道", "余市郡余市町朝日町4", "余市郡余市町"},
        {"東京都", "町田市原町田地区1", "町田市"},
        {"", "横浜市中区日本大通1", "横浜市中区"},
        {"", "大島町元町1", "大島町"},        // the first character most names share
        {"東京都", "府中市寿町1", "府中市"},  // same name in two prefectures
        {"広島県", "府中市寿町1", "府中市"},
        {"千葉県", "府中市寿町1", ""},       // known, but in another prefecture
        {"東京都", "千代田区", "千代田区"},  // the whole text
        {"神奈川県", "横浜市1", ""},         // a designated city is no municipality of its own
        {"", "架空市1", ""},
        {"", "市", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            Value(Database().LongestCityAtStart(AsCp932(Sjis(c.areaName)), AsCp932(Sjis(c.text)))),
            c.cityName)
            << c.areaName << c.text;
    }
}

TEST_F(ReferenceDbTest, EveryMunicipalityRowIsWellFormed) {
    EXPECT_EQ(Query("SELECT AreaKey, CityName FROM T02_CITY GROUP BY AreaKey, CityName"
                    " HAVING count(*) > 1"),
              std::vector<Row>());
    EXPECT_EQ(Query("SELECT AreaKey, CityCode FROM T02_CITY GROUP BY AreaKey, CityCode"
                    " HAVING count(*) > 1"),
              std::vector<Row>());
    EXPECT_EQ(Query("SELECT CityName, CityCode FROM T02_CITY WHERE typeof(CityCode) <> 'text'"
                    " OR CityCode NOT GLOB '[0-9][0-9][0-9]'"),
              std::vector<Row>());
    EXPECT_EQ(Query("SELECT CityName FROM T02_CITY WHERE substr(CityName, -1)"
                    " NOT IN ('区', '市', '町', '村')"),
              std::vector<Row>());
    EXPECT_EQ(Query("SELECT CityName FROM T02_CITY WHERE typeof(AreaKey) <> 'integer'"
                    " OR AreaKey NOT IN (SELECT AreaKey FROM T01_AREA)"),
              std::vector<Row>());
}

// A designated city listed beside its wards would win prefix searches meant for a ward.
TEST_F(ReferenceDbTest, NoDesignatedCityStandsBesideItsWards) {
    EXPECT_EQ(Query("SELECT city.CityName FROM T02_CITY AS city JOIN T02_CITY AS ward"
                    " ON ward.AreaKey = city.AreaKey AND ward.CityName <> city.CityName"
                    " AND substr(ward.CityName, 1, length(city.CityName)) = city.CityName"
                    " WHERE city.CityName LIKE '%市' AND ward.CityName LIKE '%区'"),
              std::vector<Row>());
}

// The program compares names in code page 932, so a name must come back from it unchanged.
TEST_F(ReferenceDbTest, EveryNameSurvivesCodePage932) {
    const iconv_t toCp932 = iconv_open("CP932", "UTF-8");
    const iconv_t fromCp932 = iconv_open("UTF-8", "CP932");
    ASSERT_NE(toCp932, reinterpret_cast<iconv_t>(-1));
    ASSERT_NE(fromCp932, reinterpret_cast<iconv_t>(-1));
    const auto convert = [](iconv_t converter,
                            const std::string& input) -> std::optional<std::string> {
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        std::string output(input.size() * 2 + 8, '\0');
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = output.data();
        std::size_t outLeft = output.size();
        if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        output.resize(output.size() - outLeft);
        return output;
    };

    const std::vector<Row> names =
        Query("SELECT AreaName FROM T01_AREA UNION ALL SELECT CityName FROM T02_CITY");
    ASSERT_FALSE(names.empty());
    for (const Row& name : names) {
        const std::optional<std::string> cp932 = convert(toCp932, name[0]);
        ASSERT_TRUE(cp932.has_value()) << name[0];
        EXPECT_EQ(convert(fromCp932, *cp932), name[0]);
    }
    iconv_close(toCp932);
    iconv_close(fromCp932);
}

// The lookups are answered from the tables read once per program. Reading them passes over one
// table and finds each row's prefecture by its key: no nested pass and no sort.
TEST_F(ReferenceDbTest, ReadingTheTablesPassesOverEachOnce) {
    for (const char* sql : {reference_statements::kAreas, reference_statements::kCities}) {
        const std::vector<Row> plan = Query(std::string("EXPLAIN QUERY PLAN ") + sql);
        ASSERT_FALSE(plan.empty()) << sql;
        int scans = 0;
        for (const Row& step : plan) {
            const std::string& detail = step.back();
            if (detail.starts_with("SCAN")) ++scans;
            EXPECT_TRUE(detail.starts_with("SCAN") ||
                        (detail.starts_with("SEARCH") && detail.ends_with("(rowid=?)")))
                << sql << "\n  " << detail;
        }
        EXPECT_EQ(scans, 1) << sql;
    }
}

}  // namespace
}  // namespace velmora
