#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"
#include "text/cp932_text.h"

namespace velmora {

/** Whether this system converts code page 932; the program cannot work without it. */
Result<void> CheckTextConversions();

class CodePageConverter;

/*
 * Two kinds of conversion. Text that goes through a run is Cp932String: a character that code
 * page 932 lacks (𠮷, a Unicode-only sign) is carried as an escape, so a UTF-8 list or register
 * that holds one still writes it to a UTF-8 output. The escape is three double-byte characters:
 * 85 40, which code page 932 leaves unassigned and no conversion makes, then the code point in
 * two characters of the user-defined area (F040-F9FC). The rules see it as characters they never
 * match, and a code page 932 file gets "?" for it, as before. File bytes converted as they are
 * (a download file, a test's list) use the plain functions further down.
 */

/** UTF-8 to code page 932 text; a character code page 932 lacks is escaped, invalid UTF-8 is "?".
 */
Cp932String ToCp932(std::string_view utf8);

/** Code page 932 text to UTF-8, escapes back to their characters; bytes that form no character
 * become U+FFFD. */
std::string ToUtf8(Cp932View text);
void AppendAsUtf8(Cp932View text, std::string& utf8);

/** The bytes a code page 932 file holds for `text`: each escaped character is "?". */
void AppendCp932FileBytes(Cp932View text, std::string& bytes);

/** True when `text` holds an escaped character. */
bool HoldsEscape(Cp932View text);

/** `text` with each escaped character turned into "?": the form keys were made of before
 * characters beyond code page 932 were kept, so registers made then still answer. */
Cp932String WithEscapesAsQuestionMarks(Cp932View text);

/** One code point (at most U+10FFFF, not a surrogate) as UTF-8. */
void AppendCodePointAsUtf8(char32_t codePoint, std::string& utf8);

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
 * Converts UTF-8 or UTF-16 text that arrives in blocks to code page 932 text, one block at a time,
 * so a file of any size converts in bounded memory. A character (or UTF-16 surrogate pair) cut at
 * the end of a block is held back and completed by the next block. Invalid sequences become "?"
 * and characters that code page 932 lacks are escaped, as in ToCp932; U+0000 stays a 00 byte. A
 * byte order mark is not skipped here: it is a character like any other.
 */
class UnicodeToCp932Stream {
  public:
    explicit UnicodeToCp932Stream(UnicodeForm form);
    ~UnicodeToCp932Stream();
    UnicodeToCp932Stream(const UnicodeToCp932Stream&) = delete;
    UnicodeToCp932Stream& operator=(const UnicodeToCp932Stream&) = delete;

    /**
     * Appends the code page 932 form of `block` to `cp932`: bytes as a code page 932 file would
     * hold them, escapes aside; the list reader hands them on as Cp932View.
     */
    void Convert(std::string_view block, std::string& cp932);

    /**
     * Ends the text: a character still cut off becomes one "?" appended to `cp932`. The stream is
     * then ready for a new text.
     */
    void Finish(std::string& cp932);

  private:
    std::unique_ptr<CodePageConverter> converter_;
    void (*escape_)(std::string_view bad, std::string& cp932);  // what writes a character it lacks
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
