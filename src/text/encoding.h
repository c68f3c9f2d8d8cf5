#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"

namespace velmora {

/** Whether this system converts code page 932; the program cannot work without it. */
Result<void> CheckTextConversions();

class CodePageConverter;

/**
 * Code page 932 bytes to UTF-8. Bytes that do not form a character become U+FFFD; never fails.
 */
std::string Cp932ToUtf8(std::string_view cp932);

/** Cp932ToUtf8 appended to `utf8`. */
void AppendCp932AsUtf8(std::string_view cp932, std::string& utf8);

/**
 * UTF-8 to code page 932 bytes. Invalid UTF-8 and characters that code page 932 lacks become "?",
 * as the system's own conversion does; never fails.
 */
std::string Utf8ToCp932(std::string_view utf8);

/** The Unicode encodings a file may come in besides code page 932. */
enum class UnicodeForm { Utf8, Utf16Le, Utf16Be };

/**
 * Converts UTF-8 or UTF-16 text that arrives in blocks to code page 932 bytes, one block at a time,
 * so a file of any size converts in bounded memory. A character (or UTF-16 surrogate pair) cut at
 * the end of a block is held back and completed by the next block. Invalid sequences and
 * characters that code page 932 lacks become "?", as in Utf8ToCp932; U+0000 stays a 00 byte. A
 * byte order mark is not skipped here: it is a character like any other.
 */
class UnicodeToCp932Stream {
  public:
    explicit UnicodeToCp932Stream(UnicodeForm form);
    ~UnicodeToCp932Stream();
    UnicodeToCp932Stream(const UnicodeToCp932Stream&) = delete;
    UnicodeToCp932Stream& operator=(const UnicodeToCp932Stream&) = delete;

    /** Appends the code page 932 form of `block` to `cp932`. */
    void Convert(std::string_view block, std::string& cp932);

    /**
     * Ends the text: a character still cut off becomes one "?" appended to `cp932`. The stream is
     * then ready for a new text.
     */
    void Finish(std::string& cp932);

  private:
    std::unique_ptr<CodePageConverter> converter_;
    std::string carried_;  // the start of a character cut off at the end of the last block
    std::string joined_;   // carried bytes followed by the next block
};

/** How far a text is well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. */
struct Utf8Check {
    enum Status { Valid, Incomplete, Invalid };
    std::size_t validEnd;  // where the last whole, valid character ends
    Status status;         // Incomplete: the text ends inside a character that may yet be whole
};
Utf8Check CheckUtf8(std::string_view text);

}  // namespace velmora
