// The fluid solvers of the "Fluids" screen against the plain transcriptions in reference*.cpp,
// on the same inputs in the same run:
//  - stable fluids at 128 x 128 and 512 x 512, 10 sweeps per solve, stirred every frame; the
//    fields must be bit-identical after the check frames;
//  - the lattice-Boltzmann channel at 256 x 64 and 1024 x 256 with a cylinder (and 2048 x 1024,
//    whose 150 MB of populations are far larger than the cache); populations and
//    macroscopic fields must be bit-identical; million lattice updates per second, and the
//    fraction of this machine's copy bandwidth reached at 72 bytes per update;
//  - the height-field demos per frame at the screen's grid sizes.
// Each lattice kernel this processor runs (scalar, SSE2, AVX2, AVX-512) is checked and timed; the
// default one is BM_LatticeOurs. At the end a table prints every ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "content/fluids_pictures.h"
#include "reference.h"
#include "sim/display.h"
#include "sim/height_fields.h"
#include "sim/lattice.h"
#include "sim/stable_fluids.h"

namespace {

// --- stable fluids ---

struct FluidInputs {
    // Both pictures are sampled as grey values: border gives the walls, flow the steady velocity.
    std::shared_ptr<platform::Picture> border, flow;
};
FluidInputs fluidInputs(int n) { return {content::fluids::fluidBorder(n), content::fluids::fluidFlow(n)}; }

// The pointer goes round a circle, stirring (primary button) every frame.
struct Stir {
    int i, j;
    float mx, my;
};
// The position runs on a circle of radius 0.3 n about the centre, and (mx, my) is its tangent
// scaled to length 3. At n = 128, frame 0 gives cell (102, 64) and push (0, 3); a full turn takes
// about 90 frames. The path stays between 0.2 n and 0.8 n, so the reference's range test accepts
// every point.
Stir stirAt(int frame, int n) {
    const float a = frame * 0.07f;
    return {static_cast<int>(n * (0.5f + 0.3f * std::cos(a))), static_cast<int>(n * (0.5f + 0.3f * std::sin(a))),
            -3.0f * std::sin(a), 3.0f * std::cos(a)};
}

// Both are non-zero, so the reference runs its full sweeps and not the copy shortcut in lin_solve.
constexpr float kVisc = 0.0001f, kDiff = 0.00001f;

sim::StableFluids oursFluid(int n, const FluidInputs& in) {
    sim::StableFluids g(n, n);
    g.visc = kVisc;
    g.volatilize = kDiff;
    g.setUp([&](int x, int y) { return sim::greyAt(*in.border, x, y); },
            [&](int x, int y) { return sim::greyAt(*in.flow, x, y); });
    return g;
}
// Takes walls and steady velocities from a solver that has already been set up, so both sides
// start from the same arrays. They must have the (n + 2) x (n + 2) layout, because the reference
// indexes them with its own stride. dt and iterations are not copied: the reference keeps its own
// 0.8 and 10.
reference::Fluids referenceFluid(int n, const sim::StableFluids& like) {
    reference::Fluids r(n, n);
    r.visc = kVisc;
    r.diff = kDiff;
    r.bndX = like.bndX;
    r.bndY = like.bndY;
    r.velX = like.velX;
    r.velY = like.velY;
    return r;
}
// Does for our solver what reference::Fluids::frame does in one call: clear the sources, stir with
// the primary button, step. The reset must come first, or it would wipe the stir.
void oursFrame(sim::StableFluids& g, int frame) {
    Stir s = stirAt(frame, g.width());
    g.resetSources();
    g.stir(s.i, s.j, true, s.mx, s.my);
    g.step();
}

// Stricter than comparing with ==: 0.0f and -0.0f count as different, while NaNs with the same
// bits count as equal.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}
// Serves the error message only. fmax passes over NaN and a length mismatch is ignored, so fields
// that sameBits rejects can still show a maximum of 0.
float maxDiff(const std::vector<float>& a, const std::vector<float>& b) {
    float m = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) m = std::fmax(m, std::fabs(a[i] - b[i]));
    return m;
}

// Runs both for `frames` frames and compares every field.
std::string checkFluids(int n, int frames) {
    FluidInputs in = fluidInputs(n);
    sim::StableFluids g = oursFluid(n, in);
    reference::Fluids r = referenceFluid(n, g);
    for (int f = 0; f < frames; ++f) {
        oursFrame(g, f);
        Stir s = stirAt(f, n);
        r.frame(s.i, s.j, s.mx, s.my);
    }
    // The _prev fields are compared too. In the reference they end a frame holding the last
    // pressure, divergence and diffused density, so a deviation in an intermediate pass shows up
    // as well.
    const std::pair<const char*, std::pair<const std::vector<float>*, const std::vector<float>*>> fields[] = {
        {"dens", {&g.dens, &r.dens}}, {"u", {&g.u, &r.u}}, {"v", {&g.v, &r.v}},
        {"u_prev", {&g.u_prev, &r.u_prev}}, {"v_prev", {&g.v_prev, &r.v_prev}}, {"dens_prev", {&g.dens_prev, &r.dens_prev}}};
    for (auto& [name, pair] : fields)
        if (!sameBits(*pair.first, *pair.second))
            return std::string(name) + " differs (max " + std::to_string(maxDiff(*pair.first, *pair.second)) + ")";
    // An empty string means that every field matched; the caller takes any other text as the
    // reason for failure.
    return {};
}

// Our solver is built here only to supply the walls and velocities. The fields carry over from one
// iteration to the next, so each timed frame continues the same stirred flow.
void BM_FluidReference(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    FluidInputs in = fluidInputs(n);
    sim::StableFluids like = oursFluid(n, in);
    reference::Fluids r = referenceFluid(n, like);
    int f = 0;
    for (auto _ : state) {
        Stir s = stirAt(f++, n);
        r.frame(s.i, s.j, s.mx, s.my);
        benchmark::DoNotOptimize(r.dens.data());
    }
}

void BM_FluidOurs(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // The check runs before the timing loop, and a mismatch ends the benchmark with an error
    // instead of a time. The larger grid gets 8 frames and not 40, since the slow reference has to
    // run them too.
    if (std::string why = checkFluids(n, n >= 512 ? 8 : 40); !why.empty()) {
        state.SkipWithError(("fields differ from the reference: " + why).c_str());
        return;
    }
    FluidInputs in = fluidInputs(n);
    // A fresh solver, so the timing starts from frame 0 and not from the state the check left.
    sim::StableFluids g = oursFluid(n, in);
    int f = 0;
    for (auto _ : state) {
        oursFrame(g, f++);
        benchmark::DoNotOptimize(g.dens.data());
    }
    state.counters["walls"] = static_cast<double>(g.wallCount());
}

// --- lattice-Boltzmann ---

std::vector<std::uint8_t> channelSolids(int lx, int ly) {
    auto pic = content::fluids::channelObstacles(lx, ly);
    std::vector<std::uint8_t> o(static_cast<std::size_t>(lx) * ly);
    // Grey above 0.5 marks a solid node. The index x + lx * y has no border ring and is the one
    // reference::Lattice uses for obst.
    for (int y = 0; y < ly; ++y)
        for (int x = 0; x < lx; ++x) o[static_cast<std::size_t>(x + lx * y)] = sim::greyAt(*pic, x, y) > 0.5f;
    return o;
}

sim::LatticeChannel oursLattice(int lx, int ly, const std::vector<std::uint8_t>& o) {
    return sim::LatticeChannel(lx, ly, [&](int x, int y) { return o[static_cast<std::size_t>(x + lx * y)] != 0; });
}

// Steps both lattices side by side from the same solids and returns the first difference as text,
// or an empty string if there is none. A kernel this processor cannot run is also reported as
// text, before any frame is computed.
std::string checkLattice(int lx, int ly, int frames, sim::LatticeKernel kernel) {
    auto o = channelSolids(lx, ly);
    sim::LatticeChannel g = oursLattice(lx, ly, o);
    if (!g.useKernel(kernel)) return std::string(sim::latticeKernelName(kernel)) + " cannot run here";
    reference::Lattice r(lx, ly, o);
    for (int f = 0; f < frames; ++f) {
        g.step();
        r.frame();
    }
    if (!sameBits(g.density, r.density)) return "density differs (max " + std::to_string(maxDiff(g.density, r.density)) + ")";
    if (!sameBits(g.ux, r.ux)) return "ux differs";
    if (!sameBits(g.uy, r.uy)) return "uy differs";
    // Density and velocity are taken before the collision, so an error in the last collision would
    // show only in the populations. They are read through g.f, which leaves our storage order free
    // to differ from the reference's 9 n + k.
    for (int y = 0; y < ly; ++y)
        for (int x = 0; x < lx; ++x)
            for (int k = 0; k < 9; ++k) {
                float a = g.f(x, y, k), b = r.f[static_cast<std::size_t>(9 * (x + lx * y) + k)];
                if (std::memcmp(&a, &b, sizeof a) != 0)
                    return "f differs at (" + std::to_string(x) + ", " + std::to_string(y) + ") k " + std::to_string(k);
            }
    return {};
}

void latticeCounters(benchmark::State& state, int lx, int ly) {
    // The library multiplies this per-iteration figure by the iterations and divides by the time.
    // A 256 x 64 grid counts 0.016384 million updates, so 1000 steps a second give 16.4 MLUPS.
    state.counters["MLUPS"] = benchmark::Counter(lx * ly * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LatticeReference(benchmark::State& state) {
    const int lx = static_cast<int>(state.range(0)), ly = static_cast<int>(state.range(1));
    reference::Lattice r(lx, ly, channelSolids(lx, ly));
    for (auto _ : state) {
        r.frame();
        benchmark::DoNotOptimize(r.f.data());
    }
    latticeCounters(state, lx, ly);
}

// Ours with the given kernel (the default one: the widest this processor runs).
void latticeOurs(benchmark::State& state, int lx, int ly, sim::LatticeKernel kernel) {
    // Fewer check frames on larger grids keep the reference's share bounded: 200 frames of 256 x
    // 64 are 3.3 million updates, 20 of 1024 x 256 are 5.2 million and 4 of 2048 x 1024 are 8.4
    // million.
    if (std::string why = checkLattice(lx, ly, lx >= 2048 ? 4 : lx >= 1024 ? 20 : 200, kernel); !why.empty()) {
        state.SkipWithError(("fields differ from the reference: " + why).c_str());
        return;
    }
    auto o = channelSolids(lx, ly);
    sim::LatticeChannel g = oursLattice(lx, ly, o);
    // The result can be ignored, because checkLattice has just selected the same kernel
    // successfully.
    g.useKernel(kernel);
    for (auto _ : state) {
        g.step();
        benchmark::DoNotOptimize(g.density.data());
    }
    latticeCounters(state, lx, ly);
    state.SetLabel(sim::latticeKernelName(kernel));
}

// Relies on the list being non-empty and having its widest kernel last.
sim::LatticeKernel defaultKernel() { return sim::latticeKernels().back(); }

void BM_LatticeOurs(benchmark::State& state) {
    latticeOurs(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), defaultKernel());
}

// Every other kernel this processor runs, on the same sizes ("BM_LatticeKernel/<name>/lx/ly").
void registerOtherKernels() {
    // The list depends on the processor, so these benchmarks are registered at run time and not
    // with the BENCHMARK macro.
    for (sim::LatticeKernel k : sim::latticeKernels()) {
        // BM_LatticeOurs already covers the default kernel, and printTable looks it up under that
        // name.
        if (k == defaultKernel()) continue;
        for (auto [lx, ly] : {std::pair{256, 64}, std::pair{1024, 256}, std::pair{2048, 1024}}) {
            const std::string name = std::string("BM_LatticeKernel/") + sim::latticeKernelName(k) + "/" +
                                     std::to_string(lx) + "/" + std::to_string(ly);
            // The lambda runs long after this loop has ended, so it captures the kernel and sizes
            // by value.
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) { latticeOurs(s, lx, ly, k); })
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

// Copy bandwidth: bytes read plus bytes written per second, on buffers far larger than the cache.
void BM_CopyBandwidth(benchmark::State& state) {
    const std::size_t bytes = 256u << 20;
    // Filling both buffers touches their memory before the timing starts, so the first copy does
    // not pay for it.
    std::vector<char> a(bytes, 1), b(bytes, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    // The factor 2 counts each byte once as read and once as written, the same way the 72 bytes
    // per lattice update are counted.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * static_cast<std::int64_t>(bytes));
}

// --- height fields (our code only: frame times) ---

void BM_Ripples(benchmark::State& state) {
    sim::LiquidRipples r;
    const int n = static_cast<int>(state.range(0));
    r.setUpGrid(n, n);
    int f = 0;
    for (auto _ : state) {
        // A kick every 20 frames keeps the surface moving. f has already been incremented when the
        // column is computed, so at n = 128 the first kicks land at 43, 42 and 48.
        if (f++ % 20 == 0) r.kick(n / 3 + f % 7, n / 2);
        r.fluid();
        benchmark::DoNotOptimize(r.particles.data());
    }
}

void BM_Terrain(benchmark::State& state) {
    sim::WaterOnTerrain t;
    const int n = static_cast<int>(state.range(0));
    // The relief is assigned before setUpGrid, so it is in place when the grid is set up.
    t.relief = content::fluids::terrainRelief(n);
    t.setUpGrid(n, n);
    int f = 0;
    for (auto _ : state) {
        // Water is added every frame, at a column that wanders over nine cells: 64 to 72 at n =
        // 128, on row 96.
        t.pour(n / 2 + f % 9, n * 3 / 4);
        ++f;
        t.fluid();
        benchmark::DoNotOptimize(t.liquid.data());
    }
}

void BM_River(benchmark::State& state) {
    sim::FluidFlow r;
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    r.relief = content::fluids::riverbed(w, h);
    r.setUpGrid(w, h);
    // Unlike the two demos above, the loop adds nothing by hand; stepAll is the whole frame.
    for (auto _ : state) {
        r.stepAll();
        benchmark::DoNotOptimize(r.liquid.data());
    }
}

// The arguments become part of the run names, as in BM_FluidOurs/128. printTable looks results up
// by these names, so a size changed here must be changed there too.
BENCHMARK(BM_FluidReference)->Arg(128)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FluidOurs)->Arg(128)->Arg(512)->Unit(benchmark::kMillisecond);
// These three sizes also appear in registerOtherKernels and printTable; the table only has a line
// where all of them agree.
BENCHMARK(BM_LatticeReference)->Args({256, 64})->Args({1024, 256})->Args({2048, 1024})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LatticeOurs)->Args({256, 64})->Args({1024, 256})->Args({2048, 1024})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyBandwidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ripples)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Terrain)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_River)->Args({160, 80})->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration and rates for the closing table.
class Collect : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double seconds = 0;  // per iteration
        double bytesPerSecond = 0;
        bool failed = false;
    };
    // Keyed by the run name with its arguments, without any aggregate suffix.
    std::map<std::string, Figures> runs;
    // With --benchmark_repetitions the table takes each benchmark's median.
    void ReportRuns(const std::vector<Run>& rs) override {
        for (const Run& r : rs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            // Other aggregates, such as mean and deviation, share the run name and would overwrite
            // the median. Plain runs do pass, and the median, reported after them, replaces them.
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            Figures f;
            f.failed = r.error_occurred;
            // The guard avoids dividing by zero for a run that ended without iterations.
            if (r.iterations > 0) f.seconds = r.real_accumulated_time / static_cast<double>(r.iterations);
            if (auto it = r.counters.find("bytes_per_second"); it != r.counters.end()) f.bytesPerSecond = it->second.value;
            runs[r.run_name.str()] = f;
        }
        // The base class still prints the usual console lines.
        ConsoleReporter::ReportRuns(rs);
    }
};

// Builds its lines from the collected runs and leaves out those whose results are absent, so a
// filtered run prints a shorter table.
void printTable(const Collect& c) {
    auto get = [&](const std::string& n) -> const Collect::Figures* {
        auto it = c.runs.find(n);
        return it == c.runs.end() ? nullptr : &it->second;
    };
    std::printf("\nFigures (same machine, same run):\n");
    for (const char* size : {"128", "512"}) {
        auto* r = get(std::string("BM_FluidReference/") + size);
        auto* o = get(std::string("BM_FluidOurs/") + size);
        if (!r || !o) continue;
        // The ratio is reference time over ours, so above 1 means ours is faster: 6 ms against 3
        // ms prints 2.00x.
        std::printf("  stable fluids %sx%s, 10 sweeps: reference %.3f ms, ours %.3f ms per frame, ratio %.2fx (goal 1.5x)%s\n",
                    size, size, r->seconds * 1e3, o->seconds * 1e3, r->seconds / o->seconds,
                    o->failed ? "  FIELDS DIFFER" : ", fields bit-identical");
    }
    const auto* copy = get("BM_CopyBandwidth");
    // Zero stands for not measured and suppresses the bandwidth figures here and in the lattice
    // lines.
    const double bw = copy ? copy->bytesPerSecond : 0;
    if (bw > 0) std::printf("  copy bandwidth: %.2f GB/s (read + write)\n", bw * 1e-9);
    std::printf("  lattice kernel: %s (of", sim::latticeKernelName(defaultKernel()));
    for (sim::LatticeKernel k : sim::latticeKernels()) std::printf(" %s", sim::latticeKernelName(k));
    std::printf(" on this processor)\n");
    for (auto [x, y] : {std::pair{256, 64}, std::pair{1024, 256}, std::pair{2048, 1024}}) {
        const std::string args = std::to_string(x) + "/" + std::to_string(y);
        auto* r = get("BM_LatticeReference/" + args);
        if (!r) continue;
        const double nodes = static_cast<double>(x) * y;
        // Million updates per second from the time of one frame: 16384 nodes in 100 us make 163.8.
        const double mr = nodes / r->seconds * 1e-6;
        // The goal: 3x the reference in the cache, half the copy bandwidth beyond it.
        const char* goal = x >= 2048 ? "goal 50% of copy bandwidth" : "goal 3x";
        for (sim::LatticeKernel k : sim::latticeKernels()) {
            auto* o = get(k == defaultKernel() ? "BM_LatticeOurs/" + args
                                               : std::string("BM_LatticeKernel/") + sim::latticeKernelName(k) + "/" + args);
            if (!o) continue;
            const double mo = nodes / o->seconds * 1e-6;
            std::printf("  lattice-Boltzmann %dx%d, %s%s: reference %.1f MLUPS, ours %.1f MLUPS, ratio %.2fx%s", x, y,
                        sim::latticeKernelName(k), k == defaultKernel() ? " (default)" : "", mr, mo, mo / mr,
                        o->failed ? "  FIELDS DIFFER" : ", fields bit-identical");
            // An update reads and writes nine 4-byte floats, 72 bytes in all, so 200 MLUPS need
            // 14.4 GB/s, or 72% of a copy bandwidth of 20 GB/s.
            if (bw > 0) std::printf("; %.1f GB/s at 72 B per update = %.0f%% of copy bandwidth", mo * 72e-3, 100 * mo * 72e6 / bw);
            std::printf(" (%s)\n", goal);
        }
    }
    // The height fields have no reference to compare with, so only their times appear.
    for (const char* n : {"BM_Ripples/128", "BM_Terrain/128", "BM_River/160/80"})
        if (auto* f = get(n)) std::printf("  %s: %.1f us per frame\n", n, f->seconds * 1e6);
}

}  // namespace

// Written out instead of BENCHMARK_MAIN because the extra kernels must be registered before the
// run and the table needs the reporter's figures after it.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    registerOtherKernels();
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTable(reporter);
    benchmark::Shutdown();
    return 0;
}
