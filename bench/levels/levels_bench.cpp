// Level record codec throughput: decoding and encoding a real level file and a large board.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include "levels/nrbf.h"

namespace {

// The directory is a string literal joined to the path at compile time. A file that cannot be
// opened gives an empty vector.
std::vector<std::uint8_t> typicalFile() {
    std::ifstream f(ACEQUIA_TEST_DATA "/nrbf/typical.bytes", std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A board far larger than a 7x7 level: `n` pieces with distinct names and a few codes.
levels::Save bigRecord(int n) {
    levels::Save s;
    s.level = 150;
    static const char* const kCodes[] = {"N", "Y", "5", "A"};
    for (int i = 0; i < n; ++i) {
        s.fijo->push_back(kCodes[i % 4]);
        s.pieza.push_back("Bloque7_Recta" + std::to_string(i) + "(Clone)");
        s.positionx.push_back(20.0f * static_cast<float>(i % 7));
        s.positiony.push_back(3.95f + 7.92f * static_cast<float>(i % 4));
        s.positionz.push_back(20.0f * static_cast<float>(i / 7 % 7));
    }
    return s;
}

void decode(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    for (auto _ : state) {
        levels::DecodeResult r = levels::decodeSave(bytes);
        if (!r.ok()) state.SkipWithError(r.error.reason.c_str());
        benchmark::DoNotOptimize(r);
    }
    // Total bytes over all iterations, from which the library derives the throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

void encode(benchmark::State& state, const levels::Save& save) {
    // Every pass encodes the same record, so the size left by the last one holds for all.
    std::size_t size = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes = levels::encodeSave(save);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

// Reading the file happens while the argument is built, before the timed loop.
void BM_DecodeTypical(benchmark::State& state) { decode(state, typicalFile()); }
void BM_DecodeLarge(benchmark::State& state) { decode(state, levels::encodeSave(bigRecord(static_cast<int>(state.range(0))))); }
// The decoded result is a temporary that lives until encode() returns, so the reference to its
// record stays valid throughout the measurement.
void BM_EncodeTypical(benchmark::State& state) { encode(state, *levels::decodeSave(typicalFile()).save); }
void BM_EncodeLarge(benchmark::State& state) { encode(state, bigRecord(static_cast<int>(state.range(0)))); }

BENCHMARK(BM_DecodeTypical);
BENCHMARK(BM_DecodeLarge)->Arg(1000)->Arg(100000);
BENCHMARK(BM_EncodeTypical);
BENCHMARK(BM_EncodeLarge)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
