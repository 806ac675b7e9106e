#include "driver.h"

#include "automaton/grid.h"
#include "automaton/sweeps.h"
#include "graphics/draw.h"
#include "graphics/startup.h"
#include "palette/palette.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "random/random.h"

#include <cstdio>

void rungeneration(cell** pixel, int* step) {
    *step = (*step + 1) % 6;
    if (*step != 0)
        smoothcolorpalette();
    else
        randomcolorpalette();
    wrapedges(pixel);
    runsweeps(pixel);
}

int runprogram(void (*beforekeytest)(cell** pixel)) {
    int i = 0;
    grid pixel;

    if (window_init() == -1) return -1;
    cs::srand(static_cast<unsigned>(cs::time(nullptr)) & 0xffffu);
    if (creategrid(pixel) != 0) {
        leavegraphics();
        std::fprintf(stderr, "chromasweep: not enough memory for the cell grid\n");
        return -1;
    }
    smoothcolorpalette();
    randomgrid(pixel);

    for (;;) {
        if (beforekeytest != nullptr) beforekeytest(pixel);
        if (bioskey(1)) break;
        rungeneration(pixel, &i);
    }

    getch();
    leavegraphics();
    freegrid(pixel);
    return 0;
}
