#include "site/page_lines.h"

#include <fstream>
#include <iterator>

#include "text/cp932_text.h"
#include "text/encoding.h"
#include "text/strip_tags.h"

namespace velmora::site {

std::vector<std::string> LoadPageLines(const std::filesystem::path& responseFile) {
    std::ifstream in(responseFile, std::ios::binary);
    if (!in) return {};
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Unlike a list file, a NUL in a page is kept: everything the site sent is read.
    while (start < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end +
                ((bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

std::string_view LineHead(std::string_view line) { return TrimBlanks(line).substr(0, 3); }

std::string CellText(std::string_view line) {
    return std::string(TrimBlanks(StripTags(Utf8ToCp932(TrimBlanks(line)))));
}

}  // namespace velmora::site
