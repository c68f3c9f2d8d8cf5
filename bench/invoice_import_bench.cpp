// Import speed and memory of the invoice data over a generated national-size set (individuals'
// and corporations' full files in several zipped parts), the data's size, and the speed of the
// number lookup.
//
//   velmora_invoice_import_bench [--rows N] [--parts P] [--keep DIR]
//
// N defaults to 4,000,000 over P = 8 files. --keep writes the files into DIR and leaves them there
// (for perf runs); the invoice data is always made in a temporary folder and removed.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "register/invoice_import.h"
#include "register/invoice_store.h"
#include "support/invoice_data.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

// Seconds since the start, on the steady clock, which changes to the system time do not move.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Peak resident memory of this process so far: ru_maxrss divided by 1024, which gives MB where it
// counts KiB, as on Linux. The peak never falls, so each reading covers everything before it.
double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

int Run(int argc, char** argv) {
    std::uint64_t rows = 4000000;
    std::size_t parts = 8;
    std::filesystem::path keep;
    // Options are read in pairs. A trailing option with no value is ignored, and an unknown option
    // is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rows") rows = std::strtoull(argv[i + 1], nullptr, 10);
        if (option == "--parts") parts = std::strtoull(argv[i + 1], nullptr, 10);
        if (option == "--keep") keep = argv[i + 1];
    }
    // The random number in the name keeps runs apart. The data file always lives here, and every
    // exit below removes this folder.
    const auto work = std::filesystem::temp_directory_path() /
                      ("velmora-invoice-bench-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(work);
    const auto inputs = keep.empty() ? work : keep;
    std::filesystem::create_directories(inputs);

    auto start = Clock::now();
    std::vector<std::filesystem::path> files;
    // Kept files are reused only if every expected part exists. The first missing one stops the
    // check, and the whole set is generated again. The first half of the parts are named "k", the
    // rest "h": with P = 8, parts 1–4 are k and 5–8 are h.
    bool reuse = !keep.empty();
    for (std::size_t part = 0; reuse && part < parts; ++part) {
        const bool individuals = part < parts / 2;
        const auto path = inputs / ((individuals ? "k" : "h") + std::string("_all_20261130_") +
                                    std::to_string(part + 1) + ".zip");
        reuse = std::filesystem::exists(path);
        files.push_back(path);
    }
    // The writer's returned paths replace the names gathered by the check, which may stop short of
    // all P parts.
    if (!reuse) files = test::WriteGeneratedInvoiceSet(inputs, rows, parts);
    std::uintmax_t zipBytes = 0;
    for (const auto& file : files) zipBytes += std::filesystem::file_size(file);
    std::printf("files: %zu zips, %.0f MB, %s in %.1f s\n", files.size(), zipBytes / 1e6,
                reuse ? "reused" : "generated", SecondsSince(start));

    const reg::InvoicePaths paths{work / "invoices.db", work / "invoices.lock"};
    // Read before the import, so the printed peak can be set against what the process already
    // held.
    const double peakBefore = PeakMegabytes();
    start = Clock::now();
    const auto outcome = reg::ImportInvoiceFiles(paths, files, {}, {});
    const double seconds = SecondsSince(start);
    if (outcome.end != reg::InvoiceImportOutcome::End::Completed) {
        std::printf("import FAILED: %s\n", outcome.failure ? outcome.failure->detail.c_str() : "");
        std::filesystem::remove_all(work);
        return 1;
    }
    std::printf(
        "import: %llu records in %.1f s, %.0f rows/s; peak memory %.0f MB (before %.0f "
        "MB); data %.0f MB\n",
        static_cast<unsigned long long>(outcome.records), seconds,
        static_cast<double>(outcome.records) / seconds, PeakMegabytes(), peakBefore,
        std::filesystem::file_size(paths.dataFile) / 1e6);

    auto opened = reg::InvoiceData::Open(paths.dataFile);
    if (opened) {
        // The fixed seed makes every run look up the same numbers.
        std::mt19937_64 random(7);
        constexpr int kLookups = 200000;
        int found = 0;
        start = Clock::now();
        for (int i = 0; i < kLookups; ++i) {
            const std::string number = test::RegistrationNumberFrom(1 + random() % rows).substr(1);
            // Counted only when the call succeeds and finds an entry; a failed call and a miss
            // both leave found unchanged.
            if (auto entry = opened->FindByNumber(number); entry && *entry) ++found;
        }
        std::printf("lookups: %d in %.2f s, %.1f us each, %d found\n", kLookups,
                    SecondsSince(start), SecondsSince(start) * 1e6 / kLookups, found);
    }
    // Without --keep the inputs are in this folder too, so the generated zips go with the data
    // file.
    std::filesystem::remove_all(work);
    return 0;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) { return velmora::Run(argc, argv); }
