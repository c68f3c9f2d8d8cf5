// Reading speed of the corporate number download reader over a generated national-size file, as a
// plain CSV and as a zip, in both editions. The rows are made with a fixed seed, so every run reads
// the same files.
//
//   velmora_download_reader_bench [--rows N] [--quoting all|none|asneeded] [--keep DIR]
//
// --keep writes the files into DIR and leaves them there (for perf runs); otherwise they go to a
// temporary folder that is removed at the end.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "register/download_file.h"
#include "support/download_data.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so changes to the wall clock during a run do not distort the times.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Rows shaped like the national file's: names and addresses of varied length, most of them
// current, a few closed or hidden.
class RowMaker {
  public:
    // Every field draws from random_ in a fixed order, so two makers give identical rows for the
    // same serials, and any reordered or added draw changes every row after it.
    test::DownloadRow Make(std::uint64_t serial) {
        static constexpr std::string_view kForms[] = {"株式会社", "有限会社", "合同会社",
                                                      "一般社団法人", "特定非営利活動法人"};
        static constexpr std::string_view kWords[] = {
            "ベルモラ",         "山田",   "東西",      "技研", "商事", "ホールディングス", "フーズ",
            "エンジニアリング", "不動産", "総合研究所"};
        static constexpr std::string_view kCities[] = {
            "千代田区", "大阪市北区", "札幌市中央区", "名古屋市中村区", "福岡市博多区", "那覇市"};
        static constexpr std::string_view kPrefectures[] = {"東京都", "大阪府", "北海道",
                                                            "愛知県", "福岡県", "沖縄県"};
        test::DownloadRow row;
        row.sequenceNumber = std::to_string(serial);
        row.corporateNumber = test::CorporateNumberFrom(1000000000 + serial);
        // The divisors 5, 10 and 6 below match the array sizes; changing an array needs its
        // divisor changed too.
        std::string name(kForms[random_() % 5]);
        const int words = 1 + static_cast<int>(random_() % 3);
        for (int i = 0; i < words; ++i) name += kWords[random_() % 10];
        row.name = std::move(name);
        // One index picks both the prefecture and the city, so each row's city lies in its
        // prefecture: index 2 gives 北海道, 札幌市中央区 and prefecture code 12.
        const std::size_t area = random_() % 6;
        row.prefectureName = kPrefectures[area];
        row.cityName = kCities[area];
        row.streetNumber = "本町" + std::to_string(1 + random_() % 9) + "丁目" +
                           std::to_string(1 + random_() % 40) + "番" +
                           std::to_string(1 + random_() % 30) + "号";
        row.prefectureCode = std::to_string(10 + area);
        row.cityCode = std::to_string(100 + random_() % 900);
        // Always seven digits, 1000000 up to 9999998.
        row.postCode = std::to_string(1000000 + random_() % 8999999);
        row.furigana = "ベルモラショウジ";
        // About one row in twenty is closed and not latest, and about one in fifty has hihyoji
        // set.
        if (random_() % 20 == 0) {
            row.closeDate = "2024-03-31";
            row.latest = "0";
        }
        if (random_() % 50 == 0) row.hihyoji = "1";
        return row;
    }

  private:
    // Fixed seed, so every run and every maker starts the same sequence.
    std::mt19937_64 random_{20261130};
};

struct Edition {
    const char* label;
    test::DownloadFileOptions::Encoding encoding;
    bool zipped;
};

// Writes each edition's file when missing, then times only the reading; the first failing edition
// ends the run with 1.
int Run(std::uint64_t rows, test::Quoting quoting, const std::filesystem::path& dir) {
    const Edition editions[] = {
        {"utf-8 csv", test::DownloadFileOptions::Encoding::Utf8, false},
        {"utf-8 zip", test::DownloadFileOptions::Encoding::Utf8, true},
        {"cp932 csv", test::DownloadFileOptions::Encoding::Cp932, false},
        {"cp932 zip", test::DownloadFileOptions::Encoding::Cp932, true},
    };
    std::printf("%llu rows\n", static_cast<unsigned long long>(rows));
    for (const Edition& edition : editions) {
        const std::string stem =
            std::string("00_zenkoku_all_20261130_") +
            (edition.encoding == test::DownloadFileOptions::Encoding::Utf8 ? "utf8" : "cp932");
        const auto path = dir / (stem + (edition.zipped ? ".zip" : ".csv"));
        // An existing file is reused as it stands, so a kept folder read again with a different
        // --rows fails the row count check.
        if (!std::filesystem::exists(path)) {
            const auto writeStart = Clock::now();
            test::DownloadFileOptions options;
            options.encoding = edition.encoding;
            options.quoting = quoting;
            if (edition.zipped) options.zipEntry = "00_zenkoku_all_20261130.csv";
            test::DownloadFileWriter writer(path, options);
            // A fresh maker for each edition, so all four files hold the same rows.
            RowMaker maker;
            for (std::uint64_t i = 1; i <= rows; ++i) writer.Add(maker.Make(i));
            writer.Finish();
            std::printf("  %-10s written in %.1f s\n", edition.label, SecondsSince(writeStart));
        }

        // The clock starts after any writing, so only reading is timed.
        const auto readStart = Clock::now();
        auto opened = reg::DownloadReader::Open(path);
        if (!opened) {
            std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(),
                         opened.error().detail.c_str());
            return 1;
        }
        auto& reader = *opened;
        reg::DownloadRecord record;
        std::uint64_t read = 0;
        std::uint64_t nameBytes = 0;
        reg::ReadStep step;
        while ((step = reader.Next(record)) == reg::ReadStep::Record) {
            ++read;
            nameBytes += record.name.size();
        }
        const double seconds = SecondsSince(readStart);
        // Reading must stop at End with exactly rows records; a failure or short count prints the
        // reader's failure code and line.
        if (step != reg::ReadStep::End || read != rows) {
            std::fprintf(stderr, "%s: read %llu of %llu rows, failure %d at line %zu\n",
                         edition.label, static_cast<unsigned long long>(read),
                         static_cast<unsigned long long>(rows),
                         static_cast<int>(reader.Failure().code), reader.Failure().line);
            return 1;
        }
        // Sizes in MB are bytes divided by a million; the throughput in MB/s uses the reader's
        // TotalBytes, not the size on disk.
        std::printf(
            "  %-10s %6.0f MB (%6.0f MB on disk) read in %5.2f s: %9.0f rows/s, %5.0f MB/s"
            " (names %llu bytes)\n",
            edition.label, static_cast<double>(reader.TotalBytes()) / 1e6,
            static_cast<double>(std::filesystem::file_size(path)) / 1e6, seconds,
            static_cast<double>(read) / seconds,
            static_cast<double>(reader.TotalBytes()) / 1e6 / seconds,
            static_cast<unsigned long long>(nameBytes));
    }
    return 0;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    // Defaults to a million rows with quoting as needed.
    std::uint64_t rows = 1000000;
    velmora::test::Quoting quoting = velmora::test::Quoting::AsNeeded;
    std::filesystem::path keep;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--rows" && hasValue) {
            rows = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--quoting" && hasValue) {
            const std::string_view value = argv[++i];
            // Any value other than all or none quietly means asneeded.
            quoting = value == "all"    ? velmora::test::Quoting::All
                      : value == "none" ? velmora::test::Quoting::None
                                        : velmora::test::Quoting::AsNeeded;
        } else if (arg == "--keep" && hasValue) {
            keep = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--rows N] [--quoting all|none|asneeded] [--keep DIR]\n",
                         argv[0]);
            return 2;
        }
    }
    // Without --keep the files go to a temporary folder named after the process id, so concurrent
    // runs do not share files.
    const std::filesystem::path dir =
        !keep.empty() ? keep
                      : std::filesystem::temp_directory_path() /
                            ("velmora-download-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const int result = velmora::Run(rows, quoting, dir);
    // The temporary folder is removed even when Run failed; a --keep folder is never removed.
    if (keep.empty()) std::filesystem::remove_all(dir);
    return result;
}
