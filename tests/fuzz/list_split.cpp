// One list line of arbitrary bytes through the field splitter.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "list/list_file.h"
#include "text/encoding.h"

using velmora::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const velmora::Cp932View line = velmora::AsCp932(velmora::fuzz::AsText(data, size));

    // A vector left over from another line must not leak into this one.
    std::vector<velmora::Cp932String> fields{"left", "over"};
    velmora::SplitListLine(line, fields);
    Require(fields == velmora::SplitListLine(line), "both overloads give the same fields");

    Require(line.empty() == fields.empty(), "only an empty line has no fields");

    // Every field byte comes from its own line byte: a doubled quote gives one, nothing is added.
    std::size_t fieldBytes = 0;
    for (const velmora::Cp932String& field : fields) fieldBytes += field.size();
    Require(fieldBytes <= line.size(), "the fields hold no more bytes than the line");

    // A field begins at the line's start, after a comma or after a closing quote.
    const auto count = [&line](char c) {
        return static_cast<std::size_t>(std::count(line.begin(), line.end(), c));
    };
    Require(fields.size() <= 1 + count(',') + count('"'),
            "no more fields than commas and quotes allow");

    if (count('"') == 0) {
        // Without quotes a comma only separates (or belongs to a two-byte character), so the
        // fields joined again are the line.
        velmora::Cp932String joined;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) joined.push_back(',');
            joined += fields[i];
        }
        Require(joined == line, "a line without quotes is its fields joined by commas");
        if (count(',') == 0) {
            Require(fields.size() <= 1, "a line without commas or quotes is one field");
        }
    }

    // The line as a file gets it again: escapes become "?", so never more bytes; without an
    // escape, the same bytes.
    std::string fileBytes;
    velmora::AppendCp932FileBytes(line, fileBytes);
    Require(fileBytes.size() <= line.size(), "writing a line never adds bytes");
    if (!velmora::HoldsEscape(line)) {
        Require(fileBytes == velmora::BytesOf(line), "a line without escapes is written as it is");
    }
    velmora::ToUtf8(line);
    return 0;
}
