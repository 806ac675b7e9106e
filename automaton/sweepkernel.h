// The line-at-a-time sweeps, one namespace per instruction set they are
// compiled for (sweepkernel.cpp).
#pragma once

#include "automaton/grid.h"

// Where a neighbour position outside the grid reads: continuing the wrap
// across the interior, column -1 is 637, 640 and 641 are 2 and 3; row -1 is
// 477, 480 and 481 are 2 and 3. Positions inside are kept.
constexpr int wrapcol(int c) {
    return c < 0 ? c + 638 : (c > 639 ? c - 638 : c);
}
constexpr int wraprow(int r) {
    return r < 0 ? r + 478 : (r > 479 ? r - 478 : r);
}

namespace sweepportable {
void sweep(cell** pixel, int n);
}
namespace sweepsse2 {
void sweep(cell** pixel, int n);
}
namespace sweepavx2 {
void sweep(cell** pixel, int n);
}
