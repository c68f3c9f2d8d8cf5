#include "platform/console.h"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <thread>

namespace velmora {
namespace {

std::atomic<bool> defaultInterrupt{false};

// A thread of its own takes the interrupts, so that a stop can be requested where a signal
// handler could not safely do so.
void TakeInterrupts(sigset_t interrupts, std::stop_source* interrupt) {
    for (;;) {
        int signal = 0;
        if (sigwait(&interrupts, &signal) != 0) continue;
        if (defaultInterrupt.load()) {
            // The default action, as if the signal had never been taken: the process ends by it.
            std::signal(signal, SIG_DFL);
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, signal);
            pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
            raise(signal);
        }
        interrupt->request_stop();
    }
}

}  // namespace

void PrepareConsole(std::stop_source& interrupt) {
    // Blocked before any other thread starts, so that every thread inherits the mask and only
    // sigwait takes them; further Ctrl-C presses must not cut the output mid-line.
    sigset_t interrupts;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
    std::thread(TakeInterrupts, interrupts, &interrupt).detach();
    // Beyond a file size limit a write should fail with a message, not kill the program.
    std::signal(SIGXFSZ, SIG_IGN);
}

void RestoreDefaultInterrupt() { defaultInterrupt.store(true); }

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace velmora
