#pragma once

// The register import the whole-process benchmarks start from, timed.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "register/register_import.h"

namespace velmora::bench {

/** Imports the full file `full` into `data`/corporations.db, prints the time, removes `full`. */
inline bool ImportTimed(const std::filesystem::path& data, const std::filesystem::path& full) {
    const auto start = std::chrono::steady_clock::now();
    const auto imported = reg::ImportDownloadFiles(
        {data / "corporations.db", data / "corporations.lock"}, {full}, nullptr, {});
    const bool completed = imported.end == reg::ImportOutcome::End::Completed;
    std::printf("import: %.1f s (%s)\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                completed ? "completed" : "FAILED");
    std::filesystem::remove(full);
    return completed;
}

}  // namespace velmora::bench
