// The palette generators, per call.
//
//   build/bench/chromasweep_bench --benchmark_filter=Palette
#include "graphics/startup.h"
#include "palette/palette.h"
#include "platform/graph.h"
#include "platform/memdisplay.h"
#include "random/random.h"

#include <benchmark/benchmark.h>

namespace {

void active() {
    if (!graphactive()) {
        selectdisplay(&memorydisplay);
        window_init();
    }
}

void Palette_Smooth(benchmark::State& state) {
    active();
    cs::srand(1);
    for (auto _ : state) smoothcolorpalette();
}

void Palette_Random(benchmark::State& state) {
    active();
    cs::srand(1);
    for (auto _ : state) randomcolorpalette();
}

BENCHMARK(Palette_Smooth)->Unit(benchmark::kMicrosecond);
BENCHMARK(Palette_Random)->Unit(benchmark::kMicrosecond);

} // namespace
