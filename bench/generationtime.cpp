// A generation's time, by the clock, for builds that have no Google
// Benchmark (the Windows one, run under Wine) and natively beside it: seed 1,
// 50 generations to settle, then the median of 9 rounds of 100 generations
// (the palette, the sweeps and the drawing into screen memory, on the memory
// display). A sanity figure, not the benchmark (chromasweep_bench is).
//   build/bench/generationtime
//   wine64 build-windows/generationtime.exe
#include "display/memdisplay.h"
#include "driver.h"
#include "platform/display.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main() {
    selectdisplay(&memorydisplay);
    run r;
    if (startrun(r, 1) != 0) return 1;
    for (int i = 0; i < 50; ++i) rungeneration(r);
    std::vector<double> rounds;
    for (int k = 0; k < 9; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) rungeneration(r);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - t0;
        rounds.push_back(took.count() / 100);
    }
    std::sort(rounds.begin(), rounds.end());
    std::printf("a generation: %.2f ms (median of 9 rounds of 100; fastest %.2f, slowest %.2f)\n",
                rounds[4], rounds.front(), rounds.back());
    stoprun(r);
    return 0;
}
