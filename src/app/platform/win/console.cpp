#include "app/console.h"

#include <windows.h>

namespace velmora {
namespace {

std::atomic<bool>* interruptFlag = nullptr;

// Runs on a thread of its own; TRUE keeps the process alive to finish the current row.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            interruptFlag->store(true);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void PrepareConsole(std::atomic<bool>& interrupted) {
    interruptFlag = &interrupted;
    // The messages are UTF-8; the console would read them in the ANSI code page.
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace velmora
