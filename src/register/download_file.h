#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "common/result.h"

// Reading the National Tax Agency's corporate number download files (基本3情報ダウンロード).
namespace velmora::reg {

/** Columns of a download row; a row has exactly kDownloadColumns of them. */
inline constexpr std::size_t kDownloadColumns = 30;

/** Raw bytes the reader takes from the file (or the zip entry) at a time. */
inline constexpr std::size_t kDownloadReadBlock = 1u << 20;

/** The longest record the reader accepts, in UTF-8 bytes; a longer one is not download data. */
inline constexpr std::size_t kMaxDownloadRecordBytes = 1u << 20;

/** The register's fields of one download row, as UTF-8. */
struct DownloadRecord {
    std::string corporateNumber;
    std::string process;
    std::string updateDate;
    std::string changeDate;
    std::string name;
    std::string kind;
    std::string prefectureName;
    std::string cityName;
    std::string streetNumber;
    std::string prefectureCode;
    std::string cityCode;
    std::string postCode;
    /** The address of a corporation abroad; the domestic parts are empty then. */
    std::string addressOutside;
    std::string closeDate;
    /** Why it closed: "01", "11", "21" or "31"; empty while it is open. */
    std::string closeCause;
    std::string successorCorporateNumber;
    std::string latest;
    std::string furigana;
    /** hihyoji is "1": the agency's site leaves the record out of its name search. */
    bool hidden = false;
    /** The physical line (1-based) where the record starts. */
    std::size_t line = 0;

    bool operator==(const DownloadRecord&) const = default;
};

/** A full file ("..._all_...") replaces the register; a diff file ("diff_...") updates it. */
enum class DownloadKind { Full, Diff, Unknown };

/** The kind a file name stands for: "_all_" in it is Full, a "diff_" start is Diff. */
DownloadKind DownloadKindOfName(std::string_view fileName);

/**
 * The edition a file came in. Undecided while only ASCII has been read: both editions read the
 * same there.
 */
enum class DownloadEncoding { Undecided, Utf8, Cp932 };

/** What one call of DownloadReader::Next produced. */
enum class ReadStep {
    Record,     // a record
    End,        // the clean end of the file
    BadNumber,  // a well-formed row whose corporate number fails its check; not to be imported
    Failed,     // the file is not download data or cannot be read on; Failure() tells why
};

/**
 * Reads a download file record by record: a headerless CSV of 30 columns (RFC 4180 quoting, CR LF
 * or LF), plain or as the one .csv inside a .zip, in UTF-8 (with or without a byte order mark) or
 * code page 932. Zip or not and the encoding are told by the bytes, never the name. Memory stays
 * bounded by the read block and the longest record, whatever the file's size.
 *
 * The first record must carry a 13-digit corporate number, so a list file or another CSV is
 * refused at once. The first block holding non-ASCII bytes decides the edition: valid UTF-8 makes
 * it UTF-8 to the end, and a later record that is not valid UTF-8 stops the reading; anything else
 * is code page 932. Blank lines are skipped (and counted in the line numbers); an empty file is
 * an empty diff, not a failure.
 */
class DownloadReader {
  public:
    /**
     * Opens a download file. Fails with DownloadFileUnreadable, DownloadZipBroken,
     * DownloadZipWithoutCsv or DownloadZipSeveralCsv; the failure's detail starts with the path.
     */
    static Result<DownloadReader> Open(const std::filesystem::path& path);

    DownloadReader(DownloadReader&&) noexcept;
    DownloadReader& operator=(DownloadReader&&) noexcept;
    ~DownloadReader();

    /**
     * Reads the next row into `record` (filled for Record and BadNumber). After End or Failed,
     * every further call gives the same step.
     */
    ReadStep Next(DownloadRecord& record);

    /**
     * Why Next gave Failed (meaningless before): the detail starts with the path, the line is the
     * physical line concerned.
     */
    const velmora::Failure& Failure() const;

    /** Bytes of CSV read so far (uncompressed for a zip); TotalBytes once the end is reached. */
    std::uint64_t BytesRead() const;
    /** The CSV's size: the file's, or the zip entry's uncompressed size. */
    std::uint64_t TotalBytes() const;

    /** The edition as decided so far. */
    DownloadEncoding Encoding() const;
    /** From the file's name; for a zip of no known name, from the name of the .csv inside. */
    DownloadKind Kind() const;

  private:
    struct State;
    explicit DownloadReader(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

}  // namespace velmora::reg
