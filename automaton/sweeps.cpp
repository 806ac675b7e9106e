/*
 * Runs one generation of the automaton by passing the grid through four sweeps, each handed to a
 * kernel picked at run time. The pick is held in one file-wide variable, settled on first use or
 * set beforehand by the caller. updatecell is the plain one-cell form of the rule.
 */
#include "automaton/sweeps.h"

#include "automaton/sweepkernel.h"
#include "graphics/draw.h"

// The kernels built: on x86-64 SSE2 and AVX2; in the web build SSE2, which
// the compiler turns into WebAssembly SIMD.
#if defined(__x86_64__) && defined(CHROMASWEEP_X86_KERNELS)
#define SWEEPHAVESSE2 1
#define SWEEPHAVEAVX2 1
#elif defined(CHROMASWEEP_SSE2_KERNEL)
#define SWEEPHAVESSE2 1
#endif

namespace {

bool available(int impl) {
    switch (impl) {
    case SWEEPPORTABLE:
        return true;
#if defined(SWEEPHAVESSE2)
    case SWEEPSSE2:
        return true;
#endif
#if defined(SWEEPHAVEAVX2)
    case SWEEPAVX2:
        // Both features must be present; with only one, fastest() moves on to SSE2.
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
#endif
    default:
        return false;
    }
}

int fastest() {
    // Relies on the enum running from slowest to fastest: tries 2, then 1, and leaves 0 as the
    // fallback.
    for (int impl = SWEEPIMPLS - 1; impl > 0; --impl)
        if (available(impl)) return impl;
    return SWEEPPORTABLE;
}

// Negative until a kernel is picked; afterwards it holds only values that available() accepted.
int chosen = -1;

} // namespace

void updatecell(cell** pixel, int x, int y) {
    int check = 0;
    int sum = 0;
    for (int dx = -2; dx <= 2; dx++) {
        const cell* column = pixel[wrapcol(x + dx)];
        for (int dy = -2; dy <= 2; dy++) {
            if (dx == 0 && dy == 0) continue;
            const int v = column[wraprow(y + dy)];
            check += v != 0;
            sum += v;
        }
    }
    if (pixel[x][y] == 0) {
        // Values 2, 3 and 5 sum to 10 and give 3.
        if (check == 3) pixel[x][y] = static_cast<cell>(sum / check);
    } else {
        pixel[x][y] = 0;
    }
    drawcell(x, y, pixel[x][y]);
}

bool sweepimplavailable(int impl) {
    return available(impl);
}

void usesweepimpl(int impl) {
    // A refused request leaves the earlier choice in force.
    if (available(impl)) chosen = impl;
}

int currentsweepimpl() {
    if (chosen < 0) chosen = fastest();
    return chosen;
}

const char* sweepimplname(int impl) {
    switch (impl) {
    case SWEEPPORTABLE:
        return "portable";
    case SWEEPSSE2:
        return "sse2";
    case SWEEPAVX2:
        return "avx2";
    default:
        return "none";
    }
}

void runsweep(cell** pixel, int sweep) {
    switch (currentsweepimpl()) {
#if defined(SWEEPHAVESSE2)
    case SWEEPSSE2:
        sweepsse2::sweep(pixel, sweep);
        return;
#endif
#if defined(SWEEPHAVEAVX2)
    case SWEEPAVX2:
        sweepavx2::sweep(pixel, sweep);
        return;
#endif
    default:
        sweepportable::sweep(pixel, sweep);
        return;
    }
}

void runsweeps(cell** pixel) {
    // Order matters, since each sweep reads what the one before wrote.
    for (int sweep = 1; sweep <= 4; sweep++) runsweep(pixel, sweep);
}
