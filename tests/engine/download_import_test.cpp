// The import of a mixed set of download files: sorted by content into the register and the
// invoice data, each imported on its own.
#include <gtest/gtest.h>

#include "engine/data_folder.h"
#include "engine/register_service.h"
#include "support/invoice_data.h"
#include "support/test_files.h"

namespace velmora {
namespace {

using reg::ImportOutcome;

// dir_ is declared before folder_, so it is built first; folder_ takes its path as the data folder
// root, and download files are written into that same folder.
class DownloadImportTest : public ::testing::Test {
  protected:
    // Rows are numbered from 10, so each of the count rows is a distinct corporation registrant.
    std::filesystem::path WriteInvoices(const std::string& name, int count) {
        std::vector<test::InvoiceRow> rows;
        for (int i = 0; i < count; ++i) {
            rows.push_back(test::Registrant(test::InvoicePerson::Corporation, 10 + i));
        }
        test::WriteInvoiceFile(dir_ / name, rows);
        return dir_ / name;
    }
    std::filesystem::path WriteCorporate(const std::string& name) {
        test::WriteDownloadFile(dir_ / name, {test::DownloadRow{}});
        return dir_ / name;
    }

    test::TempDir dir_;
    DataFolder folder_{dir_.Path()};
};

TEST_F(DownloadImportTest, EachSetGoesToItsOwnDataOnItsOwn) {
    // With DownloadKind::Unknown each file is sorted by its content, so the file names do not
    // choose the target.
    const auto outcome = ImportDownloadData(
        folder_, {WriteInvoices("h_all_20261130.csv", 3), WriteCorporate("00_all_20261130.csv")},
        reg::DownloadKind::Unknown, {}, {});
    ASSERT_TRUE(outcome.register_ && outcome.invoices);
    EXPECT_EQ(outcome.register_->end, ImportOutcome::End::Completed);
    EXPECT_EQ(outcome.invoices->end, ImportOutcome::End::Completed);
    EXPECT_TRUE(outcome.Completed());
    EXPECT_EQ(RegisterStatusOf(folder_).value().rows, 1u);
    EXPECT_EQ(InvoiceStatusOf(folder_).value().corporationRows, 3u);

    // A refused invoice set leaves the register's import done, and the other way round.
    const auto refused = ImportDownloadData(
        folder_, {WriteCorporate("diff_20261201.csv"), WriteInvoices("h_all_20261231.csv", 1)},
        reg::DownloadKind::Unknown, {}, {});
    ASSERT_TRUE(refused.register_ && refused.invoices);
    EXPECT_EQ(refused.register_->end, ImportOutcome::End::Completed);
    EXPECT_EQ(refused.invoices->end, ImportOutcome::End::Refused);
    EXPECT_EQ(refused.invoices->failure->code, FailureCode::InvoiceWouldShrink);
    EXPECT_FALSE(refused.Completed());
    EXPECT_EQ(InvoiceStatusOf(folder_).value().corporationRows, 3u);
}

TEST_F(DownloadImportTest, AStopBeforeTheSecondSetLeavesItUndone) {
    std::stop_source stop;
    // The stop is requested before the call. The register comes back Stopped and no invoice
    // outcome exists, though the invoice file was listed first, so the register set is taken
    // first.
    stop.request_stop();
    const auto outcome = ImportDownloadData(
        folder_, {WriteInvoices("h_all_20261130.csv", 3), WriteCorporate("00_all_20261130.csv")},
        reg::DownloadKind::Unknown, {}, stop.get_token());
    ASSERT_TRUE(outcome.register_);
    EXPECT_EQ(outcome.register_->end, ImportOutcome::End::Stopped);
    EXPECT_FALSE(outcome.invoices);
    EXPECT_TRUE(outcome.Stopped());
    EXPECT_FALSE(std::filesystem::exists(folder_.InvoiceFile()));
}

TEST_F(DownloadImportTest, AFileThatCannotBeSortedRefusesTheWholeCall) {
    // This header matches neither kind, so the whole call is refused before either import starts,
    // and the valid invoice file is never imported.
    test::WriteBytes(dir_ / "diff_list.csv", "会社名,住所\r\n");
    const auto outcome = ImportDownloadData(
        folder_, {WriteInvoices("h_all_20261130.csv", 3), dir_ / "diff_list.csv"},
        reg::DownloadKind::Unknown, {}, {});
    ASSERT_TRUE(outcome.refused);
    EXPECT_EQ(outcome.refused->code, FailureCode::DownloadFileUnknownData);
    EXPECT_FALSE(outcome.register_ || outcome.invoices);
    EXPECT_FALSE(std::filesystem::exists(folder_.InvoiceFile()));
}

}  // namespace
}  // namespace velmora
