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

namespace {

// Whether a key ends the run: the one test, for the run's loop and the calm
// wait alike: any key.
bool keyends() {
    return bioskey(1) != 0;
}

} // namespace

void calmstep(long n, calmshowing& c) {
    if (!calmframe(n)) return;
    while (n > 0 && c.now() < c.due) {
        if (keyends()) return; // a key: no more pictures
        c.pause();
    }
    c.show();
    c.due = c.now() + CALMPERIOD;
}

void rungeneration(run& r) {
    if (nextpalette(r.step) == RANDOMPALETTE)
        randomcolorpalette();
    else
        smoothcolorpalette();
    wrapedges(r.pixel);
    runsweeps(r.pixel);
    ++r.generation;
}

void seedrun(run& r, unsigned seed) {
    r.seed = seed & 0xffffu;
    r.step = 0;
    r.generation = 0;
    cs::srand(r.seed);
    smoothcolorpalette();
    randomgrid(r.pixel);
}

long runseed(long seed) {
    return seed != NOSEED ? seed
                          : static_cast<long>(static_cast<unsigned>(cs::time(nullptr)) & 0xffffu);
}

int startrun(run& r, long seed) {
    if (window_init() == -1) return -1;
    // The clock's low 16 bits, read here, after graphics start-up, when no
    // seed is given.
    const unsigned s = static_cast<unsigned>(runseed(seed));
    if (creategrid(r.pixel) != 0) {
        leavegraphics();
        std::fprintf(stderr, "%s: not enough memory for the cell grid\n", programname());
        return -1;
    }
    seedrun(r, s);
    return 0;
}

void stoprun(run& r) {
    leavegraphics();
    freegrid(r.pixel);
}

int runprogram(long seed, long generations, runhooks hooks) {
    run r;
    if (startrun(r, seed) != 0) return -1;

    for (;;) {
        const bool goon = hooks.after == nullptr || hooks.after(r);
        if (!goon || r.generation == generations) {
            if (hooks.atend != nullptr) hooks.atend(r);
            pushkey(' '); // ends the run as a key does
            generations = -1;
        }
        if (keyends()) break;
        rungeneration(r);
    }

    getch();
    stoprun(r);
    return 0;
}
