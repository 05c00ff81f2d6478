// Reading a large troop table through the troop loader, against the bare cost of cutting the
// same bytes into lines and cells. The ratio shows what the number rule, the record fields and
// the registry add on top of splitting; it should stay a small factor.

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "platform/core/World.h"
#include "tables/InfoManager.h"
#include "tables/NetLoader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kTroopCells = 72;
constexpr int kRows = 20000;  // about 4 MB

/// A troop table whose rows look like the shipped ones: numbers, names and template names.
const std::string& TroopTable() {
    static const std::string text = [] {
        std::string table = "ID,BID,Order,TID,Name,...\n";
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kTroopCells; ++column) {
                if (column > 0) {
                    table += ',';
                }
                if (column >= 4 && column <= 26 && (column < 9 || column > 14)) {
                    table += "Prefab_T" + std::to_string(row % 97) + "_" + std::to_string(column);
                } else {
                    table += std::to_string(column == 0 ? row + 1 : (row * 31 + column * 7) % 20000);
                }
            }
            table += "\r\n";
        }
        return table;
    }();
    return text;
}

/// Seconds of one troop load into a fresh registry.
double LoadOnce(const std::string& text) {
    engine::World world;
    engine::GameObject* controllers = engine::GameObject::Create("Controllers");
    controllers->AddComponent<InfoManager>();
    NetLoader* loader = controllers->AddComponent<NetLoader>();
    const auto start = std::chrono::steady_clock::now();
    loader->_loadTroop(text);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(InfoManager::One->AllTroopDic.Count());
    return std::chrono::duration<double>(end - start).count();
}

/// The plain split: lines at LF, cells at commas, as views.
size_t SplitOnce(std::string_view text) {
    size_t cells = 0;
    std::vector<std::string_view> row;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        row.clear();
        size_t cellStart = 0;
        while (true) {
            size_t comma = line.find(',', cellStart);
            row.push_back(
                line.substr(cellStart, comma == std::string_view::npos ? comma : comma - cellStart));
            if (comma == std::string_view::npos) {
                break;
            }
            cellStart = comma + 1;
        }
        cells += row.size();
        start = end + 1;
    }
    return cells;
}

void BM_TroopLoader(benchmark::State& state) {
    const std::string& text = TroopTable();
    for (auto _ : state) {
        state.SetIterationTime(LoadOnce(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TroopLoader)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlainSplit(benchmark::State& state) {
    const std::string& text = TroopTable();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SplitOnce(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PlainSplit)->Unit(benchmark::kMillisecond);

/// The two measured side by side: "loader_per_split" is how many times longer the loader takes.
void BM_LoaderToSplitRatio(benchmark::State& state) {
    const std::string& text = TroopTable();
    double loadSeconds = 0;
    double splitSeconds = 0;
    for (auto _ : state) {
        loadSeconds += LoadOnce(text);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(SplitOnce(text));
        splitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["loader_per_split"] = loadSeconds / splitSeconds;
    state.counters["loader_MB_per_s"] =
        static_cast<double>(text.size()) * state.iterations() / loadSeconds / 1e6;
    state.counters["split_MB_per_s"] =
        static_cast<double>(text.size()) * state.iterations() / splitSeconds / 1e6;
}
BENCHMARK(BM_LoaderToSplitRatio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
