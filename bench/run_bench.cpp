// Throughput of the per-row work that does not touch the site: split, clean, format, write.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "list/list_file.h"
#include "list/output_list.h"
#include "list/row_cleaning.h"
#include "lookup/extraction_run.h"
#include "text/encoding.h"

namespace velmora {
namespace {

std::string SampleLine(int i) {
    return Utf8ToCp932(
        "\"山田商事(株)" + std::to_string(i) +
        "\",東京都千代田区千代田1-1(本社),\"１２３４５６７８９０１２３\",備考,\"a,b\"");
}

// As a run does it: fields viewed in place, values and the output line in reused buffers.
void BM_SplitAndClean(benchmark::State& state) {
    const std::string line = SampleLine(42);
    std::vector<Cp932View> fields;
    Cp932String unquoted;
    RowRecord row;
    Cp932String output;
    for (auto _ : state) {
        SplitListLine(AsCp932(line), fields, unquoted);
        CleanCorporateNumber(fields[2], row.corporateNumber);
        CleanCompanyName(fields[0], row.companyName);
        CleanAddress(fields[1], row.address);
        output.clear();
        AppendOutputLine(row, output);
        benchmark::DoNotOptimize(output);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplitAndClean);

class NullHost final : public RunHost {
  public:
    void ShowPreparing(std::size_t) override {}
    void ShowProgress(std::size_t, std::size_t) override {}
    void NotifyFinished(const RunOutcome&) override {}
};

// A whole run over a list on disk, output written, no site work.
void BM_RunWithoutSite(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "velmora-bench-run";
    std::filesystem::create_directories(dir);
    {
        std::ofstream list(dir / "list.csv", std::ios::binary);
        for (int i = 0; i < state.range(0); ++i) list << SampleLine(i) << "\r\n";
    }
    RunSettings settings;
    settings.listPath = dir / "list.csv";
    settings.outputPath = dir / "out.csv";
    settings.dataFolder = dir;
    settings.headerRow = false;
    settings.columns = {0, -1, -1};  // name only: every row is cleaned and written, none searched
    NoLookupSource site;
    NullHost host;
    StopAwareSleeper sleeper;
    for (auto _ : state) {
        ExtractionRun run(settings, site, host, sleeper);
        run.Execute();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RunWithoutSite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
