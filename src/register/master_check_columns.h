#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "area/reference_database.h"
#include "lookup/added_columns.h"
#include "register/invoice_store.h"
#include "register/list_comparison.h"
#include "register/register_store.h"

namespace velmora::reg {

/** What a run's added columns are and where their data lives. */
struct MasterCheckSettings {
    /** The register's official data (登録名称 ... データ時点). */
    bool details = false;
    /** The invoice registration (登録番号 ... 取消・失効日) on `asOf`, YYYY-MM-DD. */
    bool invoice = false;
    std::string asOf;
    std::filesystem::path registerFile;
    std::filesystem::path invoiceFile;
};

/**
 * The columns of a supplier master check, from the register and the invoice data. The register
 * is read for the official data, and with the invoice registration alone (when there is one) to
 * know that a number is a corporation's.
 */
class MasterCheckColumns final : public AddedColumns {
  public:
    /**
     * `runRegister`, when the run's lookups read the register, is theirs: the row they have just
     * read is then still in its cache. Otherwise the register is opened here.
     */
    MasterCheckColumns(MasterCheckSettings settings, ReferenceDatabase& database,
                       Register* runRegister = nullptr);

    Result<void> Begin() override;
    void AppendTitles(Cp932String& line) const override;
    Result<void> AppendValues(const AddedColumnsRow& row, Cp932String& line, RowMatch& match,
                              RowFacts& facts) override;
    bool IsCorporationsNumber(std::string_view digits) override;

  private:
    Result<void> AppendDetails(const AddedColumnsRow& row, std::string_view number,
                               const InvoiceEntry* individual, Cp932String& line, RowMatch& match,
                               RowFacts& facts);
    Result<void> AppendInvoice(std::string_view number, Cp932String& line, RowMatch& match,
                               RowFacts& facts);
    /** The registration of `digits`, looked up once for the row's two questions. */
    Result<const InvoiceEntry*> Registration(std::string_view digits);
    /** The register's corporation of `digits`, looked up once for the row's two questions. */
    Result<const RegisterEntry*> Corporation(std::string_view digits);
    Result<bool> RegisterHolds(std::string_view digits);

    MasterCheckSettings settings_;
    ListComparison comparison_;
    Register* runRegister_;
    std::optional<Register> ownRegister_;
    Register* register_ = nullptr;
    std::optional<InvoiceData> invoices_;
    std::string lastDigits_;
    std::optional<InvoiceEntry> lastEntry_;
    std::string lastCorporationDigits_;
    std::optional<RegisterEntry> lastCorporation_;
};

}  // namespace velmora::reg
