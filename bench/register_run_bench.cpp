// Whole-process runs of velmora-cli against the local register: a list of corporate numbers and a
// list of names with addresses, each of 100,000 rows, over a register of a generated full file; the
// names once as the site compares them and once under the tolerant comparison. Prints rows/s and
// the CLI's peak memory for each, and whether every row was found.
//
//   velmora_register_run_bench [--rows N] [--list-rows M]
//
// N (the register's corporations) defaults to 5,000,000, the national file; M to 100,000.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cli_child.h"
#include "register/register_import.h"
#include "support/download_data.h"
#include "text/encoding.h"
#include "timed_import.h"

namespace velmora {
namespace {

using bench::ChildRun;
using bench::RunCli;

struct Area {
    const char* prefecture;
    const char* prefectureCode;
    const char* city;
    const char* cityCode;
};

// Municipalities the reference database knows, so the lists' addresses resolve as users' do.
constexpr Area kAreas[] = {
    {"北海道", "01", "札幌市中央区", "101"}, {"東京都", "13", "千代田区", "101"},
    {"神奈川県", "14", "横浜市中区", "104"}, {"愛知県", "23", "名古屋市中区", "106"},
    {"大阪府", "27", "大阪市北区", "127"},   {"福岡県", "40", "福岡市博多区", "132"},
};

std::string NameOf(std::uint64_t i) { return "株式会社ベンチ商事" + std::to_string(i); }
const Area& AreaOf(std::uint64_t i) { return kAreas[i % std::size(kAreas)]; }
std::string StreetOf(std::uint64_t i) { return "本町" + std::to_string(i % 9 + 1) + "丁目１－１"; }

std::size_t FoundRows(const std::filesystem::path& output) {
    std::ifstream in(output, std::ios::binary);
    std::string line;
    std::size_t found = 0;
    std::getline(in, line);  // titles
    while (std::getline(in, line)) {
        if (line.size() > 16 && line[1] != '"' && line.find("selHouzinNo=") != std::string::npos) {
            ++found;
        }
    }
    return found;
}

int Main(int argc, char** argv) {
    std::uint64_t rows = 5'000'000;
    std::uint64_t listRows = 100'000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rows") rows = std::strtoull(argv[i + 1], nullptr, 10);
        if (option == "--list-rows") listRows = std::strtoull(argv[i + 1], nullptr, 10);
    }
    const auto work = std::filesystem::temp_directory_path() /
                      ("velmora-register-run-" + std::to_string(std::random_device{}()));
    const auto data = work / "db";
    std::filesystem::create_directories(data);
    std::filesystem::copy_file(VELMORA_REFERENCE_DB, data / "vlm_data.db");

    std::printf("generating %llu corporations...\n", static_cast<unsigned long long>(rows));
    const auto full = work / "00_zenkoku_all_20261130.csv";
    {
        test::DownloadFileWriter writer(full, {});
        for (std::uint64_t i = 0; i < rows; ++i) {
            test::DownloadRow row;
            row.sequenceNumber = std::to_string(i + 1);
            row.corporateNumber = test::CorporateNumberFrom(std::uint64_t{1000000000} + i);
            row.name = NameOf(i);
            const Area& area = AreaOf(i);
            row.prefectureName = area.prefecture;
            row.prefectureCode = area.prefectureCode;
            row.cityName = area.city;
            row.cityCode = area.cityCode;
            row.streetNumber = StreetOf(i);
            row.updateDate = "2026-11-30";
            row.furigana.clear();
            writer.Add(row);
        }
        writer.Finish();
    }
    if (!bench::ImportTimed(data, full)) return 1;

    // Rows picked at random over the whole register, so lookups do not ride one cache line.
    std::mt19937_64 random(20261130);
    std::string numbers = "法人番号\r\n";
    std::string names = "会社名,住所\r\n";
    for (std::uint64_t r = 0; r < listRows; ++r) {
        const std::uint64_t i = random() % rows;
        numbers += test::CorporateNumberFrom(std::uint64_t{1000000000} + i) + "\r\n";
        const Area& area = AreaOf(i);
        names += NameOf(i) + "," + area.prefecture + area.city + StreetOf(i) + "\r\n";
    }
    std::ofstream(work / "numbers.csv", std::ios::binary) << Utf8ToCp932(numbers);
    std::ofstream(work / "names.csv", std::ios::binary) << Utf8ToCp932(names);

    const struct {
        const char* what;
        const char* list;
        std::vector<std::string> columns;
    } runs[] = {
        {"number rows", "numbers.csv", {"--number-column", "0"}},
        {"name rows", "names.csv", {"--name-column", "0", "--address-column", "1"}},
        {"tolerant name rows",
         "names.csv",
         {"--name-column", "0", "--address-column", "1", "--match", "tolerant"}},
    };
    for (const auto& run : runs) {
        std::vector<std::string> arguments{"--list",     (work / run.list).string(),
                                           "--output",   (work / "out.csv").string(),
                                           "--data-dir", data.string(),
                                           "--source",   "register"};
        arguments.insert(arguments.end(), run.columns.begin(), run.columns.end());
        const ChildRun result = RunCli(arguments, work / "peak.txt");
        std::printf("%s: %.2f s, %.0f rows/s, peak %.1f MiB, found %zu of %llu, exit %d\n",
                    run.what, result.seconds, static_cast<double>(listRows) / result.seconds,
                    result.peakMiB, FoundRows(work / "out.csv"),
                    static_cast<unsigned long long>(listRows), result.exitCode);
    }
    std::filesystem::remove_all(work);
    return 0;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) { return velmora::Main(argc, argv); }
