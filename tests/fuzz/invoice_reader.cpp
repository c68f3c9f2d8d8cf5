// An invoice download file of arbitrary bytes through the invoice reader, as a plain file or, when
// the first byte is odd, as the one .csv inside a zip.
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "matching/corporate_number.h"
#include "register/invoice_file.h"

using velmora::fuzz::Require;
using velmora::reg::ReadStep;

namespace {

void WriteZip(const std::filesystem::path& path, const uint8_t* data, std::size_t size) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    Require(archive != nullptr, "a scratch zip can be made");
    zip_source_t* source = zip_source_buffer(archive, data, size, 0);
    Require(source != nullptr, "the input becomes a zip entry");
    Require(zip_file_add(archive, "k_all_20261130.csv", source, ZIP_FL_OVERWRITE) >= 0,
            "the entry is added");
    Require(zip_close(archive) == 0, "the scratch zip is written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static velmora::fuzz::ScratchFile plain;
    static const std::filesystem::path zipped = plain.Path().string() + ".zip";
    const bool asZip = size > 0 && (data[0] & 1) != 0;
    const uint8_t* body = size > 0 ? data + 1 : data;
    const std::size_t bodySize = size > 0 ? size - 1 : 0;
    if (asZip) {
        WriteZip(zipped, body, bodySize);
    } else {
        plain.Write(body, bodySize);
    }

    auto opened = velmora::reg::InvoiceReader::Open(asZip ? zipped : plain.Path());
    if (!opened) return 0;
    velmora::reg::InvoiceReader reader = std::move(opened).value();
    velmora::reg::InvoiceRecord record;
    std::size_t lastLine = 0;
    for (;;) {
        const ReadStep step = reader.Next(record);
        if (step == ReadStep::End || step == ReadStep::Failed) {
            Require(reader.Next(record) == step, "the end of a reading stays where it is");
            if (step == ReadStep::End && reader.TotalBytes() > 0) {
                Require(reader.BytesRead() == reader.TotalBytes(), "the end has read every byte");
            }
            break;
        }
        if (step == ReadStep::Record) {
            Require(record.number.size() == 13 && record.number[0] != 'T' &&
                        velmora::IsValidCorporateNumber(record.number),
                    "a record carries 13 digits without the T whose check digit holds");
            Require(record.kind == "1" || record.kind == "2", "a record is of a known kind");
        }
        Require(record.line > lastLine, "records come in the order of their lines");
        lastLine = record.line;
        if (reader.TotalBytes() > 0) {
            Require(reader.BytesRead() <= reader.TotalBytes(), "no more read than there is");
        }
    }
    return 0;
}
