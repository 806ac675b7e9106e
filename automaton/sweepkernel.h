// The line-at-a-time sweeps, one namespace per instruction set they are
// compiled for (sweepkernel.cpp).
#pragma once

#include "automaton/grid.h"

namespace sweepportable {
void sweep(cell** pixel, int n);
}
namespace sweepsse2 {
void sweep(cell** pixel, int n);
}
namespace sweepavx2 {
void sweep(cell** pixel, int n);
}
