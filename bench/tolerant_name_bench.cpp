// Names per second through the tolerant name key, as candidate matching runs it for every
// candidate of every name row.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "matching/tolerant_name.h"
#include "text/encoding.h"

namespace velmora {
namespace {

// Register forms and list forms in the mix a run sees: mostly plain, some widened, abbreviated
// or in old forms.
std::vector<std::string> SampleNames() {
    const char* utf8[] = {
        "株式会社山田商事",
        "山田商事株式会社",
        "ＡＢＣテック株式会社",
        "(株)ＡＢＣテック",
        "ｶ)ﾔﾏﾀﾞｼﾖｳｼﾞ",
        "有限会社髙橋工業",
        "合同会社アカネ",
        "一般社団法人日本データ・サイエンス協会",
        "医療法人社団山﨑会",
        "特定非営利活動法人霞ヶ浦の自然を守る会",
        "渡邊建設　株式会社",
        "東京都千代田区役所",
        "株式会社エヌ・ティ・ティ・データ",
        "ｻﾝﾌﾟﾙｼｮｳｶｲ(ﾕ",
        "三菱ＵＦＪリサーチ＆コンサルティング株式会社",
        "学校法人國學院大學",
    };
    std::vector<std::string> names;
    for (const char* name : utf8) names.push_back(Utf8ToCp932(name));
    return names;
}

// One result reused, as a loop over candidates does.
void BM_TolerantNameReused(benchmark::State& state) {
    const std::vector<std::string> names = SampleNames();
    TolerantName result;
    MakeTolerantName(AsCp932(names[0]), result);  // tables built outside the timing
    for (auto _ : state) {
        for (const std::string& name : names) {
            MakeTolerantName(AsCp932(name), result);
            benchmark::DoNotOptimize(result.key.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
    state.SetLabel("items = names");
}
BENCHMARK(BM_TolerantNameReused);

// A fresh result per name.
void BM_TolerantNameFresh(benchmark::State& state) {
    const std::vector<std::string> names = SampleNames();
    benchmark::DoNotOptimize(MakeTolerantName(AsCp932(names[0])));
    for (auto _ : state) {
        for (const std::string& name : names) {
            TolerantName result = MakeTolerantName(AsCp932(name));
            benchmark::DoNotOptimize(result.key.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
    state.SetLabel("items = names");
}
BENCHMARK(BM_TolerantNameFresh);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
