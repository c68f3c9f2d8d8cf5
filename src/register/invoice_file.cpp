/*
 * Reads invoice download rows into InvoiceRecord through the same DownloadCsv layer as the
 * corporate files, and also tells before an import what any download file holds.
 * InvoiceReader::Next refuses a row of the wrong width or of a kind other than "1" or "2". It
 * refuses the file when the first row lacks a "T" followed by 13 digits, and it drops the "T"
 * before the check-digit test. KindsOfDownloadFile opens a file with the corporate codes and
 * settles full or diff from the name or the forced kind. It then looks only at the first row's
 * width and the number's leading "T" to choose corporate or invoice data.
 */
#include "register/invoice_file.h"

#include <algorithm>

#include "matching/corporate_number.h"
#include "platform/system_files.h"
#include "register/download_csv.h"

namespace velmora::reg {
namespace {

struct RecordColumn {
    std::size_t column;
    std::string InvoiceRecord::*member;
};

// Columns 0, 3, 5, 12 to 17, 19 to 21 and 23 are not kept; column 1, the number, is read
// separately into State::number.
constexpr RecordColumn kRecordColumns[] = {
    {2, &InvoiceRecord::process},     {4, &InvoiceRecord::kind},
    {6, &InvoiceRecord::latest},      {7, &InvoiceRecord::registrationDate},
    {8, &InvoiceRecord::updateDate},  {9, &InvoiceRecord::disposalDate},
    {10, &InvoiceRecord::expireDate}, {11, &InvoiceRecord::address},
    {18, &InvoiceRecord::name},       {22, &InvoiceRecord::tradeName},
};
constexpr std::size_t kNumberColumn = 1;
// The same column as the kind in the table. It is read raw first so that a bad kind fails the row
// before anything is copied into the record.
constexpr std::size_t kKindColumn = 4;

// Exactly 14 characters: a "T" followed by 13 ASCII digits. The check digit is not tested here.
bool IsRegistrationNumber(std::string_view text) {
    return text.size() == 14 && text[0] == 'T' &&
           std::all_of(text.begin() + 1, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

struct InvoiceReader::State {
    explicit State(DownloadCsv opened) : csv(std::move(opened)) {}
    DownloadCsv csv;
    std::size_t records = 0;  // rows handed out, bad numbers included
    // Holds the number column between steps. Because the record's own fields are assigned only
    // after the width, first-row and kind checks, a refused row leaves the caller's record as it
    // was.
    std::string number;
};

Result<InvoiceReader> InvoiceReader::Open(const std::filesystem::path& path) {
    auto opened = DownloadCsv::Open(path, kInvoiceCsvCodes);
    if (!opened) return std::move(opened).error();
    return InvoiceReader(std::make_unique<State>(std::move(*opened)));
}

ReadStep InvoiceReader::Next(InvoiceRecord& record) {
    DownloadCsv& csv = state_->csv;
    switch (csv.Next()) {
        case CsvStep::End:
            return ReadStep::End;
        case CsvStep::Failed:
            return ReadStep::Failed;
        case CsvStep::Row:
            break;
    }
    // Every refusal fails the whole file with the invoice code at the current line; none is
    // reported as a BadNumber.
    const auto refuse = [&] {
        csv.Fail(FailureCode::InvoiceFileNotInvoiceData, csv.Line());
        return ReadStep::Failed;
    };
    if (csv.Columns() != kInvoiceColumns) return refuse();
    std::string& number = state_->number;
    csv.Assign(kNumberColumn, number);
    // Another CSV is refused at its first row, not counted row by row.
    if (state_->records == 0 && !IsRegistrationNumber(number)) return refuse();
    const std::string_view kind = csv.Raw(kKindColumn);
    // Checked on every row, not only the first, and as raw text, so "01" or a blank kind fails the
    // file.
    if (kind != "1" && kind != "2") return refuse();
    for (const RecordColumn& column : kRecordColumns) {
        csv.Assign(column.column, record.*column.member);
    }
    record.line = csv.Line();
    ++state_->records;
    // A later row whose number lacks the "T" or is not 13 digits keeps its raw text in
    // record.number, for example "1234567890123" without a "T".
    if (!IsRegistrationNumber(number)) {
        record.number = number;
        return ReadStep::BadNumber;
    }
    // Drops the leading "T", so "T1234567890123" becomes "1234567890123", and then applies the
    // corporate check-digit test to the 13 digits.
    record.number.assign(number, 1);
    return IsValidCorporateNumber(record.number) ? ReadStep::Record : ReadStep::BadNumber;
}

InvoiceReader::InvoiceReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
InvoiceReader::InvoiceReader(InvoiceReader&&) noexcept = default;
InvoiceReader& InvoiceReader::operator=(InvoiceReader&&) noexcept = default;
InvoiceReader::~InvoiceReader() = default;

const velmora::Failure& InvoiceReader::Failure() const { return state_->csv.Failure(); }

std::uint64_t InvoiceReader::BytesRead() const { return state_->csv.BytesRead(); }

std::uint64_t InvoiceReader::TotalBytes() const { return state_->csv.TotalBytes(); }

DownloadKind InvoiceReader::Kind() const { return state_->csv.Kind(); }

// Opens with kCorporateCsvCodes whatever the file turns out to hold, so open failures carry the
// corporate codes even for an invoice file.
Result<DownloadFileKinds> KindsOfDownloadFile(const std::filesystem::path& path,
                                              DownloadKind forcedKind) {
    auto opened = DownloadCsv::Open(path, kCorporateCsvCodes);
    if (!opened) return std::move(opened).error();
    DownloadCsv& csv = *opened;
    // The kind is settled before any row is read, so a name that tells neither kind fails even a
    // well-formed file when nothing is forced.
    const DownloadKind kind = forcedKind != DownloadKind::Unknown ? forcedKind : csv.Kind();
    if (kind == DownloadKind::Unknown) {
        return velmora::Failure{FailureCode::DownloadFileKindUnknown, PathText(path)};
    }
    switch (csv.Next()) {
        case CsvStep::End:
            // An empty file counts as corporate data of the kind the name or the forced kind gave.
            return DownloadFileKinds{DownloadData::Corporate, kind};
        case CsvStep::Failed:
            // A first row cut short or beyond any width is neither kind's.
            if (csv.Failure().code == FailureCode::DownloadFileNotDownloadData) {
                return velmora::Failure{FailureCode::DownloadFileUnknownData, csv.Failure().detail,
                                        csv.Failure().line};
            }
            return csv.Failure();
        case CsvStep::Row:
            break;
    }
    // Thirty columns are taken as corporate data without looking at their content.
    if (csv.Columns() == kDownloadColumns) return DownloadFileKinds{DownloadData::Corporate, kind};
    // Only the raw number's first character is looked at: a 24-column row whose second column is
    // "T" followed by anything counts as invoice data, while one starting "1" fails with
    // DownloadFileUnknownData at that row's line.
    if (csv.Columns() == kInvoiceColumns && csv.Raw(kNumberColumn).starts_with("T")) {
        return DownloadFileKinds{DownloadData::Invoice, kind};
    }
    return velmora::Failure{FailureCode::DownloadFileUnknownData, PathText(path), csv.Line()};
}

}  // namespace velmora::reg
