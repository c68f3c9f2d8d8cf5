#pragma once

#include <string>
#include <string_view>

namespace velmora {

/**
 * Code page 932 bytes to UTF-8. Bytes that do not form a character become U+FFFD; never fails.
 */
std::string Cp932ToUtf8(std::string_view cp932);

/**
 * UTF-8 to code page 932 bytes. Invalid UTF-8 and characters that code page 932 lacks become "?",
 * as the system's own conversion does; never fails.
 */
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace velmora
