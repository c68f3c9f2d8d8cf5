#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/download_data.h"

// Makes the invoice publication site's download files (適格請求書発行事業者公表データ) for tests,
// benchmarks and fuzz seeds: 24 columns, UTF-8, the agency's quoting.
namespace velmora::test {

/** "T" and the valid corporate number of a serial: a registration number whose check holds. */
inline std::string RegistrationNumberFrom(std::uint64_t serial) {
    return "T" + CorporateNumberFrom(serial);
}

/** One row of an invoice file, all 24 columns; by default the agency's sample line. */
struct InvoiceRow {
    std::string sequenceNumber = "1";
    std::string registratedNumber = "T1000020012131";
    std::string process = "01";
    std::string correct = "0";
    std::string kind = "2";
    std::string country = "1";
    std::string latest = "1";
    std::string registrationDate = "2023-10-01";
    std::string updateDate = "2022-06-13";
    std::string disposalDate;
    std::string expireDate;
    std::string address = "北海道苫小牧市旭町４丁目５－６";
    std::string addressPrefectureCode = "01";
    std::string addressCityCode = "213";
    std::string addressRequest;
    std::string addressRequestPrefectureCode;
    std::string addressRequestCityCode;
    std::string kana;
    std::string name = "苫小牧市";
    std::string addressInside;
    std::string addressInsidePrefectureCode;
    std::string addressInsideCityCode;
    std::string tradeName;
    std::string popularNamePreviousName;
};

inline constexpr std::string InvoiceRow::*kInvoiceRowColumns[] = {
    &InvoiceRow::sequenceNumber,
    &InvoiceRow::registratedNumber,
    &InvoiceRow::process,
    &InvoiceRow::correct,
    &InvoiceRow::kind,
    &InvoiceRow::country,
    &InvoiceRow::latest,
    &InvoiceRow::registrationDate,
    &InvoiceRow::updateDate,
    &InvoiceRow::disposalDate,
    &InvoiceRow::expireDate,
    &InvoiceRow::address,
    &InvoiceRow::addressPrefectureCode,
    &InvoiceRow::addressCityCode,
    &InvoiceRow::addressRequest,
    &InvoiceRow::addressRequestPrefectureCode,
    &InvoiceRow::addressRequestCityCode,
    &InvoiceRow::kana,
    &InvoiceRow::name,
    &InvoiceRow::addressInside,
    &InvoiceRow::addressInsidePrefectureCode,
    &InvoiceRow::addressInsideCityCode,
    &InvoiceRow::tradeName,
    &InvoiceRow::popularNamePreviousName,
};

// The agency quotes the number and the texts, even when empty, and nothing else.
inline constexpr bool kAgencyQuotes[] = {false, true,  false, false, false, false, false, false,
                                         false, false, false, true,  false, false, true,  false,
                                         false, true,  true,  true,  false, false, true,  true};

/** One row without its line end; `quoting` AsNeeded follows the agency's style. */
inline std::string InvoiceLine(const InvoiceRow& row, Quoting quoting = Quoting::AsNeeded) {
    std::string out;
    for (std::size_t i = 0; i < std::size(kInvoiceRowColumns); ++i) {
        if (i > 0) out.push_back(',');
        const std::string& value = row.*kInvoiceRowColumns[i];
        AppendCsvValue(out, value,
                       quoting == Quoting::AsNeeded
                           ? kAgencyQuotes[i] || QuotesValue(quoting, value)
                           : QuotesValue(quoting, value));
    }
    return out;
}

/** The three kinds of person the agency publishes full files for. */
enum class InvoicePerson { Individual, Corporation, Association };

/** A current registration of `serial`, of Sapporo unless told otherwise. */
inline InvoiceRow Registrant(InvoicePerson person, std::uint64_t serial) {
    InvoiceRow row;
    row.sequenceNumber = std::to_string(serial);
    row.registratedNumber = RegistrationNumberFrom(serial);
    row.kind = person == InvoicePerson::Individual ? "1" : "2";
    row.registrationDate = "2023-10-01";
    row.updateDate = "2023-09-01";
    row.addressPrefectureCode = "01";
    row.addressCityCode = "101";
    const std::string n = std::to_string(serial);
    switch (person) {
        case InvoicePerson::Individual:
            // Individuals publish a name, and an address only when they asked to.
            row.name = "山田　太郎" + n;
            row.address.clear();
            row.addressPrefectureCode.clear();
            row.addressCityCode.clear();
            row.tradeName = "山田商店" + n;
            break;
        case InvoicePerson::Corporation:
            row.name = "株式会社ベルモラ" + n;
            row.address = "北海道札幌市中央区北一条西" + n + "丁目";
            break;
        case InvoicePerson::Association:
            row.name = "ベルモラ町内会" + n;
            row.address = "北海道札幌市北区北" + n + "条";
            break;
    }
    return row;
}

/** The row's next record: changed on `date`. */
inline InvoiceRow Changed(InvoiceRow row, std::string date, std::string name) {
    row.process = "02";
    row.updateDate = std::move(date);
    row.name = std::move(name);
    return row;
}

/** 取消 (revoked) from `disposalDate`, published on `date`. */
inline InvoiceRow Revoked(InvoiceRow row, std::string date, std::string disposalDate) {
    row.process = "04";
    row.updateDate = std::move(date);
    row.disposalDate = std::move(disposalDate);
    return row;
}

/** 失効 (expired) from `expireDate`, published on `date`. */
inline InvoiceRow Expired(InvoiceRow row, std::string date, std::string expireDate) {
    row.process = "03";
    row.updateDate = std::move(date);
    row.expireDate = std::move(expireDate);
    return row;
}

/** Deleted (process 99) on `date`. */
inline InvoiceRow Deleted(InvoiceRow row, std::string date) {
    row.process = "99";
    row.updateDate = std::move(date);
    return row;
}

/** A past state of the row (latest 0). */
inline InvoiceRow History(InvoiceRow row, std::string date) {
    row.latest = "0";
    row.updateDate = std::move(date);
    return row;
}

/** Writes `rows` as an invoice file: UTF-8, CR LF, plain or zipped as `options` say. */
inline void WriteInvoiceFile(const std::filesystem::path& path, const std::vector<InvoiceRow>& rows,
                             DownloadFileOptions options = {}) {
    DownloadFileWriter writer(path, options);
    for (const InvoiceRow& row : rows) writer.AddLine(InvoiceLine(row, options.quoting));
    writer.Finish();
}

/**
 * Writes a generated national set of `records` registrations over `parts` zipped full files
 * named as the agency names them: individuals' parts first, then corporations' and
 * associations', numbers rising. Memory stays flat. Returns the files.
 */
inline std::vector<std::filesystem::path> WriteGeneratedInvoiceSet(
    const std::filesystem::path& folder, std::uint64_t records, std::size_t parts,
    int zipLevel = 1) {
    std::vector<std::filesystem::path> files;
    const std::uint64_t perPart = (records + parts - 1) / parts;
    std::uint64_t serial = 1;
    for (std::size_t part = 0; part < parts; ++part) {
        // About half of the parts are individuals', the rest corporations' with a few associations.
        const bool individuals = part < parts / 2;
        const std::string name =
            (individuals ? "k" : "h") + std::string("_all_20261130_") + std::to_string(part + 1);
        DownloadFileOptions options;
        options.zipEntry = name + ".csv";
        options.zipLevel = zipLevel;
        const auto path = folder / (name + ".zip");
        DownloadFileWriter writer(path, options);
        for (std::uint64_t i = 0; i < perPart && serial <= records; ++i, ++serial) {
            const InvoicePerson person = individuals        ? InvoicePerson::Individual
                                         : serial % 50 == 0 ? InvoicePerson::Association
                                                            : InvoicePerson::Corporation;
            writer.AddLine(InvoiceLine(Registrant(person, serial)));
        }
        writer.Finish();
        files.push_back(path);
    }
    return files;
}

}  // namespace velmora::test
