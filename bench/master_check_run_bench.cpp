// Whole-process runs of velmora-cli that check a supplier master: 100,000 list rows with the
// register's official data and the invoice registration added (--details --invoice --as-of
// 2026-12-01 --source register), and the same runs with the four columns alone, for a list of
// corporate numbers and a list of names with addresses. The register is a generated national file
// (5,000,000 corporations, one in a hundred closed into its neighbour), the invoice data a
// generated national set (4,000,000 registrations over 8 zipped files: half individuals, half
// corporations of the register, one in a hundred of those revoked, the data of 2026-12-10); both go
// in through `velmora-cli import`. Prints the two imports' times and peak memory, then per run
// rows/s by the clock and by the CLI's own CPU time (user and system: on a machine shared with
// other work the clock also counts waits for a core), the CLI's peak memory and the rows found.
// Aims: number rows >= 50,000 rows/s, name rows >= 30,000 rows/s with the added columns, memory
// flat.
//
//   velmora_master_check_run_bench [--rows N] [--invoices M] [--list-rows L] [--work DIR] [--keep]
//
// N defaults to 5,000,000, M to 4,000,000, L to 100,000. The data is made under DIR (default a new
// folder in the temporary folder; several GB at full size) and removed afterwards unless --keep is
// given; a DIR that still holds both imported data sets is run again without generating them (for
// perf runs: `perf record -g VELMORA_CLI ...` with the arguments the run prints).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cli_child.h"
#include "support/download_data.h"
#include "support/invoice_data.h"
#include "text/encoding.h"

namespace velmora {
namespace {

using bench::ChildRun;
using bench::RunCli;

constexpr std::uint64_t kFirstSerial = 1000000000;
constexpr std::uint64_t kFirstIndividual = 900000000001;
constexpr std::size_t kInvoiceParts = 8;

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

std::string NumberOf(std::uint64_t i) { return test::CorporateNumberFrom(kFirstSerial + i); }
std::string NameOf(std::uint64_t i) { return "株式会社ベンチ商事" + std::to_string(i); }
const Area& AreaOf(std::uint64_t i) { return kAreas[i % std::size(kAreas)]; }
std::string StreetOf(std::uint64_t i) { return "本町" + std::to_string(i % 9 + 1) + "丁目１－１"; }

void WriteRegisterFile(const std::filesystem::path& full, std::uint64_t rows) {
    test::DownloadFileWriter writer(full, {});
    for (std::uint64_t i = 0; i < rows; ++i) {
        test::DownloadRow row;
        row.sequenceNumber = std::to_string(i + 1);
        row.corporateNumber = NumberOf(i);
        row.name = NameOf(i);
        const Area& area = AreaOf(i);
        row.prefectureName = area.prefecture;
        row.prefectureCode = area.prefectureCode;
        row.cityName = area.city;
        row.cityCode = area.cityCode;
        row.streetNumber = StreetOf(i);
        row.updateDate = "2026-11-30";
        row.furigana.clear();
        if (i % 100 == 99) {
            // Merged into the corporation before it: the run names its successor.
            row.closeDate = "2024-03-31";
            row.closeCause = "11";
            row.successorCorporateNumber = NumberOf(i - 1);
        }
        writer.Add(row);
    }
    writer.Finish();
}

/**
 * The invoice set as the agency parts it: individuals' files first (numbers of their own), then
 * corporations' holding every other corporation of the register in a row of five, so that a run
 * meets registered and unregistered corporations alike.
 */
std::vector<std::filesystem::path> WriteInvoiceSet(const std::filesystem::path& folder,
                                                   std::uint64_t records, std::uint64_t rows) {
    std::vector<std::filesystem::path> files;
    const std::uint64_t perPart = (records + kInvoiceParts - 1) / kInvoiceParts;
    std::uint64_t written = 0;
    std::uint64_t individual = kFirstIndividual;
    std::uint64_t corporation = 0;
    for (std::size_t part = 0; part < kInvoiceParts; ++part) {
        const bool individuals = part < kInvoiceParts / 2;
        const std::string name =
            (individuals ? "k" : "h") + std::string("_all_20261210_") + std::to_string(part + 1);
        test::DownloadFileOptions options;
        options.zipEntry = name + ".csv";
        options.zipLevel = 1;
        const auto path = folder / (name + ".zip");
        test::DownloadFileWriter writer(path, options);
        for (std::uint64_t n = 0; n < perPart && written < records; ++n, ++written) {
            if (individuals) {
                writer.AddLine(test::InvoiceLine(
                    test::Registrant(test::InvoicePerson::Individual, individual++)));
                continue;
            }
            // Two corporations of five; wraps round a register smaller than the set.
            const std::uint64_t i = (corporation / 2 * 5 + corporation % 2 * 2) % rows;
            const auto person = corporation % 50 == 0 ? test::InvoicePerson::Association
                                                      : test::InvoicePerson::Corporation;
            ++corporation;
            test::InvoiceRow row = test::Registrant(person, kFirstSerial + i);
            if (i % 100 == 2) row = test::Revoked(row, "2026-12-10", "2025-05-31");
            writer.AddLine(test::InvoiceLine(row));
        }
        writer.Finish();
        files.push_back(path);
    }
    return files;
}

// Rows found, and of those rows the ones whose invoice registration was confirmed either way.
struct Found {
    std::size_t rows = 0;
    std::size_t invoiceAnswered = 0;
};

Found FoundRows(const std::filesystem::path& output) {
    std::ifstream in(output, std::ios::binary);
    std::string line;
    Found found;
    std::getline(in, line);  // titles
    const std::string registered = Utf8ToCp932("\"登録\"");
    const std::string unregistered = Utf8ToCp932("\"登録なし\"");
    const std::string revoked = Utf8ToCp932("\"取消\"");
    while (std::getline(in, line)) {
        if (line.size() > 16 && line[1] != '"' && line.find("selHouzinNo=") != std::string::npos) {
            ++found.rows;
        }
        if (line.find(registered) != std::string::npos ||
            line.find(unregistered) != std::string::npos ||
            line.find(revoked) != std::string::npos) {
            ++found.invoiceAnswered;
        }
    }
    return found;
}

bool Imported(const char* what, const std::filesystem::path& data,
              const std::vector<std::filesystem::path>& files, const std::filesystem::path& work) {
    std::vector<std::string> arguments{"import", "--data-dir", data.string()};
    for (const auto& file : files) arguments.push_back(file.string());
    const ChildRun run = RunCli(arguments, work / "peak.txt");
    std::printf("%s import: %.1f s (cpu %.1f s), peak %.1f MiB, exit %d\n", what, run.seconds,
                run.cpuSeconds, run.peakMiB, run.exitCode);
    for (const auto& file : files) std::filesystem::remove(file);
    return run.exitCode == 0;
}

int Main(int argc, char** argv) {
    std::uint64_t rows = 5'000'000;
    std::uint64_t invoices = 4'000'000;
    std::uint64_t listRows = 100'000;
    std::filesystem::path work;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--keep") keep = true;
        if (i + 1 >= argc) continue;
        if (option == "--rows") rows = std::strtoull(argv[i + 1], nullptr, 10);
        if (option == "--invoices") invoices = std::strtoull(argv[i + 1], nullptr, 10);
        if (option == "--list-rows") listRows = std::strtoull(argv[i + 1], nullptr, 10);
        if (option == "--work") work = argv[i + 1];
    }
    if (work.empty()) {
        work = std::filesystem::temp_directory_path() /
               ("velmora-master-check-run-" + std::to_string(std::random_device{}()));
    }
    const auto data = work / "db";
    const bool reuse = std::filesystem::exists(data / "corporations.db") &&
                       std::filesystem::exists(data / "invoices.db");
    if (reuse) {
        std::printf("reusing the data in %s\n", data.c_str());
    } else {
        std::filesystem::create_directories(data);
        std::filesystem::copy_file(VELMORA_REFERENCE_DB, data / "vlm_data.db",
                                   std::filesystem::copy_options::overwrite_existing);
        std::printf("generating %llu corporations and %llu invoice registrations...\n",
                    static_cast<unsigned long long>(rows),
                    static_cast<unsigned long long>(invoices));
        const auto full = work / "00_zenkoku_all_20261130.csv";
        WriteRegisterFile(full, rows);
        const auto invoiceFiles = WriteInvoiceSet(work, invoices, rows);
        if (!Imported("register", data, {full}, work) ||
            !Imported("invoice", data, invoiceFiles, work)) {
            if (!keep) std::filesystem::remove_all(work);
            return 1;
        }
    }

    // Rows picked at random over the whole register, so lookups do not ride one cache line.
    std::mt19937_64 random(20261201);
    std::string numbers = "法人番号\r\n";
    std::string names = "会社名,住所\r\n";
    for (std::uint64_t r = 0; r < listRows; ++r) {
        const std::uint64_t i = random() % rows;
        numbers += NumberOf(i) + "\r\n";
        const Area& area = AreaOf(i);
        names += NameOf(i) + "," + area.prefecture + area.city + StreetOf(i) + "\r\n";
    }
    std::ofstream(work / "numbers.csv", std::ios::binary) << Utf8ToCp932(numbers);
    std::ofstream(work / "names.csv", std::ios::binary) << Utf8ToCp932(names);

    const std::vector<std::string> added{"--details", "--invoice", "--as-of", "2026-12-01"};
    const struct {
        const char* what;
        const char* list;
        std::vector<std::string> columns;
        bool withAdded;
    } runs[] = {
        {"number rows, four columns", "numbers.csv", {"--number-column", "0"}, false},
        {"number rows, added columns", "numbers.csv", {"--number-column", "0"}, true},
        {"name rows, four columns",
         "names.csv",
         {"--name-column", "0", "--address-column", "1"},
         false},
        {"name rows, added columns",
         "names.csv",
         {"--name-column", "0", "--address-column", "1"},
         true},
    };
    for (const auto& run : runs) {
        std::vector<std::string> arguments{"--list",     (work / run.list).string(),
                                           "--output",   (work / "out.csv").string(),
                                           "--data-dir", data.string(),
                                           "--source",   "register"};
        arguments.insert(arguments.end(), run.columns.begin(), run.columns.end());
        if (run.withAdded) arguments.insert(arguments.end(), added.begin(), added.end());
        if (keep) {
            std::printf("  %s", VELMORA_CLI);
            for (const auto& argument : arguments) std::printf(" %s", argument.c_str());
            std::printf("\n");
        }
        const ChildRun result = RunCli(arguments, work / "peak.txt");
        const Found found = FoundRows(work / "out.csv");
        std::printf(
            "%s: %.2f s, %.0f rows/s (cpu %.2f s, %.0f rows/s), peak %.1f MiB, found %zu of "
            "%llu",
            run.what, result.seconds, static_cast<double>(listRows) / result.seconds,
            result.cpuSeconds, static_cast<double>(listRows) / result.cpuSeconds, result.peakMiB,
            found.rows, static_cast<unsigned long long>(listRows));
        if (run.withAdded) std::printf(", invoice answered %zu", found.invoiceAnswered);
        std::printf(", exit %d\n", result.exitCode);
    }
    if (!keep) std::filesystem::remove_all(work);
    return 0;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) { return velmora::Main(argc, argv); }
