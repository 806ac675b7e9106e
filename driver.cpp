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

void seedrun(cell** pixel, unsigned seed) {
    cs::srand(seed);
    smoothcolorpalette();
    randomgrid(pixel);
}

int startprogram(grid& pixel, const char* program, long seed) {
    if (window_init() == -1) return -1;
    const unsigned s = seed >= 0 ? static_cast<unsigned>(seed)
                                 : static_cast<unsigned>(cs::time(nullptr)) & 0xffffu;
    if (creategrid(pixel) != 0) {
        leavegraphics();
        std::fprintf(stderr, "%s: not enough memory for the cell grid\n", program);
        return -1;
    }
    seedrun(pixel, s);
    return 0;
}

int runprogram(void (*beforekeytest)(cell** pixel)) {
    int i = 0;
    grid pixel;

    if (startprogram(pixel, "chromasweep") != 0) return -1;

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
