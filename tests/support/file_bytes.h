#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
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

/** Test texts are written in UTF-8 source; the system works on code page 932 bytes. */
inline std::string Sjis(std::string_view utf8) { return Utf8ToCp932(utf8); }

}  // namespace velmora::test
