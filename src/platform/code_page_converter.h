#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

/** The encodings text is converted between. */
enum class TextForm { Cp932, Utf8, Utf16Le, Utf16Be };

/**
 * One direction of conversion between code page 932 and Unicode, through the operating system's
 * own converter (iconv on Linux, the Win32 code page functions on Windows). Both give the same
 * bytes for the same input: where their tables differ, cp932_differences.h decides.
 */
class CodePageConverter {
  public:
    /** Throws std::runtime_error when the system cannot convert between the two. */
    CodePageConverter(TextForm to, TextForm from);
    ~CodePageConverter();
    CodePageConverter(const CodePageConverter&) = delete;
    CodePageConverter& operator=(const CodePageConverter&) = delete;

    /** Forgets any shift state; the next Append starts a new text. */
    void Reset();

    /**
     * Appends the conversion of `input` to `output`. What does not convert becomes `replacement`
     * and is skipped by BadCharacterLength. A character cut off at the end is one bad character,
     * unless `moreFollows`: then it is left over, and the result is how many bytes were left.
     */
    std::size_t Append(std::string_view input, std::string& output, std::string_view replacement,
                       bool moreFollows);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

/**
 * How many bytes a character that does not convert covers, at the start of `rest` (not empty):
 * a character that code page 932 lacks is skipped whole, a broken sequence one byte (code page
 * 932, UTF-8) or one unit (UTF-16) at a time.
 */
std::size_t BadCharacterLength(TextForm from, std::string_view rest);

}  // namespace velmora
