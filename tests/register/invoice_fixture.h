/*
 * Test support for invoice-data imports: a gtest fixture that owns a temporary folder holding the
 * invoice data file and its lock, writes invoice CSV files into that folder, runs the import over
 * them under the fixture's own stop token, and reads entries and status back from the data.
 * Registrants builds runs of rows for those files, and PrintTo lets failed expectations show
 * entries. Leftovers relies on every input being a .csv or .zip beside the data, so any other name
 * in the folder is something an import left behind.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "register/invoice_import.h"
#include "register/invoice_store.h"
#include "register_fixture.h"
#include "support/invoice_data.h"

namespace velmora::reg {

using test::InvoicePerson;
using test::InvoiceRow;
using InvoiceRows = std::vector<InvoiceRow>;

// Found by gtest through argument-dependent lookup, so failed checks on entries print these
// fields; the kind prints as its integer value.
inline void PrintTo(const InvoiceEntry& entry, std::ostream* out) {
    *out << "{T" << entry.number << " kind " << static_cast<int>(entry.kind) << " " << entry.name
         << " registered " << entry.registrationDate << " updated " << entry.updateDate
         << " revoked " << entry.disposalDate << " expired " << entry.expireDate << "}";
}

/** The registrants `first`..`first + count - 1` of one kind of person. */
inline InvoiceRows Registrants(InvoicePerson person, std::uint64_t count, std::uint64_t first) {
    InvoiceRows rows;
    // Numbers run from first upward, e.g. count 6 and first 1 give 1 to 6; count 0 gives no rows.
    for (std::uint64_t i = 0; i < count; ++i) rows.push_back(test::Registrant(person, first + i));
    return rows;
}

/** A data folder with its invoice data and lock, and the invoice files written beside. */
class InvoiceFixture : public ::testing::Test {
  protected:
    std::filesystem::path Write(const std::string& name, const InvoiceRows& rows,
                                test::DownloadFileOptions options = {}) {
        const auto path = dir_ / name;
        test::WriteInvoiceFile(path, rows, options);
        return path;
    }

    InvoiceImportOutcome Import(const std::vector<std::filesystem::path>& files,
                                const InvoiceShrinkConfirmation& confirmShrink = {},
                                DownloadKind forcedKind = DownloadKind::Unknown) {
        // No progress callback is passed, and every import of a test shares stop_, so a stop
        // requested before the call makes the import end as stopped; Unknown leaves each file's
        // kind to its name.
        return ImportInvoiceFiles(paths_, files, {}, stop_.get_token(), confirmShrink, forcedKind);
    }

    void ImportOrFail(const std::vector<std::filesystem::path>& files) {
        const InvoiceImportOutcome outcome = Import(files);
        // An ASSERT in a helper ends only the helper, not the calling test.
        ASSERT_EQ(outcome.end, InvoiceImportOutcome::End::Completed) << Describe(outcome.failure);
    }

    /** What the data holds for the number of `row`; nothing when it holds none. */
    std::optional<InvoiceEntry> Find(const InvoiceRow& row) {
        auto opened = InvoiceData::Open(paths_.dataFile);
        // A refused open or lookup adds a failure and returns nothing, so expectations on the
        // result fail as well.
        if (!opened) {
            ADD_FAILURE() << "invoice data refused: " << opened.error().detail;
            return std::nullopt;
        }
        // FindByNumber takes the number without the row's first character, which PrintTo shows as
        // T; the full row number finds nothing.
        auto found = opened->FindByNumber(row.registratedNumber.substr(1));
        if (!found) {
            ADD_FAILURE() << "lookup failed: " << found.error().detail;
            return std::nullopt;
        }
        return *found;
    }

    InvoiceStatus Status() {
        auto status = ReadInvoiceStatus(paths_.dataFile);
        if (!status) {
            ADD_FAILURE() << "no status: " << status.error().detail;
            return {};
        }
        return *status;
    }

    /** The names in the folder that are neither inputs nor the data and its lock. */
    std::set<std::string> Leftovers() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
            const std::string name = entry.path().filename().string();
            if (name != "invoices.db" && name != "invoices.lock" && !name.ends_with(".csv") &&
                !name.ends_with(".zip")) {
                names.insert(name);
            }
        }
        return names;
    }

    // dir_ is declared before paths_, and members initialize in declaration order, so paths_ can
    // name files inside the folder.
    test::TempDir dir_;
    InvoicePaths paths_{dir_ / "invoices.db", dir_ / "invoices.lock"};
    std::stop_source stop_;
};

}  // namespace velmora::reg
