// The cell rule and the four in-place sweeps that apply it every generation.
//
// The rule, for the 24 cells of the 5 x 5 square around a cell: a dead cell
// with exactly three live neighbours is born with the mean of their three
// values (remainder dropped); a live cell dies whenever it is visited. Each
// visit writes its result into the grid at once and draws the cell, so later
// visits see it.
//
//   sweep 1: x from 639 down to 1, within it y from 479 down to 1
//   sweep 2: y from 479 down to 1, within it x from 639 down to 1
//   sweep 3: x from 1 up to 638, within it y from 1 up to 478
//   sweep 4: y from 1 up to 478, within it x from 1 up to 638
//
// A neighbour position outside the grid reads the cell that continuing the
// wrap across the interior gives: column -1 is column 637, columns 640 and 641
// are 2 and 3; row -1 is row 477, rows 480 and 481 are rows 2 and 3.
#pragma once

#include "automaton/grid.h"

// Sweeps 1 to 4 in order, updating pixel in place and drawing every visit.
void runsweeps(cell** pixel);

// The cell step of one visit to (x, y), 1 <= x <= 639, 1 <= y <= 479: counts
// and sums the 24 neighbours as the grid holds them now, applies the rule,
// writes the cell and draws it.
void updatecell(cell** pixel, int x, int y);

// One of the four sweeps (1 to 4).
void runsweep(cell** pixel, int sweep);

// The sweeps come in several implementations that give the same grid and
// screen, byte for byte: a portable one and, on x86-64, SSE2 and AVX2 ones.
// The fastest the processor can run is used unless another is chosen.
enum sweepimpl { SWEEPPORTABLE, SWEEPSSE2, SWEEPAVX2, SWEEPIMPLS };
bool sweepimplavailable(int impl);
void usesweepimpl(int impl); // ignored when not available
int currentsweepimpl();
const char* sweepimplname(int impl);
