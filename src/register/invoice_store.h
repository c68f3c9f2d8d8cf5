#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

// The invoice data: one SQLite file of the invoice publication site's registrations, beside the
// register, built by ImportInvoiceFiles and read here.
namespace velmora::reg {

/** The kind of person a registration belongs to; associations count as corporations. */
enum class InvoicePersonKind { Individual = 1, Corporation = 2 };

/** One registration as the invoice data holds it; every text UTF-8. */
struct InvoiceEntry {
    /** 13 digits, without the "T". */
    std::string number;
    InvoicePersonKind kind = InvoicePersonKind::Corporation;
    /** YYYY-MM-DD or empty. */
    std::string registrationDate;
    std::string updateDate;
    std::string disposalDate;  // 取消
    std::string expireDate;    // 失効
    /** The published name (individuals publish theirs here). */
    std::string name;
    /** As published; may be empty. */
    std::string address;
    /** May be empty. */
    std::string tradeName;

    bool operator==(const InvoiceEntry&) const = default;
};

/** What the invoice data says of itself. */
struct InvoiceStatus {
    std::string layout;
    /** The newest update date of any record imported (YYYY-MM-DD). */
    std::string dataDate;
    std::uint64_t rows = 0;
    /** Whether each kind has had a full import. */
    bool individualsFull = false;
    bool corporationsFull = false;
    std::uint64_t individualRows = 0;
    std::uint64_t corporationRows = 0;
    /** The files it was built from: the full files, then each diff applied. */
    std::vector<std::string> files;
    /** When the last import ended, ISO 8601 UTC. */
    std::string importedAt;

    bool operator==(const InvoiceStatus&) const = default;
};

/**
 * The invoice data, read only, with prepared statements kept for the connection's life; one
 * thread at a time. Data replaced by an import while open is not seen.
 */
class InvoiceData {
  public:
    /**
     * Opens the invoice data at `path`. Fails with InvoiceDataMissing (no such file),
     * InvoiceDataDamaged (SQLite finds the file damaged), InvoiceDataUnreadable (not invoice data,
     * or it cannot be read) or InvoiceDataOtherLayout (made by another version; import again).
     */
    static Result<InvoiceData> Open(const std::filesystem::path& path);

    InvoiceData(InvoiceData&&) noexcept;
    InvoiceData& operator=(InvoiceData&&) noexcept;
    ~InvoiceData();

    const InvoiceStatus& Status() const;

    /**
     * The registration of a 13-digit number (without "T"); nothing when the data lacks it or for
     * any other text. Fails with InvoiceDataDamaged or InvoiceDataUnreadable.
     */
    Result<std::optional<InvoiceEntry>> FindByNumber(std::string_view thirteenDigits);

  private:
    struct State;
    explicit InvoiceData(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

/** The invoice data's own description, or why there is none (the failures of Open). */
Result<InvoiceStatus> ReadInvoiceStatus(const std::filesystem::path& path);

/** A registration's state on a reference date: 登録, 取消, 失効, 登録前. */
enum class InvoiceState { Registered, Revoked, Expired, NotYetRegistered };

/**
 * The state of `entry` on `date` (YYYY-MM-DD): not yet registered while its registration date is
 * after the date (or unknown); revoked or expired from its disposal or expiry date on (the earlier
 * of the two when both have come); registered otherwise.
 */
InvoiceState InvoiceStateOn(const InvoiceEntry& entry, std::string_view date);

}  // namespace velmora::reg
