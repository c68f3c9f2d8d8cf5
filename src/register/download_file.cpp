/*
 * Turns the rows of a corporate download CSV into DownloadRecord values. Open passes the path and
 * the corporate failure codes to DownloadCsv, and the reader keeps that CSV in a State behind a
 * pointer. Each Next asks the CSV for a row, checks that it has 30 columns, and copies the listed
 * columns into the record through member pointers. The file is refused if its first row's number
 * is not 13 digits, while a later row whose check digit fails comes back as BadNumber and reading
 * goes on. Byte counts, encoding and kind come straight from the CSV.
 */
#include "register/download_file.h"

#include <algorithm>

#include "matching/corporate_number.h"
#include "register/download_csv.h"

namespace velmora::reg {
namespace {

// Pairs a CSV column index, as Assign takes it, with the DownloadRecord string it fills, so Next
// can fill every field in one loop over the table.
struct RecordColumn {
    std::size_t column;
    std::string DownloadRecord::*member;
};

// Columns 0, 3, 7, 12, 17, 21, 22 and 24 to 27 are never read; column 29 is read raw for the
// hidden flag instead of being assigned.
constexpr RecordColumn kRecordColumns[] = {
    {1, &DownloadRecord::corporateNumber},
    {2, &DownloadRecord::process},
    {4, &DownloadRecord::updateDate},
    {5, &DownloadRecord::changeDate},
    {6, &DownloadRecord::name},
    {8, &DownloadRecord::kind},
    {9, &DownloadRecord::prefectureName},
    {10, &DownloadRecord::cityName},
    {11, &DownloadRecord::streetNumber},
    {13, &DownloadRecord::prefectureCode},
    {14, &DownloadRecord::cityCode},
    {15, &DownloadRecord::postCode},
    {16, &DownloadRecord::addressOutside},
    {18, &DownloadRecord::closeDate},
    {19, &DownloadRecord::closeCause},
    {20, &DownloadRecord::successorCorporateNumber},
    {23, &DownloadRecord::latest},
    {28, &DownloadRecord::furigana},
};
// Read raw and compared with "1" exactly, so a value such as "01" leaves hidden false.
constexpr std::size_t kHihyojiColumn = 29;

// Only the length and ASCII digits are tested, not the check digit, so this only tells download
// data apart from other CSVs.
bool IsThirteenDigits(std::string_view text) {
    return text.size() == 13 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// The header only declares State, so it needs no DownloadCsv definition.
struct DownloadReader::State {
    explicit State(DownloadCsv opened) : csv(std::move(opened)) {}
    DownloadCsv csv;
    std::size_t records = 0;  // rows handed out, bad numbers included
};

// A failure from DownloadCsv::Open is passed on unchanged.
Result<DownloadReader> DownloadReader::Open(const std::filesystem::path& path) {
    auto opened = DownloadCsv::Open(path, kCorporateCsvCodes);
    if (!opened) return std::move(opened).error();
    return DownloadReader(std::make_unique<State>(std::move(*opened)));
}

ReadStep DownloadReader::Next(DownloadRecord& record) {
    DownloadCsv& csv = state_->csv;
    switch (csv.Next()) {
        case CsvStep::End:
            return ReadStep::End;
        case CsvStep::Failed:
            return ReadStep::Failed;
        case CsvStep::Row:
            break;
    }
    // A row of any other width fails the whole file at that row's line instead of being skipped.
    if (csv.Columns() != kDownloadColumns) {
        csv.Fail(FailureCode::DownloadFileNotDownloadData, csv.Line());
        return ReadStep::Failed;
    }
    // Every listed field, hidden and line are written on each row, including rows that end as
    // BadNumber.
    for (const RecordColumn& column : kRecordColumns)
        csv.Assign(column.column, record.*column.member);
    record.hidden = csv.Raw(kHihyojiColumn) == "1";
    record.line = csv.Line();
    // A list file or any other CSV is refused at its first row, not counted row by row.
    if (state_->records == 0 && !IsThirteenDigits(record.corporateNumber)) {
        csv.Fail(FailureCode::DownloadFileNotDownloadData, csv.Line());
        return ReadStep::Failed;
    }
    ++state_->records;
    // The check-digit test runs only after the file has been accepted, so a bad number costs one
    // row, not the file.
    return IsValidCorporateNumber(record.corporateNumber) ? ReadStep::Record : ReadStep::BadNumber;
}

DownloadReader::DownloadReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
DownloadReader::DownloadReader(DownloadReader&&) noexcept = default;
DownloadReader& DownloadReader::operator=(DownloadReader&&) noexcept = default;
DownloadReader::~DownloadReader() = default;

const velmora::Failure& DownloadReader::Failure() const { return state_->csv.Failure(); }

std::uint64_t DownloadReader::BytesRead() const { return state_->csv.BytesRead(); }

std::uint64_t DownloadReader::TotalBytes() const { return state_->csv.TotalBytes(); }

DownloadEncoding DownloadReader::Encoding() const { return state_->csv.Encoding(); }

DownloadKind DownloadReader::Kind() const { return state_->csv.Kind(); }

}  // namespace velmora::reg
