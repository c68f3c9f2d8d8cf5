#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>

#include "text/encoding.h"

// File and text helpers that need no test framework, for GoogleTest and Qt Test alike.
namespace velmora::test {

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/** Test texts are written in UTF-8 source; a code page 932 file holds these bytes. */
inline std::string Sjis(std::string_view utf8) { return Utf8ToCp932(utf8); }

/** The same text as a run holds it. */
inline Cp932String Cp932Of(std::string_view utf8) { return ToCp932(utf8); }

/** Its bytes: a character code page 932 lacks is carried as an escape. */
inline std::string CarriedBytes(std::string_view utf8) {
    return std::string(BytesOf(ToCp932(utf8)));
}

}  // namespace velmora::test

namespace velmora {

// Failures show code page 932 text as the characters it holds.
inline void PrintTo(const Cp932String& text, std::ostream* out) {
    *out << '"' << ToUtf8(text) << '"';
}
inline void PrintTo(Cp932View text, std::ostream* out) { *out << '"' << ToUtf8(text) << '"'; }
inline std::ostream& operator<<(std::ostream& out, Cp932View text) { return out << ToUtf8(text); }

}  // namespace velmora
