#include "match/name_key.h"

#include "text/cp932_text.h"

namespace velmora {

std::string ExactNameKey(std::string_view cp932Name) {
    std::string key(cp932Name);
    for (std::size_t pos = 0; pos < key.size();) {
        const std::size_t length = CharLengthAt(key, pos);
        auto& first = reinterpret_cast<unsigned char&>(key[pos]);
        if (length == 1) {
            if (first >= 'a' && first <= 'z') first = static_cast<unsigned char>(first - 0x20);
        } else {
            // Full-width ａ-ｚ (82 81-82 9A) become Ａ-Ｚ (82 60-82 79); both stay trail bytes, so
            // the key splits into characters where the name does.
            auto& second = reinterpret_cast<unsigned char&>(key[pos + 1]);
            if (first == 0x82 && second >= 0x81 && second <= 0x9A) {
                second = static_cast<unsigned char>(second - 0x21);
            }
        }
        pos += length;
    }
    return key;
}

}  // namespace velmora
