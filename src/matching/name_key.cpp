/*
 * Builds the exact-comparison key by walking the escape-folded bytes one character at a time and
 * raising each letter to upper case.
 */
#include "matching/name_key.h"

#include "text/cp932_text.h"
#include "text/encoding.h"

namespace velmora {

std::string ExactNameKey(Cp932View name) {
    const Cp932String folded = WithEscapesAsQuestionMarks(name);
    std::string key(BytesOf(folded));
    for (std::size_t pos = 0; pos < key.size();) {
        // Stepping by whole characters keeps a trail byte in the a-z range, such as 0x61, from
        // being lowered as if it were a letter.
        const std::size_t length = CharLengthAt(AsCp932(key), pos);
        auto& first = reinterpret_cast<unsigned char&>(key[pos]);
        if (length == 1) {
            if (first >= 'a' && first <= 'z') first = static_cast<unsigned char>(first - 0x20);
        } else {
            auto& second = reinterpret_cast<unsigned char&>(key[pos + 1]);
            second = UpperCaseTrail(first, second);
        }
        pos += length;
    }
    return key;
}

}  // namespace velmora
