#include "platform/console.h"

#include <windows.h>

#include <csignal>

namespace velmora {
namespace {

std::stop_source* interruptSource = nullptr;

// Runs on a thread of its own; TRUE keeps the process alive to finish the current row.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            interruptSource->request_stop();
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void PrepareConsole(std::stop_source& interrupt) {
    interruptSource = &interrupt;
    // The messages are UTF-8; the console would read them in the ANSI code page.
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void RestoreDefaultInterrupt() {
    // The C runtime's defaults, as the CLI has always set them here. OnConsoleEvent stays
    // registered and still answers a console's Ctrl-C; only runs are checked under Wine.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

// argv holds the arguments in the ANSI code page, which loses a Japanese file name on a system
// that is not Japanese; the wide command line has them all.
std::vector<std::string> CommandLineArguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return arguments;
    for (int i = 1; i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
        if (size > 1) {
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), size, nullptr, nullptr);
        }
        arguments.push_back(std::move(argument));
    }
    LocalFree(wide);
    return arguments;
}

}  // namespace velmora
