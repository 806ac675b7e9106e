// The cell rule written out literally, visit by visit: the guard of the fast
// sweeps. Used by the tests and, as the baseline, by the benchmark.
#pragma once

#include "automaton/grid.h"

// One visit: 24 reads for the count, 24 more for the sum, the rule, the draw.
void referencecell(cell** pixel, int x, int y);
// One sweep (1 to 4) of such visits, in the sweep's order.
void referencesweep(cell** pixel, int sweep);
void referencesweeps(cell** pixel);
