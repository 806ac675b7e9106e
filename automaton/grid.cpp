/*
 * Manages the cell grid's memory and contents: creategrid must succeed before randomgrid or
 * wrapedges touches a cell, and freegrid ends the columns' life.
 */
#include "automaton/grid.h"

#include "random/random.h"

#include <cstdlib>

namespace {
void* (*columnallocator)(std::size_t) = nullptr;
} // namespace

void setcolumnallocator(void* (*allocate)(std::size_t)) {
    columnallocator = allocate;
}

int creategrid(cell** pixel) {
    for (int x = 0; x < GRIDWIDTH; x++) {
        // Columns are released with std::free whichever allocator made them, so an installed one
        // must return memory that free accepts.
        void* column = columnallocator ? columnallocator(GRIDHEIGHT) : std::malloc(GRIDHEIGHT);
        if (column == nullptr) {
            while (x > 0) {
                --x;
                std::free(pixel[x]);
                pixel[x] = nullptr;
            }
            return -1;
        }
        pixel[x] = static_cast<cell*>(column);
    }
    return 0;
}

void randomgrid(cell** pixel) {
    for (int x = 0; x < GRIDWIDTH; x++) {
        for (int y = 0; y < GRIDHEIGHT; y++) {
            const int r = cs::rand();
            // r = 200 gives 51200 / 32768 = 1, but r = 64 to 127 truncates to 0: dead despite bit
            // 6.
            pixel[x][y] = (r & 64) ? static_cast<cell>((r * 256) / 32768) : 0;
        }
    }
}

void wrapedges(cell** pixel) {
    for (int x = 0; x < GRIDWIDTH; x++) {
        pixel[x][0] = pixel[x][GRIDHEIGHT - 2];
        pixel[x][GRIDHEIGHT - 1] = pixel[x][1];
    }
    // Includes the border rows: pixel[0][0] takes pixel[638][0], already filled from
    // pixel[638][478].
    for (int y = 0; y < GRIDHEIGHT; y++) {
        pixel[0][y] = pixel[GRIDWIDTH - 2][y];
        pixel[GRIDWIDTH - 1][y] = pixel[1][y];
    }
}

void freegrid(cell** pixel) {
    for (int x = 0; x < GRIDWIDTH; x++) {
        std::free(pixel[x]);
        // Null makes a repeated call harmless.
        pixel[x] = nullptr;
    }
}
