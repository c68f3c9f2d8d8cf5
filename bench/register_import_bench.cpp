// Import speed and memory of the local register over a generated national-size full file, the
// register's size, a day's diff applied alone, the time of SQLite's quick check of the register
// (which every import runs before its register replaces the old one, and import --verify runs on
// demand) and how soon a stop ends it, and the speed of the two lookups and of a number lookup
// with the official data a run with details adds. The rows come from a fixed seed, so every run
// imports the same file.
//
//   velmora_register_import_bench [--rows N] [--csv] [--keep DIR]
//
// N defaults to 5,000,000 (the national file). The file is a UTF-8 zip as the agency publishes it,
// or a plain CSV with --csv. --keep writes the download files into DIR and leaves them there (for
// perf runs); the register is always made in a temporary folder and removed.

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "matching/name_key.h"
#include "register/corporation_details.h"
#include "register/register_import.h"
#include "register/register_store.h"
#include "support/download_data.h"
#include "text/encoding.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

std::uint64_t FirstSerial() { return 1000000000; }

// Rows shaped like the national file's: names of varied length that mostly differ (a few share a
// name, as real corporations do), all 47 prefectures, a few closed or hidden.
class RowMaker {
  public:
    test::DownloadRow Make(std::uint64_t serial) {
        static constexpr std::string_view kForms[] = {"株式会社", "有限会社", "合同会社",
                                                      "一般社団法人", "特定非営利活動法人"};
        static constexpr std::string_view kWords[] = {"ベルモラ", "山田",
                                                      "東西",     "技研",
                                                      "商事",     "ホールディングス",
                                                      "フーズ",   "エンジニアリング",
                                                      "不動産",   "総合研究所",
                                                      "ＡＢＣ",   "Ｖｅｌｍｏｒａ"};
        static constexpr std::string_view kDigits[] = {"〇", "一", "二", "三", "四",
                                                       "五", "六", "七", "八", "九"};
        test::DownloadRow row;
        row.sequenceNumber = std::to_string(serial);
        row.corporateNumber = test::CorporateNumberFrom(FirstSerial() + serial);
        std::string name(kForms[random_() % 5]);
        const int words = 1 + static_cast<int>(random_() % 3);
        for (int i = 0; i < words; ++i) name += kWords[random_() % 12];
        for (std::uint64_t n = random_() % 1000000; n > 0; n /= 10) name += kDigits[n % 10];
        row.name = std::move(name);
        const unsigned prefecture = 1 + static_cast<unsigned>(random_() % 47);
        char code[8];
        std::snprintf(code, sizeof code, "%02u", prefecture);
        row.prefectureCode = code;
        row.prefectureName = "県" + row.prefectureCode;
        std::snprintf(code, sizeof code, "%03u", 100 + static_cast<unsigned>(random_() % 120));
        row.cityCode = code;
        row.cityName = "市" + row.cityCode;
        row.streetNumber = "本町" + std::to_string(1 + random_() % 9) + "丁目" +
                           std::to_string(1 + random_() % 40) + "番" +
                           std::to_string(1 + random_() % 30) + "号";
        row.postCode = std::to_string(1000000 + random_() % 8999999);
        row.furigana = "ベルモラショウジ";
        row.updateDate = "2026-11-" + std::to_string(10 + random_() % 20);
        if (random_() % 20 == 0) {
            // From the serial, not the random numbers: the rows stay those of earlier versions.
            static constexpr std::string_view kCauses[] = {"01", "11", "21", "31"};
            row.closeDate = "2024-03-31";
            row.closeCause = kCauses[serial % 4];
            if (row.closeCause == "11") {
                row.successorCorporateNumber =
                    test::CorporateNumberFrom(FirstSerial() + serial / 2);
            }
        }
        if (random_() % 50 == 0) row.hihyoji = "1";
        return row;
    }

  private:
    std::mt19937_64 random_{20261130};
};

std::filesystem::path WriteFile(const std::filesystem::path& dir, const std::string& stem,
                                bool zipped, std::uint64_t rows,
                                const std::function<test::DownloadRow(std::uint64_t)>& make) {
    const auto path = dir / (stem + (zipped ? ".zip" : ".csv"));
    if (std::filesystem::exists(path)) return path;
    const auto start = Clock::now();
    test::DownloadFileOptions options;
    if (zipped) {
        options.zipEntry = stem + ".csv";
        options.zipLevel = 6;
    }
    test::DownloadFileWriter writer(path, options);
    for (std::uint64_t i = 1; i <= rows; ++i) writer.Add(make(i));
    writer.Finish();
    std::printf("  %s written in %.1f s (%.0f MB)\n", path.filename().c_str(), SecondsSince(start),
                static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    return path;
}

bool Imported(const reg::ImportOutcome& outcome) {
    if (outcome.end == reg::ImportOutcome::End::Completed) return true;
    std::fprintf(stderr, "import ended %d: %s\n", static_cast<int>(outcome.end),
                 outcome.failure ? outcome.failure->detail.c_str() : "");
    return false;
}

int Run(std::uint64_t rows, bool zipped, const std::filesystem::path& filesDir,
        const std::filesystem::path& dataDir) {
    std::printf("%llu rows, %s\n", static_cast<unsigned long long>(rows),
                zipped ? "UTF-8 zip" : "UTF-8 csv");
    RowMaker maker;
    const auto full = WriteFile(filesDir, "00_zenkoku_all_20261130", zipped, rows,
                                [&](std::uint64_t i) { return maker.Make(i); });
    // A day's diff: changes of corporations spread over the register, and new ones.
    const std::uint64_t diffRows = std::min<std::uint64_t>(10000, rows);
    RowMaker diffMaker;
    std::mt19937_64 pick(1201);
    const auto diff = WriteFile(filesDir, "diff_20261201", zipped, diffRows, [&](std::uint64_t i) {
        test::DownloadRow row = diffMaker.Make(i);
        const std::uint64_t serial = i % 4 == 0 ? rows + i : 1 + pick() % rows;
        row.corporateNumber = test::CorporateNumberFrom(FirstSerial() + serial);
        row.process = i % 4 == 0 ? "01" : "12";
        row.updateDate = "2026-12-01";
        return row;
    });

    const reg::RegisterPaths paths{dataDir / "corporations.db", dataDir / "corporations.lock"};
    const std::stop_token stop;
    const double memoryBefore = PeakMegabytes();
    auto start = Clock::now();
    double readSeconds = 0;
    double checkStart = 0;
    reg::ImportOutcome outcome = reg::ImportDownloadFiles(
        paths, {full},
        [&](const reg::ImportProgress& progress) {
            if (readSeconds == 0 && progress.stage == reg::ImportProgress::Stage::Indexing) {
                readSeconds = SecondsSince(start);
            }
            if (checkStart == 0 && progress.stage == reg::ImportProgress::Stage::Checking) {
                checkStart = SecondsSince(start);
            }
        },
        stop);
    double seconds = SecondsSince(start);
    if (!Imported(outcome)) return 1;
    std::printf("  full import   %9.1f s  %9.0f rows/s  peak memory %.0f MB (%.0f MB before)\n",
                seconds, static_cast<double>(outcome.registerRows) / seconds, PeakMegabytes(),
                memoryBefore);
    std::printf(
        "                %9.1f s reading, %.1f s indexing and writing out, %.1f s checking\n",
        readSeconds, checkStart - readSeconds, seconds - checkStart);
    std::printf("  register      %9.0f MB (%.0f bytes a row)\n",
                static_cast<double>(std::filesystem::file_size(paths.registerFile)) / 1e6,
                static_cast<double>(std::filesystem::file_size(paths.registerFile)) /
                    static_cast<double>(outcome.registerRows));

    start = Clock::now();
    double copySeconds = 0;
    outcome = reg::ImportDownloadFiles(
        paths, {diff},
        [&](const reg::ImportProgress& progress) {
            if (copySeconds == 0 && progress.stage == reg::ImportProgress::Stage::Reading) {
                copySeconds = SecondsSince(start);
            }
        },
        stop);
    seconds = SecondsSince(start);
    if (!Imported(outcome)) return 1;
    std::printf("  diff alone    %9.1f s  for %llu records (%.1f s copying the register)\n",
                seconds, static_cast<unsigned long long>(outcome.records), copySeconds);

    start = Clock::now();
    const auto checked = reg::CheckRegisterFile(paths.registerFile, stop);
    const double checkSeconds = SecondsSince(start);
    if (!checked) {
        std::fprintf(stderr, "the check failed: %s\n", checked.error().detail.c_str());
        return 1;
    }
    std::printf(
        "  quick check   %9.1f s  (%.0f MB/s)\n", checkSeconds,
        static_cast<double>(std::filesystem::file_size(paths.registerFile)) / 1e6 / checkSeconds);
    // How soon a stop ends the check (the window's close, Ctrl-C), asked at a few points of it.
    for (const double share : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        std::stop_source stopping;
        const auto asked = std::chrono::duration<double>(checkSeconds * share);
        std::jthread stopper([&stopping, asked] {
            std::this_thread::sleep_for(asked);
            stopping.request_stop();
        });
        start = Clock::now();
        const auto ended = reg::CheckRegisterFile(paths.registerFile, stopping.get_token());
        const double after = SecondsSince(start) - asked.count();
        std::printf("  stop at %2.0f%%   ended %.3f s after it (%s)\n", share * 100, after,
                    ended && *ended == reg::RegisterCheck::Stopped ? "stopped" : "completed");
    }

    auto opened = reg::Register::Open(paths.registerFile);
    if (!opened) {
        std::fprintf(stderr, "cannot open the register: %s\n", opened.error().detail.c_str());
        return 1;
    }
    auto& register_ = *opened;
    constexpr int kLookups = 100000;
    std::mt19937_64 random(42);
    std::vector<std::string> numbers;
    for (int i = 0; i < kLookups; ++i) {
        numbers.push_back(test::CorporateNumberFrom(FirstSerial() + 1 + random() % rows));
    }
    // The names to look for, with the area of each: those of corporations that are there.
    std::vector<std::tuple<std::string, std::string, std::string>> names;
    for (int i = 0; i < 1000; ++i) {
        const auto answer = register_.FindByNumber(numbers[i]);
        if (answer && *answer) {
            const reg::RegisterEntry& entry = **answer;
            names.emplace_back(entry.prefectureCode, entry.cityCode,
                               ExactNameKey(ToCp932(entry.name)));
        }
    }

    std::uint64_t found = 0;
    start = Clock::now();
    for (const auto& number : numbers) {
        const auto answer = register_.FindByNumber(number);
        found += answer && *answer ? 1 : 0;
    }
    seconds = SecondsSince(start);
    std::printf("  FindByNumber  %9.0f calls/s (%llu of %d found)\n", kLookups / seconds,
                static_cast<unsigned long long>(found), kLookups);

    found = 0;
    start = Clock::now();
    for (int i = 0; i < kLookups; ++i) {
        const auto& [prefecture, city, key] = names[static_cast<std::size_t>(i) % names.size()];
        // As a run does: the first entry in listing order, in the row's city.
        const auto visited =
            register_.VisitByName(prefecture, city, key, [&found](const reg::RegisterEntry&) {
                ++found;
                return false;
            });
        if (!visited) return 1;
    }
    seconds = SecondsSince(start);
    std::printf("  VisitByName   %9.0f calls/s (first of the city; %llu of %d found)\n",
                kLookups / seconds, static_cast<unsigned long long>(found), kLookups);
    found = 0;
    start = Clock::now();
    for (int i = 0; i < kLookups; ++i) {
        const auto& [prefecture, city, key] = names[static_cast<std::size_t>(i) % names.size()];
        const auto visited =
            register_.VisitByName(prefecture, "", key, [&found](const reg::RegisterEntry&) {
                ++found;
                return true;
            });
        if (!visited) return 1;
    }
    seconds = SecondsSince(start);
    std::printf("  VisitByName   %9.0f calls/s (whole prefecture; %.2f entries a call)\n",
                kLookups / seconds, static_cast<double>(found) / kLookups);
    // A run with details asks for each found row's official data: one more number lookup for a
    // successor.
    std::uint64_t successors = 0;
    start = Clock::now();
    for (const auto& number : numbers) {
        const auto answer = register_.FindByNumber(number);
        if (!answer || !*answer) return 1;
        const auto details = reg::DetailsOf(register_, **answer);
        if (!details) return 1;
        successors += details->successorName.empty() ? 0 : 1;
    }
    seconds = SecondsSince(start);
    std::printf(
        "  with details  %9.0f calls/s (FindByNumber and DetailsOf; %llu successors named)\n",
        kLookups / seconds, static_cast<unsigned long long>(successors));
    std::printf("  peak memory   %9.0f MB at the end\n", PeakMegabytes());
    return 0;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    std::uint64_t rows = 5000000;
    bool zipped = true;
    std::filesystem::path keep;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--rows" && i + 1 < argc) {
            rows = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--csv") {
            zipped = false;
        } else if (arg == "--keep" && i + 1 < argc) {
            keep = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--rows N] [--csv] [--keep DIR]\n", argv[0]);
            return 2;
        }
    }
    if (rows == 0) return 2;
    const std::filesystem::path work = std::filesystem::temp_directory_path() /
                                       ("velmora-register-bench-" + std::to_string(getpid()));
    const std::filesystem::path filesDir = keep.empty() ? work / "files" : keep;
    const std::filesystem::path dataDir = work / "db";
    std::filesystem::create_directories(filesDir);
    std::filesystem::create_directories(dataDir);
    const int result = velmora::Run(rows, zipped, filesDir, dataDir);
    std::filesystem::remove_all(work);
    return result;
}
