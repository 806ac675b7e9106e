// The line-at-a-time sweeps, one namespace per instruction set they are
// compiled for (sweepkernel.cpp).
#pragma once

#include "automaton/grid.h"

// Where a neighbour position outside the grid reads: continuing the wrap
// across the interior, column -1 is 637, 640 and 641 are 2 and 3; row -1 is
// 477, 480 and 481 are 2 and 3. Positions inside are kept.
constexpr int LASTX = GRIDWIDTH - 1, LASTY = GRIDHEIGHT - 1; // the last column and row
constexpr int SPANX = GRIDWIDTH - 2, SPANY = GRIDHEIGHT - 2; // what the wrap repeats
constexpr int wrapcol(int c) {
    return c < 0 ? c + SPANX : (c > LASTX ? c - SPANX : c);
}
constexpr int wraprow(int r) {
    return r < 0 ? r + SPANY : (r > LASTY ? r - SPANY : r);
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
