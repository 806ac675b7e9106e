/*
 * Carries a run from graphics start-up through its generations to shutdown. runprogram() owns the
 * grid and lends it to the steps and hooks between startrun() and stoprun(). A waiting key is the
 * loop's one way out, so a reached limit or a false from after() pushes one.
 */
#include "driver.h"

#include "automaton/grid.h"
#include "automaton/sweeps.h"
#include "graphics/draw.h"
#include "graphics/startup.h"
#include "palette/palette.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/progname.h"
#include "random/random.h"

#include <cstdio>

void calmstep(long n, calmshowing& c) {
    if (!calmframe(n)) return;
    while (n > 0 && c.now() < c.due) {
        if (bioskey(1)) return; // a key: no more pictures
        c.pause();
    }
    c.show();
    c.due = c.now() + CALMPERIOD;
}

unsigned clockseed() {
    return static_cast<unsigned>(cs::time(nullptr)) & 0xffffu;
}

void rungeneration(cell** pixel, int* step) {
    *step = (*step + 1) % 6;
    // The count moves before this test: from 0, five smooth palettes (1 to 5), then a random one
    // at 0.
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

int startrun(grid& pixel, long seed) {
    if (window_init() == -1) return -1;
    const unsigned s = seed >= 0 ? static_cast<unsigned>(seed) : clockseed();
    if (creategrid(pixel) != 0) {
        leavegraphics();
        std::fprintf(stderr, "%s: not enough memory for the cell grid\n", programname());
        return -1;
    }
    seedrun(pixel, s);
    return 0;
}

void stoprun(grid& pixel) {
    leavegraphics();
    freegrid(pixel);
}

int runprogram(long generations, runhooks hooks) {
    int i = 0;
    long n = 0; // generations run
    grid pixel;

    if (startrun(pixel) != 0) return -1;

    for (;;) {
        const bool goon = hooks.after == nullptr || hooks.after(n, pixel);
        // With generations 0 this holds on the first pass, before any generation has run.
        if (!goon || n == generations) {
            if (hooks.atend != nullptr) hooks.atend(n, pixel);
            pushkey(' '); // ends the run as a key does
            // n counts up from 0, so -1 cannot match it later.
            generations = -1;
        }
        if (bioskey(1)) break;
        rungeneration(pixel, &i);
        ++n;
    }

    // bioskey(1) only peeked; this takes the key off the queue.
    getch();
    stoprun(pixel);
    return 0;
}
