// The palette generators, per call.
//
//   build/bench/chromasweep_bench --benchmark_filter=Palette
#include "display/memdisplay.h"
#include "graphics/startup.h"
#include "palette/palette.h"
#include "platform/graph.h"
#include "platform/screen.h"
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

// The same 762 intensities, every one in extended precision: what the
// smooth palette would cost without its double evaluation.
void Palette_SmoothExtended(benchmark::State& state) {
    cs::srand(1);
    for (auto _ : state) {
        const float f[3] = {smoothfactor(cs::rand()), smoothfactor(cs::rand()),
                            smoothfactor(cs::rand())};
        int sum = 0;
        for (int index = 1; index < 255; ++index)
            for (float factor : f) sum += smoothintensityextended(index, factor);
        benchmark::DoNotOptimize(sum);
    }
}

void Palette_Random(benchmark::State& state) {
    active();
    cs::srand(1);
    for (auto _ : state) randomcolorpalette();
}

BENCHMARK(Palette_Smooth)->Unit(benchmark::kMicrosecond);
BENCHMARK(Palette_SmoothExtended)->Unit(benchmark::kMicrosecond);
BENCHMARK(Palette_Random)->Unit(benchmark::kMicrosecond);

} // namespace
