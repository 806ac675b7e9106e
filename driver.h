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

// A run: everything the driver keeps of one, made by startrun() and handed
// to every other call. The front ends read it (the grid for a snapshot, the
// generation, the seed) and leave its changing to the driver.
struct run {
    grid pixel;          // the cells
    int step = 0;        // the palette schedule's place (palette.h's nextpalette)
    long generation = 0; // generations run since the run's seed was sown
    unsigned seed = 0;   // the seed, 0 to 65535
};

// startrun()'s seed when none is given: the clock's low 16 bits, read once.
constexpr long NOSEED = -1;
// The seed a run of seed takes: seed itself, or for NOSEED the clock's low
// 16 bits, read now (a front end that must name the seed before the run
// starts reads it here, once, and starts the run with it).
long runseed(long seed);

// Starts a run: the graphics mode, the cell grid, the seed (seed 0 to
// 65535, or with NOSEED the clock's low 16 bits), the first palette and the
// random fill. 0 when the run can begin; -1 when graphics start-up failed
// (the reason is on the console) or the grid could not be allocated (said
// on stderr, graphics left).
int startrun(run& r, long seed = NOSEED);

// A fresh start of the automaton with seed on a started run: the random
// source seeded, the first smooth palette, the random fill, the palette
// schedule and generation count from the start (the screensaver's restart).
void seedrun(run& r, unsigned seed);

// One generation as the program runs it: the next palette of the schedule,
// then the wrap and the four sweeps.
void rungeneration(run& r);

// Ends a run: leaves graphics mode and frees the grid.
void stoprun(run& r);

// How a front end follows a run (either may be nullptr): after(r) once the
// run has done r.generation generations (0: after start-up), before the key
// test; false ends the run there. atend(r) once, when the run ends at the
// generations asked for or by after(), with the grid as it is.
struct runhooks {
    bool (*after)(const run& r);
    void (*atend)(const run& r);
};

// Calm showing (the window's --calm, the page's calm choice; the saver's
// default pacing, saver/commandline.h): a whole generation shown every CALMEVERY generations (the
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

// The program: startrun(seed), then generations until a key (or, with
// generations >= 0, until that many have run: then a key is pressed for it,
// so the run ends as by a key), then stoprun(). 0 after a run ended so; -1
// when it could not start.
int runprogram(long seed = NOSEED, long generations = -1, runhooks hooks = {nullptr, nullptr});
