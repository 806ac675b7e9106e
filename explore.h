// The explore mode (the window's --explore, the page's explore choice): keys
// steer the run instead of ending it. The driver does the steering (pause,
// one step, a new seed, this seed again) and keeps what the front ends show
// (calm, the information line, the keys' help); the front ends map their keys
// and buttons to these actions, one list for all, and do what only they can
// (save a picture, switch full screen). Only when asked for: without it any
// key ends the run.
#pragma once

#include "driver.h"

#include <cstddef>

enum exploreaction {
    ACTNONE = 0,
    ACTPAUSE,      // pause, or go on
    ACTSTEP,       // one generation, while paused
    ACTNEWSEED,    // a new seed, from the system's random source
    ACTRESTART,    // this seed again, from its start
    ACTCALM,       // calm showing on or off
    ACTINFO,       // the line with the seed, the generation, the generations a second
    ACTSAVE,       // the last completed generation (paused: the one shown) as a PNG
    ACTFULLSCREEN, // full screen or a window
    ACTHELP,       // the keys
    ACTQUIT,       // the end (status 0)
    ACTSTART,      // on the warning screen: the run begins
    ACTSTARTCALM   // on the warning screen: the run begins, calm
};

// The keys, one list for every front end: each key code (keyboard.h) and its
// action, upper and lower case alike; on the warning screen only Space or
// Enter (start), C (start calm), Escape or Q (quit) do anything.
int exploreactionofkey(int code, bool warning);
// The key code that asks for an action (the first of its keys; 0 for none).
int explorekeyof(int action);
// The keys' help, a row a key: its label ("Space", "N", ...) and what it does.
struct explorekeyhelp {
    const char* label;
    const char* what;
};
extern const explorekeyhelp explorehelp[];
extern const std::size_t explorehelpcount;
// An action's name ("pause", "step", "newseed", ...: the page's buttons
// name theirs so), and the action of a name (ACTNONE for none).
const char* exploreactionname(int action);
int exploreactionnamed(const char* name);

// What the front ends show of the run, as the actions leave it.
struct explorestate {
    bool warning = false; // the warning screen: nothing runs until a key starts it
    bool paused = false;
    bool calm = false;
    bool info = false;
    bool help = false;
    double rate = 0; // generations a second, lately (0 while paused)
};

// How a front end takes part (any may be nullptr): wait() while paused or on
// the warning screen, a short pause in which keys may arrive (the page gives
// way to the browser there); after() once a generation has run (or a run
// has begun: generation 0), as runhooks' after; acted() after the driver has
// taken an action (a key, or pushaction()), for the front end's share.
struct explorehooks {
    void (*wait)();
    void (*after)(const run& r, const explorestate& s);
    void (*acted)(const run& r, explorestate& s, int action);
};

// The explore mode: startrun(seed), then generations (none while paused or
// on the warning screen) with each key's action taken between them, until
// quit, then stoprun(). 0 after quit; -1 when the run could not start.
int exploreprogram(long seed, explorestate s, explorehooks hooks);

// An action asked for by other means than a key (the page's buttons): its
// key into the queue.
void pushaction(int action);

// A new seed, 0 to 65535, from the system's random source: never from the
// automaton's, whose sequence the run depends on.
unsigned freshseed();
