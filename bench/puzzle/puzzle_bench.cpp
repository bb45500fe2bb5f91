// The puzzle tools' costs over the packaged worlds: the water model's time per board, the
// solver's time per level (median and worst over the 150, reported as counters), and the
// generator's time per kept level for each world.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "authoring.h"
#include "generator_mode.h"
#include "puzzle/curriculum.h"
#include "puzzle/generator.h"
#include "puzzle/water_model.h"

namespace {

struct Level {
    puzzle::Board start, solution;
};

const std::vector<Level>& worlds() {
    static const std::vector<Level> levels = [] {
        std::vector<Level> out;
        for (int w = 0; w < 3; ++w)
            for (int k = 1; k <= puzzle::kLevelsPerWorld; ++k) {
                const std::string n = std::to_string(puzzle::globalLevel(w, k));
                std::string error;
                auto a = authoring::readRecord(std::string(ACEQUIA_LEVELS_DIR) + "/gm" + n + ".bytes", error);
                auto b = authoring::readRecord(std::string(ACEQUIA_LEVELS_DIR) + "/so" + n + ".bytes", error);
                if (!a || !b) continue;
                auto sa = puzzle::fromSave(*a), sb = puzzle::fromSave(*b);
                if (sa.board && sb.board) out.push_back({*sa.board, *sb.board});
            }
        return out;
    }();
    return levels;
}

// One settle of every start and solution board; the time per board.
void BM_ModelPerBoard(benchmark::State& state) {
    const auto& levels = worlds();
    for (auto _ : state)
        for (const Level& l : levels) {
            benchmark::DoNotOptimize(puzzle::settle(l.start));
            benchmark::DoNotOptimize(puzzle::settle(l.solution));
        }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(levels.size() * 2));
}
BENCHMARK(BM_ModelPerBoard)->Unit(benchmark::kMillisecond);

// The solver's figures for every level as the table computes them; median and worst per level.
void BM_SolverPerLevel(benchmark::State& state) {
    const auto& levels = worlds();
    std::vector<double> ms;
    for (auto _ : state) {
        ms.clear();
        for (const Level& l : levels) {
            auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(authoring::figuresOf(l.start, l.solution));
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["levels"] = static_cast<double>(ms.size());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.empty() ? 0 : ms.back();
}
BENCHMARK(BM_SolverPerLevel)->Unit(benchmark::kMillisecond)->Iterations(1);

// Generating levels 11 ... 20 of a world; the time per kept level.
void BM_GeneratorPerKeptLevel(benchmark::State& state) {
    const int world = static_cast<int>(state.range(0));
    int kept = 0;
    for (auto _ : state)
        for (int k = 11; k <= 20; ++k)
            if (puzzle::generate(puzzle::recipeFor(world, k), 1000003ull + static_cast<std::uint64_t>(k), 100,
                                 puzzle::SolveLimits{12, 10000}))
                ++kept;
    state.counters["kept"] = kept;
    // Seconds of generation per kept level.
    state.counters["s_per_kept"] = benchmark::Counter(kept, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GeneratorPerKeptLevel)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
