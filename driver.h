// The engine's contract with its front ends (the window program, the
// headless tool, the screensaver, the web page), as a screensaver framework
// gives each module a start, a step and an end: start a run, run one
// generation with the palette schedule, run until a key (or a number of
// generations), stop. The front ends call these and nothing below them. The
// caller picks the display (and the tool fixes the clock and scripts the
// key) before starting.
#pragma once

#include "automaton/grid.h"

#include <chrono>

// The seed the program takes when none is given: the clock's low 16 bits.
unsigned clockseed();

// Starts a run: the graphics mode, the cell grid, the seed (seed, or with -1
// clockseed()), the first palette and the random fill. 0 when the run can
// begin; -1 when graphics start-up failed (the reason is on the console) or
// the grid could not be allocated (said on stderr, graphics left).
int startrun(grid& pixel, long seed = -1);

// A fresh start of the automaton with seed on a started run: the random
// source seeded, the first smooth palette, the random fill (the
// screensaver's restart).
void seedrun(cell** pixel, unsigned seed);

// One generation as the program runs it: the next palette (the step after
// *step, which counts 0 to 5: smooth, and random at 0, every sixth), then
// the wrap and the four sweeps.
void rungeneration(cell** pixel, int* step);

// Ends a run: leaves graphics mode and frees the grid.
void stoprun(grid& pixel);

// How a front end follows a run (either may be nullptr): after(n, pixel)
// once the run has done n generations (0: after start-up), before the key
// test; false ends the run there. atend(n, pixel) once, when the run ends
// at the generations asked for or by after(), with the grid as it is.
struct runhooks {
    bool (*after)(long n, cell** pixel);
    void (*atend)(long n, cell** pixel);
};

// Calm showing (the window's --calm, the page's calm choice; the saver's
// default pacing): a whole generation shown every CALMEVERY generations (the
// start's too), one at most every CALMPERIOD, so that the picture changes at
// most twice a second (under the three flashes a second of WCAG 2.3.1).
constexpr long CALMEVERY = 5;
constexpr std::chrono::milliseconds CALMPERIOD{500};
inline bool calmframe(long n) {
    return n % CALMEVERY == 0;
}
// How a front end shows calmly: its clock, a short pause that lets keys
// arrive while a picture waits for its time, and the hand-over of the
// picture as it is now.
struct calmshowing {
    std::chrono::steady_clock::time_point (*now)();
    void (*pause)();
    void (*show)();
    std::chrono::steady_clock::time_point due{}; // when the next picture may come
};
// After generation n of a calm run: when it is one to show, waits for its
// time (pausing between key tests: a key ends the wait, and the run, at
// once), then shows it; the next may come CALMPERIOD after that, never
// sooner (a slow stretch never makes pictures bunch up).
void calmstep(long n, calmshowing& c);

// The program: startrun(), then generations until a key (or, with
// generations >= 0, until that many have run: then a key is pressed for it,
// so the run ends as by a key), then stoprun(). 0 after a run ended so; -1
// when it could not start.
int runprogram(long generations = -1, runhooks hooks = {nullptr, nullptr});
