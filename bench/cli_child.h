#pragma once

// velmora-cli run as a child process by the whole-process benchmarks.

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace velmora::bench {

struct ChildRun {
    int exitCode = -1;
    double seconds = 0;
    double peakMiB = 0;     // 0 unless asked for
    double cpuSeconds = 0;  // user and system; 0 unless the peak was asked for
};

/**
 * Runs VELMORA_CLI with `arguments` and waits for it. With `peakFile`, the CLI's own peak memory
 * is measured by /usr/bin/time into that file: a child's maximum resident size as the parent sees
 * it also counts what the parent held when it forked.
 */
inline ChildRun RunCli(const std::vector<std::string>& arguments,
                       const std::filesystem::path& peakFile = {}) {
    std::fflush(stdout);  // the CLI's stderr lines come after what was printed before
    std::vector<std::string> all;
    if (!peakFile.empty()) all = {"/usr/bin/time", "-f", "%M %U %S", "-o", peakFile.string()};
    all.push_back(VELMORA_CLI);
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};
    int status = 0;
    waitpid(pid, &status, 0);
    ChildRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!peakFile.empty()) {
        double peakKiB = 0, user = 0, system = 0;
        std::ifstream(peakFile) >> peakKiB >> user >> system;
        run.peakMiB = peakKiB / 1024.0;
        run.cpuSeconds = user + system;
    }
    return run;
}

}  // namespace velmora::bench
