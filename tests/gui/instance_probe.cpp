// The window program's first step and nothing else: exit 1 when another copy holds the guard.
// --hold: print "held" and keep the guard until standard input closes.
// --hold-with-child: the same, after starting a program that outlives this one, as a viewer
// started from the window would; its process id follows "held".
#include <spawn.h>

#include <iostream>
#include <string_view>

#include "platform/single_instance.h"

extern char** environ;

int main(int argc, char** argv) {
    velmora::SingleInstanceGuard guard(velmora::kSingleInstanceName);
    if (!guard.Acquire()) return 1;
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "--hold-with-child") {
        char program[] = "sleep";
        char seconds[] = "60";
        char* childArguments[] = {program, seconds, nullptr};
        pid_t child = 0;
        if (posix_spawnp(&child, program, nullptr, nullptr, childArguments, environ) != 0) {
            return 2;
        }
        std::cout << "held " << child << std::endl;
    } else if (mode == "--hold") {
        std::cout << "held" << std::endl;
    } else {
        return 0;
    }
    char ignored = 0;
    while (std::cin.get(ignored)) {
    }
    return 0;
}
