#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "common/result.h"
#include "register/download_file.h"

// Reading the invoice publication site's download files (適格請求書発行事業者公表データ).
namespace velmora::reg {

/** Columns of an invoice download row; a row has exactly kInvoiceColumns of them. */
inline constexpr std::size_t kInvoiceColumns = 24;

/** The fields of one invoice row that the invoice data keeps, as UTF-8. */
struct InvoiceRecord {
    /** The registration number's 13 digits, without its "T". */
    std::string number;
    std::string process;  // 01 new, 02 change, 03 expired, 04 revoked, 99 deleted
    std::string kind;     // 1 individual, 2 corporation (associations too)
    std::string latest;   // 1 current, 0 history
    std::string registrationDate;
    std::string updateDate;
    std::string disposalDate;  // 取消
    std::string expireDate;    // 失効
    std::string address;
    std::string name;
    std::string tradeName;
    /** The physical line (1-based) where the record starts. */
    std::size_t line = 0;

    bool operator==(const InvoiceRecord&) const = default;
};

/**
 * Reads an invoice download file record by record: a headerless CSV of 24 columns (RFC 4180
 * quoting, quoted line breaks, CR LF or LF), plain or as the one .csv inside a .zip, read by the
 * same layer as the corporate files (DownloadCsv). The first record must carry "T" and 13 digits
 * in its second column, so another file is refused at once; a later row whose number lacks the
 * "T", is not 13 digits or fails the corporate number's check digit is a BadNumber. A row of
 * another width, or of a kind of person other than 1 or 2, is not invoice data.
 */
class InvoiceReader {
  public:
    /** Fails with InvoiceFileUnreadable or a zip's failure; the detail starts with the path. */
    static Result<InvoiceReader> Open(const std::filesystem::path& path);

    InvoiceReader(InvoiceReader&&) noexcept;
    InvoiceReader& operator=(InvoiceReader&&) noexcept;
    ~InvoiceReader();

    /** As DownloadReader::Next: after End or Failed every further call gives the same step. */
    ReadStep Next(InvoiceRecord& record);
    const velmora::Failure& Failure() const;
    std::uint64_t BytesRead() const;
    std::uint64_t TotalBytes() const;
    /** From the file's name, as for the corporate files: "_all_" is Full, "diff_..." a Diff. */
    DownloadKind Kind() const;

  private:
    struct State;
    explicit InvoiceReader(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

/** Which agency data a download file holds. */
enum class DownloadData { Corporate, Invoice };

/** What a download file is before it is read through. */
struct DownloadFileKinds {
    DownloadData data = DownloadData::Corporate;
    /** What its name says (for a zip of no known name, the name of the .csv inside). */
    DownloadKind kind = DownloadKind::Unknown;
};

/**
 * Tells what a download file is: full or diff by its name (or `forcedKind` unless Unknown), then
 * by its first record which data it holds: 30 columns are the corporate files', 24 with a "T"
 * number the invoice files'. An empty file counts as a corporate one (an empty diff). Fails when
 * the file cannot be read, with DownloadFileKindUnknown for a name that tells neither kind (looked
 * at first, as the imports do), or with DownloadFileUnknownData at the line of a first record of
 * neither shape.
 */
Result<DownloadFileKinds> KindsOfDownloadFile(const std::filesystem::path& path,
                                              DownloadKind forcedKind = DownloadKind::Unknown);

}  // namespace velmora::reg
