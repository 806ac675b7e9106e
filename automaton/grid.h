// The cell grid: 640 columns by 480 rows of 8-bit cells, held as 640
// separately allocated columns of 480 bytes and indexed pixel[x][y], column
// first. (`pixel` is the program's own name for the grid: it holds cells, not
// screen memory, which graph.h keeps; a cell reaches the screen only when a
// sweep draws it.) The grid is the screen's size, one cell a pixel of the
// 640 x 480 mode: GRIDWIDTH and GRIDHEIGHT are the mode's size wherever a
// front end, display or recorder needs it. 0 is a dead cell; any other value
// is live and is the palette entry the cell is drawn in. Columns 0 and 639
// and rows 0 and 479 are the border, refreshed from the opposite interior
// lines before every generation.
#pragma once

#include <cstddef>

enum { GRIDWIDTH = 640, GRIDHEIGHT = 480 };

using cell = unsigned char;
using grid = cell* [GRIDWIDTH]; // a column pointer per x

// Allocates the 640 columns (contents undefined). 0 on success; -1 when a
// column cannot be had, after freeing those already taken.
int creategrid(cell** pixel);

// Gives every cell a value from one random number r each, column by column
// from column 0, each from row 0 down: a cell is live only when bit 6 of r is
// set, and then holds r * 256 / 32768; otherwise it is 0.
void randomgrid(cell** pixel);

// Copies the opposite interior lines into the border: rows first (row 0 from
// row 478, row 479 from row 1), then columns (column 0 from 638, column 639
// from 1), so each corner holds the diagonally opposite interior cell.
void wrapedges(cell** pixel);

// Gives the columns back (the program itself never does during a run).
void freegrid(cell** pixel);

// For tests: the allocator creategrid uses for a column; nullptr restores malloc.
void setcolumnallocator(void* (*allocate)(std::size_t));
