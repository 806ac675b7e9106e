// One generation (edge wrap, four sweeps, drawing into screen memory) on a
// settled grid: seed 1, the default start, after 50 generations. Each
// available implementation of the sweeps, and the literal reference.
//
//   build/bench/chromasweep_bench --benchmark_filter=Generation
#include "automaton/sweeps.h"
#include "display/memdisplay.h"
#include "graphics/draw.h"
#include "graphics/startup.h"
#include "platform/graph.h"
#include "random/random.h"
#include "reference.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr double VISITS = 1222090.0;

// A settled grid, made once with the fastest sweeps (all give the same grid).
const std::vector<cell>& settled() {
    static std::vector<cell> cells = [] {
        grid g;
        creategrid(g);
        cs::srand(1);
        randomgrid(g);
        for (int i = 0; i < 50; ++i) {
            wrapedges(g);
            runsweeps(g);
        }
        std::vector<cell> s(640 * 480);
        for (int x = 0; x < 640; ++x) std::memcpy(&s[x * 480], g[x], 480);
        freegrid(g);
        return s;
    }();
    return cells;
}

void entergraphicsonce() {
    static bool done = [] {
        selectdisplay(&memorydisplay);
        return window_init() == 0;
    }();
    (void)done;
}

template <class Sweeps> void generation(benchmark::State& state, Sweeps sweeps) {
    entergraphicsonce();
    const std::vector<cell>& s = settled();
    grid g;
    creategrid(g);
    for (int x = 0; x < 640; ++x) std::memcpy(g[x], &s[x * 480], 480);
    int n = 0;
    for (auto _ : state) {
        wrapedges(g);
        sweeps(g);
        benchmark::ClobberMemory();
        // Start again from the settled grid now and then, so the grid stays
        // in its settled state (about 16 % live) however long the run.
        if (++n == 50) {
            state.PauseTiming();
            for (int x = 0; x < 640; ++x) std::memcpy(g[x], &s[x * 480], 480);
            n = 0;
            state.ResumeTiming();
        }
    }
    state.counters["ns/visit"] = benchmark::Counter(
        VISITS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    freegrid(g);
}

void Generation_Reference(benchmark::State& state) {
    generation(state, referencesweeps);
}

void Generation(benchmark::State& state, int impl) {
    if (!sweepimplavailable(impl)) {
        state.SkipWithError("not available on this processor");
        return;
    }
    usesweepimpl(impl);
    generation(state, runsweeps);
}

// One sweep (1 to 4) of the fastest implementation, on the settled grid as
// the generation leaves it for that sweep.
void PerSweep(benchmark::State& state, int sweep) {
    entergraphicsonce();
    usesweepimpl(SWEEPAVX2);
    const std::vector<cell>& s = settled();
    grid g;
    creategrid(g);
    for (auto _ : state) {
        state.PauseTiming();
        for (int x = 0; x < 640; ++x) std::memcpy(g[x], &s[x * 480], 480);
        wrapedges(g);
        for (int k = 1; k < sweep; ++k) runsweep(g, k);
        state.ResumeTiming();
        runsweep(g, sweep);
        benchmark::ClobberMemory();
    }
    freegrid(g);
}

// Drawing alone: the 1,222,090 putpixel calls of a generation, in the four
// sweeps' orders and unrolled as the sweeps draw (the floor under
// Generation/*, whatever the sweeps compute).
void Drawing(benchmark::State& state) {
    entergraphicsonce();
    auto value = [](int x, int y) { return (x ^ y) & 255; };
    for (auto _ : state) {
        for (int x = 639; x > 0; x--)
#pragma GCC unroll 8
            for (int y = 479; y > 0; y--) drawcell(x, y, value(x, y));
        for (int y = 479; y > 0; y--)
#pragma GCC unroll 8
            for (int x = 639; x > 0; x--) drawcell(x, y, value(x, y));
        for (int x = 1; x < 639; x++)
#pragma GCC unroll 8
            for (int y = 1; y < 479; y++) drawcell(x, y, value(x, y));
        for (int y = 1; y < 479; y++)
#pragma GCC unroll 8
            for (int x = 1; x < 639; x++) drawcell(x, y, value(x, y));
        benchmark::ClobberMemory();
    }
    state.counters["ns/visit"] = benchmark::Counter(
        VISITS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(Generation_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(Drawing)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PerSweep, 1, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PerSweep, 2, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PerSweep, 3, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PerSweep, 4, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Generation, portable, int(SWEEPPORTABLE))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Generation, sse2, int(SWEEPSSE2))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Generation, avx2, int(SWEEPAVX2))->Unit(benchmark::kMillisecond);

} // namespace
