/*
 * Applies the cell rule in place and draws each visited cell, so a visit reads what earlier visits
 * left and the order shapes the result. Four sweeps differ in direction or loop nesting; the wrap
 * tables supply neighbour positions past the edges.
 */
#include "reference.h"

#include "platform/graph.h"

namespace {

// Neighbour positions outside the grid continue the wrap across the interior:
// index i + 2 holds where column (row) i reads, for i from -2 to 641 (481).
struct wraptables {
    int col[644];
    int row[484];
    wraptables() {
        // The period is 638, not 640: -1 reads column 637 and 640 reads column 2.
        for (int i = -2; i < 642; ++i) col[i + 2] = i < 0 ? i + 638 : (i > 639 ? i - 638 : i);
        for (int i = -2; i < 482; ++i) row[i + 2] = i < 0 ? i + 478 : (i > 479 ? i - 478 : i);
    }
};
const wraptables wrap;

} // namespace

void referencecell(cell** pixel, int x, int y) {
    int check = 0;
    for (int dx = -2; dx <= 2; dx++)
        for (int dy = -2; dy <= 2; dy++)
            if ((dx != 0 || dy != 0) && pixel[wrap.col[x + dx + 2]][wrap.row[y + dy + 2]] != 0)
                check++;
    int sum = 0;
    for (int dx = -2; dx <= 2; dx++)
        for (int dy = -2; dy <= 2; dy++)
            if (dx != 0 || dy != 0) sum += pixel[wrap.col[x + dx + 2]][wrap.row[y + dy + 2]];
    if (pixel[x][y] == 0) {
        // Integer division drops the fraction: neighbours 4, 4 and 6 sum to 14 and give 4.
        if (check == 3) pixel[x][y] = static_cast<cell>(sum / check);
    } else {
        // A non-empty cell is cleared whatever its count.
        pixel[x][y] = 0;
    }
    putpixel(x, y, pixel[x][y]);
}

void referencesweep(cell** pixel, int sweep) {
    switch (sweep) {
    case 1:
        for (int x = 639; x > 0; x--)
            for (int y = 479; y > 0; y--) referencecell(pixel, x, y);
        break;
    case 2:
        for (int y = 479; y > 0; y--)
            for (int x = 639; x > 0; x--) referencecell(pixel, x, y);
        break;
    case 3:
        // Ascending sweeps end at 638 and 478, descending ones start at 639 and 479; none visits
        // row or column 0.
        for (int x = 1; x < 639; x++)
            for (int y = 1; y < 479; y++) referencecell(pixel, x, y);
        break;
    case 4:
        for (int y = 1; y < 479; y++)
            for (int x = 1; x < 639; x++) referencecell(pixel, x, y);
        break;
    default:
        break;
    }
}

void referencesweeps(cell** pixel) {
    for (int sweep = 1; sweep <= 4; sweep++) referencesweep(pixel, sweep);
}
