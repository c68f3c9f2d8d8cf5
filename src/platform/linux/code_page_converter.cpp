/*
 * Implements CodePageConverter on iconv. The constructor opens one iconv handle from the source
 * form to the target, and State keeps it until the destructor closes it. Append feeds the input
 * through a stack buffer and starts a fresh buffer whenever it fills. A sequence cut off at the
 * end goes back to the caller when more follows. An invalid sequence gets the replacement, then
 * the shift state is reset and conversion goes on. When the open failed, every call falls back to
 * AppendUnconverted.
 */
#include "platform/code_page_converter.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace velmora {
namespace {

// Utf8 breaks out of the switch to the shared return, so only the other three forms have names of
// their own.
const char* IconvName(TextForm form) {
    switch (form) {
        case TextForm::Cp932:
            return "CP932";
        case TextForm::Utf16Le:
            return "UTF-16LE";
        case TextForm::Utf16Be:
            return "UTF-16BE";
        case TextForm::Utf8:
            break;
    }
    return "UTF-8";
}

}  // namespace

// Opening iconv is far dearer than a conversion, so a converter keeps its handle.
struct CodePageConverter::State {
    iconv_t handle;
    TextForm from;
    std::string failure;
};

CodePageConverter::CodePageConverter(TextForm to, TextForm from)
    : state_(std::make_unique<State>(State{iconv_open(IconvName(to), IconvName(from)), from, {}})) {
    // iconv_open reports failure as (iconv_t)-1. The failure text then also tells the destructor,
    // Reset and Append that there is no handle to use.
    if (state_->handle == reinterpret_cast<iconv_t>(-1)) {
        state_->failure =
            std::string("iconv cannot convert ") + IconvName(from) + " to " + IconvName(to);
    }
}

CodePageConverter::~CodePageConverter() {
    if (state_->failure.empty()) iconv_close(state_->handle);
}

const std::string& CodePageConverter::OpenFailure() const { return state_->failure; }

void CodePageConverter::Reset() {
    if (state_->failure.empty()) iconv(state_->handle, nullptr, nullptr, nullptr, nullptr);
}

std::size_t CodePageConverter::Append(std::string_view input, std::string& output,
                                      const Replacement& replacement, bool moreFollows) {
    if (!state_->failure.empty()) {
        return AppendUnconverted(state_->from, input, output, replacement);
    }
    char buffer[4096];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(state_->handle, &in, &inLeft, &out, &outLeft);
        output.append(buffer, out - buffer);
        if (result != static_cast<std::size_t>(-1)) continue;
        // E2BIG means the buffer filled. Its bytes were already appended above, so the loop goes
        // on with an empty buffer from where iconv stopped.
        if (errno == E2BIG) continue;
        if (errno == EINVAL) {
            if (moreFollows) return inLeft;
            replacement.Write(std::string_view(in, inLeft), output);
            break;
        }
        // Any other failure is an invalid sequence. The min keeps the skip within the bytes left.
        const std::size_t skip =
            std::min(inLeft, BadCharacterLength(state_->from, std::string_view(in, inLeft)));
        replacement.Write(std::string_view(in, skip), output);
        in += skip;
        inLeft -= skip;
        // Drops any shift state iconv was left in by the failed sequence.
        Reset();
    }
    return 0;
}

}  // namespace velmora
