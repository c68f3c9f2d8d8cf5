// How well each match mode fills a list written as people write it: a few thousand rows of
// designed look-alikes (tests/support/lookalike_data.h), each with the corporation a careful reader
// fills in, over a register where those corporations sit among generated ones with namesakes of
// their own. Runs velmora-cli in exact and in tolerant mode against the register and counts, per
// mode and per family of look-alike, the rows rightly and wrongly filled and left empty.
//
//   velmora_match_evaluation [--rounds R] [--noise N]
//
// R rounds of every designed case (default 40, about 3,400 list rows; at most 90); N generated
// corporations around them (default 100,000).

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli_child.h"
#include "register/register_import.h"
#include "support/download_data.h"
#include "support/lookalike_data.h"
#include "text/encoding.h"
#include "timed_import.h"

namespace velmora {
namespace {

using bench::ChildRun;
using bench::RunCli;

using test::ExpectedMatch;
using test::LookalikeRow;

// Names the designed cases never use (no word of theirs), so that the generated corporations
// change no answer: surnames and trades of small firms, many of them namesakes in one city.
constexpr const char* kSurnames[] = {"山田", "田中", "佐藤", "鈴木", "高橋", "伊藤", "渡辺",
                                     "中村", "小林", "加藤", "吉田", "山口", "松本", "井上",
                                     "木村", "清水", "斎藤", "山崎", "髙橋", "渡邊", "齋藤"};
constexpr const char* kTrades[] = {"工務店", "商店", "塗装",   "鉄工所", "運送",       "水産",
                                   "農園",   "薬局", "自動車", "住宅",   "設計事務所", "石油"};
constexpr const char* kKanaNames[] = {"ヤマダ", "タナカ", "サトウ", "スズキ", "コバヤシ"};
constexpr const char* kKanaTrades[] = {"コウムテン", "ショウテン", "トソウ", "ウンソウ"};

// One generated corporation: a small firm's name in one of the designed cases' municipalities, or
// (one in three) a name of its own as register_run_bench makes them.
test::DownloadRow Generated(std::uint64_t i, std::mt19937_64& random) {
    test::DownloadRow row;
    row.corporateNumber = test::CorporateNumberFrom(std::uint64_t{1000000000} + i);
    const auto pick = [&random](std::size_t size) {
        return static_cast<std::size_t>(random() % size);
    };
    std::string name;
    switch (pick(6)) {
        case 0:
        case 1:
            name = "株式会社" + std::string(kSurnames[pick(std::size(kSurnames))]) +
                   kTrades[pick(std::size(kTrades))];
            break;
        case 2:
            name = std::string(kSurnames[pick(std::size(kSurnames))]) +
                   kTrades[pick(std::size(kTrades))] + (pick(2) == 0 ? "有限会社" : "株式会社");
            break;
        case 3:
            name = std::string(pick(2) == 0 ? "合同会社" : "株式会社") +
                   kKanaNames[pick(std::size(kKanaNames))] +
                   kKanaTrades[pick(std::size(kKanaTrades))];
            break;
        default:
            name = "株式会社ベンチ商事" + std::to_string(i);
            break;
    }
    row.name = name;
    const test::LookalikeArea& area = test::kLookalikeAreas[pick(std::size(test::kLookalikeAreas))];
    const bool sibling = pick(2) == 0;
    row.prefectureName = area.prefecture;
    row.prefectureCode = area.prefectureCode;
    row.cityName = sibling ? area.sibling : area.city;
    row.cityCode = sibling ? area.siblingCode : area.cityCode;
    row.streetNumber =
        test::StreetPlaces()[pick(test::StreetPlaces().size())] +
        test::FullWidth(std::to_string(1 + pick(9)) + "-" + std::to_string(1 + pick(30)));
    row.postCode.clear();
    row.updateDate = "2026-11-30";
    row.furigana.clear();
    if (pick(20) == 0) {
        row.process = "71";
        row.closeDate = "2020-03-31";
    }
    return row;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Tally {
    std::size_t rows = 0;
    std::size_t rightFill = 0;
    std::size_t wrongFill = 0;
    std::size_t wrongFillFlagged = 0;  // a wrong fill the report at least flags as 候補複数
    std::size_t rightEmpty = 0;
    std::size_t wrongEmpty = 0;
    std::size_t wrongEmptyByRule = 0;  // the mode leaves it out on purpose
    std::size_t unexpected = 0;        // result, candidates or number not as the case expects

    void Add(const LookalikeRow& row, const ExpectedMatch& expected,
             const std::vector<std::string>& line) {
        ++rows;
        const std::string& filled = line[3];
        if (!filled.empty() && filled == row.answer) {
            ++rightFill;
        } else if (!filled.empty()) {
            ++wrongFill;
            if (line[1] == test::kResultAmbiguous) ++wrongFillFlagged;
        } else if (row.answer.empty()) {
            ++rightEmpty;
        } else {
            ++wrongEmpty;
            if (!expected.deliberate.empty() && expected.number.empty()) ++wrongEmptyByRule;
        }
        if (line[1] != expected.result || line[2] != std::to_string(expected.candidates) ||
            filled != expected.number) {
            ++unexpected;
        }
    }
};

// Scores one run's report; false when the report does not hold a line per row.
bool Score(const char* mode, const std::vector<LookalikeRow>& rows,
           ExpectedMatch LookalikeRow::*expectation, const std::filesystem::path& reportPath,
           const ChildRun& run) {
    std::printf("%s: %.2f s, %.0f rows/s, exit %d\n", mode, run.seconds,
                static_cast<double>(rows.size()) / run.seconds, run.exitCode);
    const auto report = test::ReadQuotedCsv(ReadFile(reportPath));
    if (report.size() != rows.size() + 1) {
        std::printf("  the report holds %zu lines for %zu rows\n", report.size(), rows.size());
        return false;
    }
    Tally total;
    std::map<std::string, Tally> families;
    std::vector<std::string> notable;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LookalikeRow& row = rows[i];
        const std::vector<std::string>& line = report[i + 1];
        if (line.size() != 5) {
            std::printf("  report line %zu has %zu values\n", i + 2, line.size());
            return false;
        }
        const ExpectedMatch& expected = row.*expectation;
        total.Add(row, expected, line);
        families[row.family].Add(row, expected, line);
        const bool wrongFill = !line[3].empty() && line[3] != row.answer;
        const bool unexpected = line[1] != expected.result || line[3] != expected.number;
        if ((wrongFill && line[1] != test::kResultAmbiguous) || unexpected) {
            notable.push_back("line " + std::to_string(i + 2) + " [" + row.family + ": " +
                              row.what + "] " + row.name + "," + row.address + "," + row.number +
                              " -> " + line[1] + " " + line[2] + " " + line[3] +
                              " (careful reader: " + (row.answer.empty() ? "none" : row.answer) +
                              ")");
        }
    }
    std::printf("  rows rightly filled      %6zu\n", total.rightFill);
    std::printf("  rows wrongly filled      %6zu  (%zu of them flagged 候補複数; %zu unflagged)\n",
                total.wrongFill, total.wrongFillFlagged, total.wrongFill - total.wrongFillFlagged);
    std::printf("  rows rightly left empty  %6zu\n", total.rightEmpty);
    std::printf("  rows wrongly left empty  %6zu  (%zu of them by the mode's own rules)\n",
                total.wrongEmpty, total.wrongEmptyByRule);
    std::printf("  rows not as the case expects %zu\n", total.unexpected);
    std::printf("  %-20s %6s %8s %8s %8s %8s %8s\n", "family", "rows", "filled", "wrong", "empty",
                "missed", "unexp.");
    for (const auto& [family, tally] : families) {
        std::printf("  %-20s %6zu %8zu %8zu %8zu %8zu %8zu\n", family.c_str(), tally.rows,
                    tally.rightFill, tally.wrongFill, tally.rightEmpty, tally.wrongEmpty,
                    tally.unexpected);
    }
    // The same case repeats every round: its first rows show what happened.
    std::map<std::string, std::size_t> shown;
    std::size_t left = 0;
    for (const std::string& line : notable) {
        const std::string what = line.substr(line.find('['), line.find(']') - line.find('['));
        if (++shown[what] > 1) {
            ++left;
            continue;
        }
        std::printf("  ! %s\n", line.c_str());
    }
    if (left > 0) std::printf("  ! ... and %zu more rows of the same cases\n", left);
    return true;
}

int Main(int argc, char** argv) {
    std::size_t rounds = 40;
    std::uint64_t noise = 100'000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rounds") rounds = std::strtoull(argv[i + 1], nullptr, 10);
        if (option == "--noise") noise = std::strtoull(argv[i + 1], nullptr, 10);
    }
    test::LookalikeSet set;
    try {
        set = test::MakeLookalikeSet(rounds);
    } catch (const std::length_error& error) {
        std::fprintf(stderr, "--rounds %zu: %s\n", rounds, error.what());
        return 2;
    }
    const auto work = std::filesystem::temp_directory_path() /
                      ("velmora-match-evaluation-" + std::to_string(std::random_device{}()));
    const auto data = work / "db";
    std::filesystem::create_directories(data);
    std::filesystem::copy_file(VELMORA_REFERENCE_DB, data / "vlm_data.db");

    std::printf("%zu list rows (%zu rounds), %zu designed corporations among %llu generated\n",
                set.rows.size(), rounds, set.corporations.size(),
                static_cast<unsigned long long>(noise));
    const auto full = work / "00_zenkoku_all_20261130.csv";
    {
        // The designed corporations keep their order (the site lists namesakes in it)
        // with generated ones between them.
        test::DownloadFileWriter writer(full, {});
        std::mt19937_64 random(20261130);
        const std::uint64_t total = noise + set.corporations.size();
        std::size_t designed = 0;
        std::uint64_t sequence = 0;
        for (std::uint64_t i = 0; i < noise; ++i) {
            while (designed < set.corporations.size() &&
                   designed * total <= (sequence + 1) * set.corporations.size()) {
                test::DownloadRow row = set.corporations[designed++];
                row.sequenceNumber = std::to_string(++sequence);
                writer.Add(row);
            }
            test::DownloadRow row = Generated(i, random);
            row.sequenceNumber = std::to_string(++sequence);
            writer.Add(row);
        }
        while (designed < set.corporations.size()) {
            test::DownloadRow row = set.corporations[designed++];
            row.sequenceNumber = std::to_string(++sequence);
            writer.Add(row);
        }
        writer.Finish();
    }
    if (!bench::ImportTimed(data, full)) return 1;
    std::ofstream(work / "list.csv", std::ios::binary)
        << Utf8ToCp932(test::LookalikeListCsv(set.rows));

    bool scored = true;
    const struct {
        const char* mode;
        ExpectedMatch LookalikeRow::*expectation;
    } modes[] = {{"exact", &LookalikeRow::exact}, {"tolerant", &LookalikeRow::tolerant}};
    for (const auto& mode : modes) {
        const auto report = work / (std::string(mode.mode) + "_report.csv");
        // The CLI's summary line on stderr goes under the mode it belongs to.
        std::printf("\n%s mode\n", mode.mode);
        const ChildRun run =
            RunCli({"--list", (work / "list.csv").string(), "--output", (work / "out.csv").string(),
                    "--data-dir", data.string(), "--source", "register", "--name-column", "0",
                    "--address-column", "1", "--number-column", "2", "--match", mode.mode,
                    "--report", report.string()});
        scored = Score(mode.mode, set.rows, mode.expectation, report, run) && scored;
    }
    std::filesystem::remove_all(work);
    return scored ? 0 : 1;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) { return velmora::Main(argc, argv); }
