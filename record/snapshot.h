// A run at one moment, as every front end that looks at a run takes it: the
// cell grid column by column (GRIDWIDTH columns of GRIDHEIGHT cells), the
// screen memory row by row (one palette index a pixel), and palette memory as
// 768 bytes of 6-bit red, green and blue. The headless tool writes it, the
// web page hands it to its tests, the tests compare runs with it.
#pragma once

#include "automaton/grid.h"

#include <vector>

struct snapshot {
    std::vector<unsigned char> grid;    // GRIDWIDTH * GRIDHEIGHT cells, column by column
    std::vector<unsigned char> screen;  // GRIDWIDTH * GRIDHEIGHT pixels, row by row
    std::vector<unsigned char> palette; // 768 bytes
};

// Takes screen and palette memory as they are now, and the grid unless
// pixel is nullptr (then s.grid is left as it is).
void takesnapshot(cell* const* pixel, snapshot& s);
