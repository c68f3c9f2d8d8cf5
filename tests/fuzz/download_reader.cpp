// A download file of arbitrary bytes through the register's reader, as a plain file or, when the
// first byte is odd, as the one .csv inside a zip (a real zip among the seeds fuzzes the
// container).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "matching/corporate_number.h"
#include "register/download_file.h"
#include "scratch_download.h"

using velmora::fuzz::Require;
using velmora::reg::DownloadEncoding;
using velmora::reg::ReadStep;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static velmora::fuzz::ScratchDownload scratch("00_all_20261130.csv");
    auto opened = velmora::reg::DownloadReader::Open(scratch.Take(data, size));
    if (!opened) return 0;
    velmora::reg::DownloadReader reader = std::move(opened).value();
    velmora::reg::DownloadRecord record;
    DownloadEncoding decided = DownloadEncoding::Undecided;
    std::size_t lastLine = 0;
    for (;;) {
        const ReadStep step = reader.Next(record);
        if (step == ReadStep::End || step == ReadStep::Failed) {
            // Whatever ended the reading ends every later call the same way.
            Require(reader.Next(record) == step, "the end of a reading stays where it is");
            // A size of 0 is unknown (or an empty file); a plain input may itself be a zip.
            if (step == ReadStep::End && reader.TotalBytes() > 0) {
                Require(reader.BytesRead() == reader.TotalBytes(), "the end has read every byte");
            }
            break;
        }
        if (step == ReadStep::Record) {
            Require(record.corporateNumber.size() == 13 &&
                        velmora::IsValidCorporateNumber(record.corporateNumber),
                    "a record carries 13 digits whose check digit holds");
        }
        Require(record.line > lastLine, "records come in the order of their lines");
        lastLine = record.line;
        if (reader.TotalBytes() > 0)
            Require(reader.BytesRead() <= reader.TotalBytes(), "no more read than there is");
        // Once decided, the edition never changes.
        if (decided != DownloadEncoding::Undecided) {
            Require(reader.Encoding() == decided, "the edition stays as decided");
        }
        decided = reader.Encoding();
    }
    return 0;
}
