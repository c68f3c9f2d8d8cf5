#include "text/row_cleaning.h"

#include "text/cp932_text.h"
#include "text/half_width.h"

namespace velmora {
namespace {

// A quoted field may hold line breaks (Alt+Enter in Excel); each becomes one space. CR and LF are
// never trail bytes, so a byte-wise pass is safe.
std::string BreaksToSpaces(std::string_view field) {
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\r' || c == '\n') {
            text.push_back(' ');
            if (c == '\r' && i + 1 < field.size() && field[i + 1] == '\n') ++i;
        } else {
            text.push_back(c);
        }
    }
    return text;
}

std::string RemoveListMarks(std::string_view field) {
    std::string text = BreaksToSpaces(field);
    for (const std::string_view mark : {"\"", "?", "*", "+"})
        text = ReplaceAllCp932(text, mark, "");
    return text;
}

std::string CleanWithBrackets(std::string_view field, std::string_view open,
                              std::string_view close) {
    std::string text = RemoveListMarks(field);
    text = ReplaceAllCp932(text, "(", open);
    text = ReplaceAllCp932(text, ")", close);
    return std::string(TrimBlanks(text));
}

}  // namespace

std::string CleanCompanyName(std::string_view field) {
    return CleanWithBrackets(field, "\x81\x69", "\x81\x6A");  // "（" and "）"
}

std::string CleanAddress(std::string_view field) { return CleanWithBrackets(field, "-", "-"); }

std::string CleanCorporateNumber(std::string_view field) {
    return CleanCompanyName(ToHalfWidth(field));
}

}  // namespace velmora
