// A list file of arbitrary bytes through the record reader and the record count.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "list/list_file.h"

using velmora::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static velmora::fuzz::ScratchFile listFile;
    listFile.Write(data, size);
    // The first byte picks the encoding the user chose, so every decoder is fuzzed.
    const auto encoding = static_cast<velmora::ListEncoding>(size > 0 ? data[0] % 3 : 0);

    velmora::ListLineReader reader;
    Require(reader.Open(listFile.Path(), encoding), "the reader opens a plain file");
    std::size_t lines = 0;
    velmora::Cp932String line;
    while (reader.Next(line)) {
        ++lines;
        Require(line.find('\0') == velmora::Cp932String::npos, "a line holds no NUL");
    }

    // The count reads the file on its own; both must cut it into the same lines.
    const velmora::ListCount counted = velmora::CountListLines(listFile.Path(), encoding, {});
    Require(counted.error == reader.Error(), "the count fails where the reader fails");
    if (!reader.Failed()) {
        Require(counted.lines == lines, "the count equals the lines the reader returns");
        Require(reader.LineNumber() == lines, "the line number counts the lines returned");
    }
    return 0;
}
