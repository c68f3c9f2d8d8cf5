#pragma once

#include <string_view>

namespace velmora {

// Code page 932 is not one table: glibc's (the Linux build's) and Win32's disagree on a few
// characters. Velmora converts as glibc does on every system, so that a list gives the same
// output bytes wherever it runs, and so that nothing convertible turns into "?":
// - the characters below map to glibc's bytes; Win32 has no byte for the first nine and turns
//   them into "?", losing, for example, the WAVE DASH of 1〜3 or the MINUS SIGN of 1−2 in an
//   address;
// - U+0080 and U+F8F0..U+F8F3 have no byte (Win32 writes 80, A0, FD, FE, FF, which neither
//   system reads back as those characters);
// - a lone byte 80, A0, FD, FE or FF is no character (Win32 reads 80 as U+0080, and real
//   Windows reads the other four as U+F8F0..U+F8F3).
// Win32 applies this table before its own; tests check every entry on both systems.
struct Cp932Difference {
    char32_t codePoint;
    std::string_view cp932;  // empty: no byte, the character becomes "?"
};

inline constexpr Cp932Difference kCp932Differences[] = {
    {0x00A2, "\x81\x91"},  // CENT SIGN
    {0x00A3, "\x81\x92"},  // POUND SIGN
    {0x00A5, "\x5C"},      // YEN SIGN
    {0x00AC, "\x81\xCA"},  // NOT SIGN
    {0x2014, "\x81\x5C"},  // EM DASH
    {0x2016, "\x81\x61"},  // DOUBLE VERTICAL LINE
    {0x203E, "\x7E"},      // OVERLINE
    {0x2212, "\x81\x7C"},  // MINUS SIGN
    {0x301C, "\x81\x60"},  // WAVE DASH
    {0x0080, ""},         {0xF8F0, ""}, {0xF8F1, ""}, {0xF8F2, ""}, {0xF8F3, ""},
};

inline constexpr unsigned char kCp932BytesOfNoCharacter[] = {0x80, 0xA0, 0xFD, 0xFE, 0xFF};

}  // namespace velmora
