#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

/** The encodings text is converted between. */
enum class TextForm { Cp932, Utf8, Utf16Le, Utf16Be };

/**
 * What a converter writes in place of input it cannot convert: `text`, unless `missing` is set;
 * then `missing` gets the input bytes of each character (or broken sequence) and writes what
 * stands for it.
 */
struct Replacement {
    Replacement(std::string_view text) : text(text) {}
    Replacement(const char* text) : text(text) {}
    Replacement(std::string_view text, void (*missing)(std::string_view bad, std::string& output))
        : text(text), missing(missing) {}

    void Write(std::string_view bad, std::string& output) const {
        if (missing) {
            missing(bad, output);
        } else {
            output.append(text);
        }
    }

    std::string_view text;
    void (*missing)(std::string_view bad, std::string& output) = nullptr;
};

/**
 * One direction of conversion between code page 932 and Unicode, through the operating system's
 * own converter (iconv on Linux, the Win32 code page functions on Windows). Both give the same
 * bytes for the same input: where their tables differ, cp932_differences.h decides.
 */
class CodePageConverter {
  public:
    /** When the system cannot convert between the two, OpenFailure says so and every character
     * becomes the replacement. */
    CodePageConverter(TextForm to, TextForm from);
    ~CodePageConverter();
    CodePageConverter(const CodePageConverter&) = delete;
    CodePageConverter& operator=(const CodePageConverter&) = delete;

    /** Empty when the system converts between the two forms; else what stops it, for the user. */
    const std::string& OpenFailure() const;

    /** Forgets any shift state; the next Append starts a new text. */
    void Reset();

    /**
     * Appends the conversion of `input` to `output`. What does not convert is written by
     * `replacement` and is skipped by BadCharacterLength. A character cut off at the end is one
     * bad character, unless `moreFollows`: then it is left over, and the result is how many bytes
     * were left.
     */
    std::size_t Append(std::string_view input, std::string& output, const Replacement& replacement,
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

/** What a converter that could not open appends: `replacement` for each character of `input`. */
inline std::size_t AppendUnconverted(TextForm from, std::string_view input, std::string& output,
                                     const Replacement& replacement) {
    for (std::size_t i = 0; i < input.size();) {
        const std::size_t length = BadCharacterLength(from, input.substr(i));
        replacement.Write(input.substr(i, length), output);
        i += length;
    }
    return 0;
}

}  // namespace velmora
