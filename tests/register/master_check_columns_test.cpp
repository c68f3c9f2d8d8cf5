#include "register/master_check_columns.h"

#include <gtest/gtest.h>

#include "register_fixture.h"

namespace velmora::reg {
namespace {

using MasterCheckColumnsTest = RegisterFixture;

// The run's register is read when the run gives one, so the official data comes from the same
// register as the lookups; without it the columns open the register file themselves.
TEST_F(MasterCheckColumnsTest, OfficialDataComesFromTheRunsRegisterWhenGivenOne) {
    const DownloadRow held = Corporation(1, "株式会社ベルモラ");
    ImportOrFail({Write("00_zenkoku_all_20261130.csv", {held})});
    Register runRegister = OpenRegister();
    ReferenceDatabase database(VELMORA_REFERENCE_DB);
    MasterCheckSettings elsewhere;
    elsewhere.details = true;
    elsewhere.registerFile = dir_ / "elsewhere" / "corporations.db";

    MasterCheckColumns own(elsewhere, database);
    const Result<void> refused = own.Begin();
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, FailureCode::RegisterMissing);

    MasterCheckColumns shared(elsewhere, database, &runRegister);
    ASSERT_TRUE(shared.Begin().has_value());
    RowRecord record;
    record.corporateNumber = Cp932String(AsCp932(held.corporateNumber));
    Cp932String line;
    RowMatch match;
    RowFacts facts;
    ASSERT_TRUE(shared.AppendValues({record, {}, {}, {}}, line, match, facts).has_value());
    const std::string values = Cp932ToUtf8(BytesOf(line));
    EXPECT_TRUE(values.starts_with(",\"株式会社ベルモラ\",\"東京都千代田区本町1番\",")) << values;
}

}  // namespace
}  // namespace velmora::reg
