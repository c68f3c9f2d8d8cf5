#include "platform/program_folder.h"

#include <windows.h>

#include <string>
#include <system_error>

namespace velmora {

std::filesystem::path ProgramFolder() {
    // Wide, so that a folder with a Japanese name survives whatever the ANSI code page is.
    std::wstring executable(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, executable.data(), static_cast<DWORD>(executable.size()));
        if (length == 0) {
            std::error_code error;
            return std::filesystem::current_path(error);
        }
        if (length < executable.size()) {
            executable.resize(length);
            return std::filesystem::path(executable).parent_path();
        }
        executable.resize(executable.size() * 2);  // cut short: try a longer buffer
    }
}

}  // namespace velmora
