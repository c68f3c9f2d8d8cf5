#pragma once

#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system_files.h"
#include "text/encoding.h"

// Makes corporate number download files (基本3情報ダウンロード) for tests and benchmarks. No test
// framework here: a benchmark writes its national file with it too.
namespace velmora::test {

/** `base` (12 digits) with its check digit in front: a valid corporate number. */
inline std::string CorporateNumberFrom(std::string_view base) {
    if (base.size() != 12) throw std::invalid_argument("a corporate number base has 12 digits");
    int sum = 0;
    for (int n = 1; n <= 12; ++n) sum += (base[12 - n] - '0') * (n % 2 == 1 ? 1 : 2);
    return static_cast<char>('0' + 9 - sum % 9) + std::string(base);
}

/** The valid corporate number of a serial: its base is the serial in 12 digits. */
inline std::string CorporateNumberFrom(std::uint64_t serial) {
    char base[13];
    std::snprintf(base, sizeof base, "%012llu",
                  static_cast<unsigned long long>(serial % 1000000000000ull));
    return CorporateNumberFrom(std::string_view(base, 12));
}

/** One row of a download file: all 30 columns as UTF-8, by default a valid current record. */
struct DownloadRow {
    std::string sequenceNumber = "1";
    std::string corporateNumber = "4010001087461";
    std::string process = "01";
    std::string correct = "0";
    std::string updateDate = "2018-04-02";
    std::string changeDate = "2015-10-05";
    std::string name = "株式会社ベルモラ商事";
    std::string nameImageId;
    std::string kind = "301";
    std::string prefectureName = "東京都";
    std::string cityName = "千代田区";
    std::string streetNumber = "丸の内１丁目１－１";
    std::string addressImageId;
    std::string prefectureCode = "13";
    std::string cityCode = "101";
    std::string postCode = "1000005";
    std::string addressOutside;
    std::string addressOutsideImageId;
    std::string closeDate;
    std::string closeCause;
    std::string successorCorporateNumber;
    std::string changeCause;
    std::string assignmentDate = "2015-10-05";
    std::string latest = "1";
    std::string enName;
    std::string enPrefectureName;
    std::string enCityName;
    std::string enAddressOutside;
    std::string furigana = "ベルモラショウジ";
    std::string hihyoji = "0";
};

/** The columns in file order. */
inline constexpr std::string DownloadRow::*kDownloadRowColumns[] = {
    &DownloadRow::sequenceNumber,
    &DownloadRow::corporateNumber,
    &DownloadRow::process,
    &DownloadRow::correct,
    &DownloadRow::updateDate,
    &DownloadRow::changeDate,
    &DownloadRow::name,
    &DownloadRow::nameImageId,
    &DownloadRow::kind,
    &DownloadRow::prefectureName,
    &DownloadRow::cityName,
    &DownloadRow::streetNumber,
    &DownloadRow::addressImageId,
    &DownloadRow::prefectureCode,
    &DownloadRow::cityCode,
    &DownloadRow::postCode,
    &DownloadRow::addressOutside,
    &DownloadRow::addressOutsideImageId,
    &DownloadRow::closeDate,
    &DownloadRow::closeCause,
    &DownloadRow::successorCorporateNumber,
    &DownloadRow::changeCause,
    &DownloadRow::assignmentDate,
    &DownloadRow::latest,
    &DownloadRow::enName,
    &DownloadRow::enPrefectureName,
    &DownloadRow::enCityName,
    &DownloadRow::enAddressOutside,
    &DownloadRow::furigana,
    &DownloadRow::hihyoji,
};

/**
 * All: every value in quotes. None: no value in quotes, even one that needs them (which makes a
 * broken row on purpose). AsNeeded: only values holding a comma, a quote or a line break.
 */
enum class Quoting { All, None, AsNeeded };

/** Appends one CSV value to `out`, in quotes when `quote` says so, its quotes doubled. */
inline void AppendCsvValue(std::string& out, const std::string& value, bool quote) {
    if (!quote) {
        out.append(value);
        return;
    }
    out.push_back('"');
    for (std::size_t start = 0;;) {
        const std::size_t q = value.find('"', start);
        if (q == std::string::npos) {
            out.append(value, start);
            break;
        }
        out.append(value, start, q + 1 - start).push_back('"');
        start = q + 1;
    }
    out.push_back('"');
}

/** Whether `quoting` puts `value` in quotes. */
inline bool QuotesValue(Quoting quoting, const std::string& value) {
    return quoting == Quoting::All ||
           (quoting == Quoting::AsNeeded && value.find_first_of(",\"\r\n") != std::string::npos);
}

/** Appends one row, without its line end, to `out`. */
inline void AppendDownloadLine(std::string& out, const DownloadRow& row, Quoting quoting) {
    bool first = true;
    for (const auto column : kDownloadRowColumns) {
        if (!first) out.push_back(',');
        first = false;
        AppendCsvValue(out, row.*column, QuotesValue(quoting, row.*column));
    }
}

inline std::string DownloadLine(const DownloadRow& row, Quoting quoting = Quoting::AsNeeded) {
    std::string line;
    AppendDownloadLine(line, row, quoting);
    return line;
}

/** How a download file is written. */
struct DownloadFileOptions {
    enum class Encoding { Utf8, Cp932 };
    Encoding encoding = Encoding::Utf8;
    bool byteOrderMark = false;  // UTF-8 only
    Quoting quoting = Quoting::AsNeeded;
    std::string_view lineEnd = "\r\n";
    bool lastLineEnd = true;  // false: the last row has no line end
    /** Non-empty: the file is a zip holding the CSV under this name. */
    std::string zipEntry;
    /** Deflate level for the zip, 1-9; 0 for libzip's default. */
    int zipLevel = 0;
};

/** Zips `entries` (name, bytes) into `path`, in memory; for small files. */
inline void WriteZip(const std::filesystem::path& path,
                     const std::vector<std::pair<std::string, std::string>>& entries,
                     zip_int32_t method = ZIP_CM_DEFLATE) {
    int error = 0;
    zip_t* archive = zip_open(PathText(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("cannot create " + path.string());
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index =
            source == nullptr ? -1 : zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0 ||
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0) != 0) {
            if (index < 0) zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + name + " to " + path.string());
        }
    }
    // The buffers must live until here: libzip reads them while closing.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path.string());
    }
}

/**
 * Writes a download file row by row, in bounded memory whatever its size: rows gather as UTF-8
 * and go to the file a block at a time (converted to code page 932 a block at a time, so one
 * conversion serves thousands of rows). A zip is made from a temporary CSV beside the file.
 */
class DownloadFileWriter {
  public:
    DownloadFileWriter(std::filesystem::path path, DownloadFileOptions options)
        : path_(std::move(path)), options_(std::move(options)) {
        csvPath_ = path_;
        if (!options_.zipEntry.empty()) csvPath_ += ".csv-part";
        out_.open(csvPath_, std::ios::binary | std::ios::trunc);
        if (!out_) throw std::runtime_error("cannot create " + csvPath_.string());
        if (options_.byteOrderMark) block_.append("\xEF\xBB\xBF");
        block_.reserve(kBlock + 4096);
    }
    ~DownloadFileWriter() {
        if (!finished_) {
            out_.close();
            std::error_code ignored;
            if (!options_.zipEntry.empty()) std::filesystem::remove(csvPath_, ignored);
        }
    }
    DownloadFileWriter(const DownloadFileWriter&) = delete;
    DownloadFileWriter& operator=(const DownloadFileWriter&) = delete;

    void Add(const DownloadRow& row) {
        StartLine();
        AppendDownloadLine(block_, row, options_.quoting);
        if (block_.size() >= kBlock) Flush();
    }

    /** Adds a row made elsewhere (an invoice file's), as UTF-8 without its line end. */
    void AddLine(std::string_view utf8) {
        StartLine();
        block_.append(utf8);
        if (block_.size() >= kBlock) Flush();
    }

    /** Adds a line of bytes as they are (already in the file's encoding), e.g. a broken row. */
    void AddRawLine(std::string_view bytes) {
        StartLine();
        Flush();
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    void Finish() {
        if (lines_ > 0 && options_.lastLineEnd) block_.append(options_.lineEnd);
        Flush();
        out_.close();
        if (!out_) throw std::runtime_error("cannot write " + csvPath_.string());
        finished_ = true;
        if (options_.zipEntry.empty()) return;
        int error = 0;
        zip_t* archive = zip_open(PathText(path_).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (archive == nullptr) throw std::runtime_error("cannot create " + path_.string());
        zip_source_t* source = zip_source_file(archive, PathText(csvPath_).c_str(), 0, 0);
        const zip_int64_t index =
            source == nullptr
                ? -1
                : zip_file_add(archive, options_.zipEntry.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0 ||
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                     static_cast<zip_uint32_t>(options_.zipLevel)) != 0 ||
            zip_close(archive) != 0) {
            if (index < 0) zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot write " + path_.string());
        }
        std::filesystem::remove(csvPath_);
    }

  private:
    static constexpr std::size_t kBlock = 1 << 20;

    void StartLine() {
        if (lines_ > 0) block_.append(options_.lineEnd);
        ++lines_;
    }

    void Flush() {
        if (block_.empty()) return;
        if (options_.encoding == DownloadFileOptions::Encoding::Cp932) {
            const std::string cp932 = Utf8ToCp932(block_);
            out_.write(cp932.data(), static_cast<std::streamsize>(cp932.size()));
        } else {
            out_.write(block_.data(), static_cast<std::streamsize>(block_.size()));
        }
        block_.clear();
    }

    std::filesystem::path path_;
    DownloadFileOptions options_;
    std::filesystem::path csvPath_;
    std::ofstream out_;
    std::string block_;
    std::size_t lines_ = 0;
    bool finished_ = false;
};

/** Writes `rows` as a download file. */
inline void WriteDownloadFile(const std::filesystem::path& path,
                              const std::vector<DownloadRow>& rows,
                              const DownloadFileOptions& options = {}) {
    DownloadFileWriter writer(path, options);
    for (const DownloadRow& row : rows) writer.Add(row);
    writer.Finish();
}

}  // namespace velmora::test
