#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"
#include "register/download_file.h"

// The CSV layer the agency's download files share: the corporate number files and the invoice
// publication site's files are both headerless RFC 4180 CSV, plain or zipped, read the same way.
namespace velmora::reg {

/** The most columns a row may have; the agency's rows have 24 or 30. */
inline constexpr std::size_t kMaxDownloadColumns = 32;

/** The failures a file's faults take: each kind of data names itself in its texts. */
struct CsvFailureCodes {
    FailureCode unreadable;
    FailureCode notData;
    FailureCode unclosedQuote;
    FailureCode badText;
    FailureCode badShiftJis;
};

inline constexpr CsvFailureCodes kCorporateCsvCodes{
    FailureCode::DownloadFileUnreadable, FailureCode::DownloadFileNotDownloadData,
    FailureCode::DownloadFileUnclosedQuote, FailureCode::DownloadFileBadText,
    FailureCode::DownloadFileBadShiftJis};

inline constexpr CsvFailureCodes kInvoiceCsvCodes{
    FailureCode::InvoiceFileUnreadable, FailureCode::InvoiceFileNotInvoiceData,
    FailureCode::InvoiceFileUnclosedQuote, FailureCode::InvoiceFileBadText,
    FailureCode::InvoiceFileBadShiftJis};

enum class CsvStep { Row, End, Failed };

/**
 * Reads a download file row by row: the bytes of the file or of the one .csv inside a .zip (told
 * by the bytes, never the name), the edition decided by the first block holding non-ASCII bytes
 * (UTF-8 with or without a byte order mark, else code page 932), blank lines skipped and counted.
 * Memory stays bounded by the read block and the longest record. A row of more than
 * kMaxDownloadColumns columns, or one longer than kMaxDownloadRecordBytes, is not download data.
 */
class DownloadCsv {
  public:
    /** Fails with the codes' unreadable, DownloadZipBroken, DownloadZipWithoutCsv or
     * DownloadZipSeveralCsv; the detail starts with the path. */
    static Result<DownloadCsv> Open(const std::filesystem::path& path,
                                    const CsvFailureCodes& codes);

    DownloadCsv(DownloadCsv&&) noexcept;
    DownloadCsv& operator=(DownloadCsv&&) noexcept;
    ~DownloadCsv();

    /** The next row; after End or Failed every further call gives the same. */
    CsvStep Next();
    /** Of the row Next gave: its columns, its first physical line (1-based), a field. */
    std::size_t Columns() const;
    std::size_t Line() const;
    void Assign(std::size_t column, std::string& out) const;
    /** A field's bytes as they stand in the file, doubled quotes still doubled. */
    std::string_view Raw(std::size_t column) const;

    /** Ends the reading with a failure of this file at `line`, as Failed. */
    CsvStep Fail(FailureCode code, std::size_t line);
    const velmora::Failure& Failure() const;
    const CsvFailureCodes& Codes() const;

    std::uint64_t BytesRead() const;
    std::uint64_t TotalBytes() const;
    DownloadEncoding Encoding() const;
    /** From the file's name; for a zip of no known name, from the name of the .csv inside. */
    DownloadKind Kind() const;

  private:
    struct State;
    explicit DownloadCsv(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

}  // namespace velmora::reg
