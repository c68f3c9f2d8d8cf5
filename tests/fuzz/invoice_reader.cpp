// An invoice download file of arbitrary bytes through the invoice reader, as a plain file or, when
// the first byte is odd, as the one .csv inside a zip.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "matching/corporate_number.h"
#include "register/invoice_file.h"
#include "scratch_download.h"

using velmora::fuzz::Require;
using velmora::reg::ReadStep;

// Each input becomes a scratch download, is opened and is read one step at a time until End or
// Failed, with every step checked as it comes; an input that does not open ends the run at once
// with 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static velmora::fuzz::ScratchDownload scratch("k_all_20261130.csv");
    auto opened = velmora::reg::InvoiceReader::Open(scratch.Take(data, size));
    if (!opened) return 0;
    velmora::reg::InvoiceReader reader = std::move(opened).value();
    velmora::reg::InvoiceRecord record;
    std::size_t lastLine = 0;
    for (;;) {
        const ReadStep step = reader.Next(record);
        if (step == ReadStep::End || step == ReadStep::Failed) {
            // One more Next after End or Failed must give the same step again, so a finished
            // reader stays finished and can be asked again without harm.
            Require(reader.Next(record) == step, "the end of a reading stays where it is");
            // The every-byte check is skipped whenever TotalBytes reports 0, so it only applies
            // when the reader gives a non-zero total.
            if (step == ReadStep::End && reader.TotalBytes() > 0) {
                Require(reader.BytesRead() == reader.TotalBytes(), "the end has read every byte");
            }
            break;
        }
        if (step == ReadStep::Record) {
            // A record's number must be exactly 13 characters, must not start with T, and must
            // pass the corporate number check digit.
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
